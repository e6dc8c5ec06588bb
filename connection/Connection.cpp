// Connecting to a game server, the socket's notifications and the received-text history.
#include "dialogs/quickconnect.h"
#include "mainframe/Ids.h"
#include "mainframe/Ombrel.h"
#include "colour/colourise.h"
#include "output/OutputView.h"

#include <wx/msgdlg.h>
#include <wx/socket.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <algorithm>

namespace {

constexpr size_t kReadSize = 512;
constexpr size_t kPiecesPerRead = 32;
// What one notification takes while the socket has more: enough to keep up with a flood, little
// enough that the window stays responsive.
constexpr size_t kBytesPerNotification = 256 * 1024;
constexpr long kWriteTimeoutSeconds = 10;

} // namespace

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
    dialog->Destroy();
    if (accepted) ConnectTo(*m_address);
}

bool Ombrel::ConnectTo(const wxIPV4address& address)
{
    if (m_socket) {
        CloseSocket();
        SetDisconnectedState();
    }
    m_receivePath.Reset();
    // Reads take what has arrived and never wait: a notification can come with nothing to read.
    m_socket = new wxSocketClient(wxSOCKET_NOWAIT_READ);
    m_socket->SetTimeout(kWriteTimeoutSeconds);
    m_socket->SetEventHandler(*this, ID_SOCKET);
    m_socket->SetClientData(reinterpret_cast<void*>(++m_socketNumber));
    m_socket->SetNotify(wxSOCKET_INPUT_FLAG | wxSOCKET_CONNECTION_FLAG | wxSOCKET_LOST_FLAG);
    m_socket->Notify(true);
    if (!m_socket->Connect(address, false) && m_socket->LastError() != wxSOCKET_WOULDBLOCK) {
        CloseSocket();
        wxMessageBox("error", "Message", wxOK | wxCENTRE);
        return false;
    }
    return true;
}

void Ombrel::OnDisconnectClick(wxCommandEvent&)
{
    if (!m_socket) return;
    CloseSocket();
    SetDisconnectedState();
}

void Ombrel::CloseSocket()
{
    if (!m_socket) return;
    m_socket->Notify(false);
    m_socket->Destroy();
    m_socket = nullptr;
    m_connected = false;
}

void Ombrel::SetConnectedState()
{
    m_connected = true;
    m_toolBar->EnableTool(ID_TOOL_CONNECT, false);
    m_toolBar->EnableTool(ID_TOOL_DISCONNECT, true);
    m_statusBar->SetStatusText("Connected!", 0);
}

void Ombrel::SetDisconnectedState()
{
    m_statusBar->SetStatusText("Disconnected!", 0);
    m_toolBar->EnableTool(ID_TOOL_CONNECT, true);
    m_toolBar->EnableTool(ID_TOOL_DISCONNECT, false);
}

void Ombrel::OnSocketEvent(wxSocketEvent& event)
{
    wxSocketBase* socket = event.GetSocket();
    // A socket that was replaced or closed may still have notifications on their way.
    if (!m_socket || socket != m_socket ||
        event.GetClientData() != reinterpret_cast<void*>(m_socketNumber))
        return;

    switch (event.GetSocketEvent()) {
    case wxSOCKET_CONNECTION:
        SetConnectedState();
        break;
    case wxSOCKET_INPUT:
        // A server that speaks at once can be heard before the connection is reported.
        if (!m_connected) SetConnectedState();
        ReceiveAvailable(*socket);
        break;
    case wxSOCKET_LOST:
        CloseSocket();
        SetDisconnectedState();
        break;
    default:
        break;
    }
}

void Ombrel::ReceiveAvailable(wxSocketBase& socket)
{
    // One system call takes many pieces at once; each piece of up to 512 bytes is then handled, and
    // recorded, as a read of its own.
    unsigned char buffer[kReadSize * kPiecesPerRead];
    wxString text;
    std::vector<wxString> reports;
    for (size_t taken = 0; taken < kBytesPerNotification;) {
        socket.Read(buffer, sizeof buffer);
        const size_t count = socket.LastCount();
        if (count == 0) break;
        taken += count;
        for (size_t offset = 0; offset < count; offset += kReadSize) {
            reports.clear();
            m_receivePath.Read(buffer + offset, std::min(kReadSize, count - offset), text, reports);
            m_mudOutput->Add(text);
            Colourise(text, m_output);
            for (const wxString& report : reports) QueueReport(report);
        }
    }
}

// A message box runs its own event loop: opened inside the socket handler, later reads and the
// loss of the connection would be handled inside it, out of order. So boxes open afterwards.
void Ombrel::QueueReport(const wxString& message)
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
        wxMessageBox(message, "Message", wxOK | wxCENTRE);
    }
    m_showingReport = false;
}
