#include "connection/Session.h"

#include <wx/socket.h>

#include <algorithm>

namespace {

constexpr size_t kReadSize = 512;
constexpr size_t kPiecesPerRead = 32;
// What one notification takes while the socket has more: enough to keep up with a flood, little
// enough that the window stays responsive.
constexpr size_t kBytesPerNotification = 256 * 1024;
constexpr long kWriteTimeoutSeconds = 10;

} // namespace

Session::Session(SessionListener& listener) : m_listener(listener)
{
    Bind(wxEVT_SOCKET, &Session::OnSocketEvent, this);
}

// The socket must not deliver notifications to a session that is gone.
Session::~Session() { CloseSocket(); }

bool Session::Connect(const wxIPV4address& address)
{
    CloseSocket();
    m_receivePath.Reset();
    // Reads take what has arrived and never wait: a notification can come with nothing to read.
    m_socket = new wxSocketClient(wxSOCKET_NOWAIT_READ);
    m_socket->SetTimeout(kWriteTimeoutSeconds);
    m_socket->SetEventHandler(*this);
    m_socket->SetClientData(reinterpret_cast<void*>(++m_socketNumber));
    m_socket->SetNotify(wxSOCKET_INPUT_FLAG | wxSOCKET_CONNECTION_FLAG | wxSOCKET_LOST_FLAG);
    m_socket->Notify(true);
    if (!m_socket->Connect(address, false) && m_socket->LastError() != wxSOCKET_WOULDBLOCK) {
        CloseSocket();
        return false;
    }
    return true;
}

void Session::Close() { CloseSocket(); }

void Session::CloseSocket()
{
    if (!m_socket) return;
    m_socket->Notify(false);
    m_socket->Destroy();
    m_socket = nullptr;
    m_connected = false;
}

void Session::OnSocketEvent(wxSocketEvent& event)
{
    // A socket that was replaced or closed may still have notifications on their way.
    if (!m_socket || event.GetSocket() != m_socket ||
        event.GetClientData() != reinterpret_cast<void*>(m_socketNumber))
        return;

    switch (event.GetSocketEvent()) {
    case wxSOCKET_CONNECTION:
        Connected();
        break;
    case wxSOCKET_INPUT:
        // A server that speaks at once can be heard before the connection is reported.
        if (!m_connected) Connected();
        ReceiveAvailable();
        break;
    case wxSOCKET_LOST:
        CloseSocket();
        m_listener.SessionLost();
        break;
    default:
        break;
    }
}

void Session::Connected()
{
    m_connected = true;
    m_listener.SessionConnected();
}

size_t Session::ReadSocket(void* buffer, size_t size)
{
    m_socket->Read(buffer, size);
    return m_socket->LastCount();
}

size_t Session::WriteSocket(const void* data, size_t size)
{
    m_socket->Write(data, size);
    return m_socket->LastCount();
}

void Session::ReceiveAvailable()
{
    // One system call takes many pieces at once; each piece of up to 512 bytes is then handled, and
    // recorded, as a read of its own.
    unsigned char buffer[kReadSize * kPiecesPerRead];
    wxString text;
    std::vector<wxString> reports;
    for (size_t taken = 0; taken < kBytesPerNotification && m_socket;) {
        const size_t count = ReadSocket(buffer, sizeof buffer);
        if (count == 0) break;
        taken += count;
        for (size_t offset = 0; offset < count; offset += kReadSize) {
            reports.clear();
            m_receivePath.Read(buffer + offset, std::min(kReadSize, count - offset), text, reports);
            m_history.Add(text);
            m_listener.SessionText(text);
            for (const wxString& report : reports) m_listener.SessionReport(report);
        }
    }
}

// Sends the line as 7-bit ASCII ("_" for anything else), whole.
bool Session::SendLine(const wxString& line)
{
    if (!m_socket || !m_connected) return false;
    const wxCharBuffer bytes = line.ToAscii('_');
    size_t sent = 0;
    while (sent < bytes.length()) {   // a partial write is continued
        const size_t count = WriteSocket(bytes.data() + sent, bytes.length() - sent);
        if (count == 0) break;
        sent += count;
    }
    return sent == bytes.length();
}
