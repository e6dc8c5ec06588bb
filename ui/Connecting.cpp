// The main window's side of the connection: Quick Connect, the tools and status that follow the
// session's state, received text into the panes, and the session's reports.
#include "settings/DoNotShowAgain.h"
#include "dialogs/ReportBox.h"
#include "dialogs/quickconnect.h"
#include "output/OutputView.h"
#include "output/ScriptedOutput.h"
#include "ui/GameDataViews.h"
#include "ui/Ids.h"
#include "ui/Ombrel.h"

#include <wx/evtloop.h>
#include <wx/msgdlg.h>
#include <wx/sckaddr.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <algorithm>

void Ombrel::OnMenuitem5Click(wxCommandEvent& event) { OnToolClick(event); }

void Ombrel::OnToolClick(wxCommandEvent&)
{
    auto* dialog = new QuickConnect(this, ID_QUICK_CONNECT_DIALOG, _("Quick Connect"), wxDefaultPosition,
                                    wxSize(400, 300),
                                    wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    // run.sh starts a private game beside the client and says where; a first start offers it.
    wxString localGame;
    if (wxGetEnv("OMBREL_LOCAL_GAME", &localGame) && localGame.Contains(":")) {
        dialog->SuggestAddress(localGame.BeforeLast(':'), localGame.AfterLast(':'));
    }
    const bool accepted = dialog->ShowModal() == wxID_OK && dialog->getAddr(m_address.get());
    const wxString tlsHost = dialog->IsSecure() ? dialog->GetHost() : wxString();
    dialog->Destroy();
    if (accepted && ConnectTo(*m_address, tlsHost)) {
        m_lastAddressOnly = true;
        ShowRecentGames();
    }
}

bool Ombrel::ConnectTo(const wxIPV4address& address, const wxString& tlsHost)
{
    if (m_session->IsOpen()) {
        m_session->Close();
        SetDisconnectedState();
    }
    ++m_connectAttempt;
    m_tlsHost = tlsHost;
    m_tlsPort = address.Service();
    m_certificateVerified = false;
    m_scriptedOutput->Reset();
    if (!m_session->Connect(address, tlsHost)) {
        wxMessageBox("error", "Message", wxOK | wxCENTRE);
        return false;
    }
    return true;
}

bool Ombrel::IsConnected() const { return m_session->IsConnected(); }

ReceivedHistory* Ombrel::GetMudOutput() { return &m_session->History(); }

void Ombrel::OnDisconnectClick(wxCommandEvent&)
{
    if (!m_session->IsOpen()) return;
    m_session->Close();
    SetDisconnectedState();
}

void Ombrel::SetConnectedState()
{
    m_toolBar->EnableTool(ID_TOOL_CONNECT, false);
    m_toolBar->EnableTool(ID_TOOL_DISCONNECT, true);
    m_statusBar->SetStatusText(ConnectedStatus(), 0);
}

void Ombrel::SetDisconnectedState()
{
    m_statusBar->SetStatusText("Disconnected!", 0);
    GameEnded();
    m_toolBar->EnableTool(ID_TOOL_CONNECT, true);
    m_toolBar->EnableTool(ID_TOOL_DISCONNECT, false);
}

void Ombrel::SessionConnected()
{
    m_gameData->Connected();
    SetConnectedState();
    GameConnected();
}

// The sub-window's capture and the filter windows follow the history themselves.
void Ombrel::SessionText(const wxString& text)
{
    m_scriptedOutput->Hold(text);
    GameText(text);
}

void Ombrel::SessionTextEnd() { m_scriptedOutput->Flush(); }

// A go-ahead ends the prompt for the triggers and the login at once, without waiting for a pause.
void Ombrel::SessionPromptEnd()
{
    m_scriptedOutput->EndPrompt();
    GamePrompted();
}

void Ombrel::SessionLost() { SetDisconnectedState(); }

void Ombrel::OnOutputSize(wxSizeEvent& event)
{
    event.Skip();
    UpdateWindowSize();
}

void Ombrel::UpdateWindowSize()
{
    const wxSize cell(m_output->GetCharWidth(), m_output->GetCharHeight());
    const wxSize size = m_output->GetClientSize();
    if (cell.x <= 0 || cell.y <= 0) return;
    m_session->SetWindowSize(static_cast<unsigned>(std::max(1, size.x / cell.x)),
                             static_cast<unsigned>(std::max(1, size.y / cell.y)));
}

// A message box runs its own event loop: opened inside the socket handler, later reads and the
// loss of the connection would be handled inside it, out of order. So boxes open afterwards.
void Ombrel::SessionReport(const wxString& message)
{
    m_reports.push_back(message);
    if (m_reports.size() == 1 && !m_showingReport) CallAfter(&Ombrel::ShowQueuedReports);
}

void Ombrel::ShowQueuedReports()
{
    if (m_showingReport) return;
    m_showingReport = true;
    while (!m_reports.empty()) {
        const wxString message = m_reports.front();
        m_reports.pop_front();
        if (IsSilenced(m_config->Config(), message)) continue;
        // Keys the player typed before the box opened go where they were typed, not to the box.
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_USER_INPUT);
        ReportBox box(this, message, [this](const wxKeyEvent& key) { TypeInCommandField(key); });
        box.ShowModal();
        if (box.DoNotShowAgain()) {
            Silence(m_config->Config(), message);
            SaveSettingsOrReport(*m_config);
        }
    }
    m_showingReport = false;
}
