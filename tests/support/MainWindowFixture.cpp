#include "tests/support/MainWindowFixture.h"

#include "output/OutputView.h"
#include "session/Session.h"
#include "settings/SettingsLocation.h"
#include "ui/GamePanel.h"
#include "ui/Ids.h"
#include "ui/ReportBar.h"

#include <wx/sckaddr.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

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

wxString MainWindowFixture::Reported()
{
    auto* bar = dynamic_cast<ReportBar*>(m_frame->CurrentGame()->FindWindow(ID_REPORT_BAR));
    return bar ? bar->Showing() : wxString();
}

bool MainWindowFixture::AnswerReport(const wxString& message, bool doNotShowAgain)
{
    if (!testsupport::WaitUntil([&] { return Reported() == message; }, 10000)) return false;
    wxWindow* button = m_frame->CurrentGame()->FindWindow(doNotShowAgain ? ID_REPORT_DO_NOT_SHOW : ID_REPORT_OK);
    if (!button || !testsupport::WaitUntil([&] { return button->IsShownOnScreen(); }, 5000)) return false;
    // Without a window manager the keyboard follows the pointer when a window closes: it goes back where it was,
    // so that a later test's dialogs give the keyboard back as they would have.
    const wxPoint pointer = wxGetMousePosition();
    wxUIActionSimulator mouse;
    mouse.MouseMove(button->GetScreenRect().GetPosition() + button->GetSize() / 2);
    testsupport::Pump(30);
    mouse.MouseClick();
    const bool answered = testsupport::WaitUntil([&] { return Reported() != message; }, 10000);
    mouse.MouseMove(pointer);
    testsupport::Pump(30);
    return answered;
}
