#include "tests/support/MainWindowFixture.h"

#include "app/OmbrelApp.h"

void MainWindowFixture::SetUp()
{
    m_previousSettingsFolder = SetSettingsFolder(m_settingsDir.Path());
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
}

void MainWindowFixture::Command(wxWindowID id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(m_frame);
    m_frame->ProcessWindowEvent(event);
}
