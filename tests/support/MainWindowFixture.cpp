#include "tests/support/MainWindowFixture.h"

#include "output/OutputView.h"
#include "session/Session.h"
#include "settings/SettingsLocation.h"
#include "ui/Ids.h"

#include <wx/sckaddr.h>
#include <wx/textctrl.h>

void MainWindowFixture::SetUp()
{
    m_previousSettingsFolder = SetSettingsFolder(m_settingsDir.Path());
    // Servers of tests that say nothing would otherwise get a note in the pane after a few seconds on a
    // loaded machine, in the middle of what the test reads there.
    Session::SetSilenceNoteDelay(std::chrono::hours(1));
    m_frame = new Ombrel(nullptr, 10000, "Ombrel", wxDefaultPosition, wxSize(800, 600),
                         wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX |
                             wxCLOSE_BOX | wxTAB_TRAVERSAL);
    m_frame->Show();
    testsupport::Pump(100);
}

void MainWindowFixture::TearDown()
{
    if (m_frame) m_frame->Destroy();
    testsupport::Pump(20);
    SetSettingsFolder(m_previousSettingsFolder);
    Session::SetSilenceNoteDelay(Session::kDefaultSilenceNoteDelay);
}

void MainWindowFixture::Command(wxWindowID id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(m_frame);
    m_frame->ProcessWindowEvent(event);
}

void MainWindowFixture::ConnectTo(int port)
{
    wxIPV4address address;
    address.Hostname("127.0.0.1");
    address.Service(static_cast<unsigned short>(port));
    ASSERT_TRUE(m_frame->ConnectTo(address));
}

void MainWindowFixture::Type(const wxString& command)
{
    auto* input = Find<wxTextCtrl>(ID_INPUT);
    input->ChangeValue(command);
    wxCommandEvent enter(wxEVT_TEXT_ENTER, ID_INPUT);
    enter.SetEventObject(input);
    input->ProcessWindowEvent(enter);
}

wxString MainWindowFixture::ServerText()
{
    wxString shown = Find<OutputView>(ID_OUTPUT)->GetValue();
    const wxString connected = "Connected to 127.0.0.1:";
    if (shown.Contains(connected)) shown = shown.Mid(shown.Find(connected)).AfterFirst('\n');
    const int end = shown.Find("\nConnection ");
    return end == wxNOT_FOUND ? shown : shown.Left(end + 1);
}
