// The session's secure side: TLS between the socket and the receive path, and the notes that tell the
// player when one end spoke TLS and the other did not.
#include "session/Session.h"

#include "telnet/TlsEngine.h"

#include <algorithm>
#include <cstring>

namespace {

// Shared by all sessions. StartTls reads it to set the timer, so a change does not move a timer
// already running.
std::chrono::milliseconds g_handshakeTimeout = Session::kDefaultHandshakeTimeout;

// Ciphertext taken from the socket per system call.
constexpr size_t kWireRead = 32 * 1024;

} // namespace

void Session::SetHandshakeTimeout(std::chrono::milliseconds timeout)
{
    g_handshakeTimeout = timeout;
}

wxString Session::SecurityDescription() const
{
    return m_tls ? wxString::FromUTF8(m_tls->Description()) : wxString();
}

void Session::StartTls()
{
    // From here on m_tls exists, and that alone switches ReadPlain to its TLS path.
    m_tls = std::make_unique<TlsEngine>(m_tlsHost.utf8_string());
    if (m_tls->GetState() == TlsEngine::State::Failed) {
        Lost(wxString::FromUTF8(m_tls->Error()));
        return;
    }
    m_listener.SessionNote(wxString::Format("Connected to %s; securing the connection (TLS) ...", m_peer));
    m_handshakeTimer.StartOnce(static_cast<int>(g_handshakeTimeout.count()));
    // In TLS the client speaks first, so the engine's opening bytes must go out now. The result
    // can be ignored, because FlushTls has already called Lost when it returns false.
    FlushTls();
}

TcpConnection::Status Session::ReadPlain(void* buffer, size_t size, size_t& count, int& error)
{
    if (!m_tls) {
        const TcpConnection::Status status = m_socket.Read(buffer, size, count, error);
        // Only the first bytes of a connection are examined, because later text could look like
        // TLS by chance.
        if (status == TcpConnection::Status::Data && !m_receivedAny) {
            m_receivedAny = true;
            if (m_tlsHost.empty() && LooksLikeTls(static_cast<const unsigned char*>(buffer), count))
                m_listener.SessionNote("The server answered with TLS: this port seems to be for secure "
                                       "connections. Connect again with \"Secure connection (TLS)\" ticked.");
        }
        return status;
    }
    // The listener, called through TlsOpened, may end or replace this connection. The number kept
    // here shows that before m_tls is used again.
    const unsigned connection = m_connection;
    unsigned char wire[kWireRead];
    while (m_plainAt == m_plainIn.size()) {
        // While the player looks at the certificate, the connection waits: nothing is taken or shown.
        if (m_awaitingTrust) return TcpConnection::Status::Waiting;
        m_plainIn.clear();
        m_plainAt = 0;
        // The engine is asked before the socket, since bytes given to it earlier may still hold
        // text that no new socket data would announce. Its failure is looked at only once it has
        // no text left to give.
        if (m_tls->ReadPlain(m_plainIn)) break;
        if (m_tls->GetState() == TlsEngine::State::Failed) {
            Lost(wxString::FromUTF8(m_tls->Error()));
            return TcpConnection::Status::Waiting;
        }
        size_t got = 0;
        const TcpConnection::Status status = m_socket.Read(wire, sizeof wire, got, error);
        if (status != TcpConnection::Status::Data) return status;
        m_receivedAny = true;
        const bool wasHandshaking = m_tls->GetState() == TlsEngine::State::Handshaking;
        m_tls->Receive(wire, got);
        // What the engine wants to answer is sent before its state is judged. On false, Lost has
        // already been called, so nothing more is reported here.
        if (!FlushTls()) return TcpConnection::Status::Waiting;
        if (m_tls->GetState() == TlsEngine::State::Failed) {
            Lost(wxString::FromUTF8(m_tls->Error()) +
                 (m_tls->PeerSpokePlainText() ? wxString(" Connect again without \"Secure connection (TLS)\".")
                                              : wxString()));
            return TcpConnection::Status::Waiting;
        }
        // The loop goes on after this, because application data may have come in the same read as
        // the end of the handshake. If the player must first judge the certificate, the check at
        // the top of the loop stops it.
        if (wasHandshaking && m_tls->IsOpen()) {
            TlsOpened();
            if (connection != m_connection || !m_tls) return TcpConnection::Status::Waiting;
        }
    }
    // What does not fit stays for the next call. With 5000 bytes and a size of 4096, the first
    // call gives 4096 and the second 904; then m_plainAt equals the size and the loop fetches
    // more.
    count = std::min(size, m_plainIn.size() - m_plainAt);
    std::memcpy(buffer, m_plainIn.data() + m_plainAt, count);
    m_plainAt += count;
    return TcpConnection::Status::Data;
}

bool Session::FlushTls()
{
    if (!m_tls) return true;
    m_tls->TakeCiphertext(m_cipherOut);
    size_t sent = 0;
    int error = 0;
    while (sent < m_cipherOut.size()) {
        size_t count = 0;
        const TcpConnection::Status status =
            m_socket.Write(m_cipherOut.data() + sent, m_cipherOut.size() - sent, count, error);
        if (status == TcpConnection::Status::Failed) {
            Lost(wxString::Format("Connection lost: %s.", wxString(std::strerror(error))));
            return false;
        }
        // A socket that takes nothing now is no failure, but going on would spin.
        if (status != TcpConnection::Status::Data || count == 0) break;
        sent += count;
    }
    // Only the sent front is removed, as TLS breaks if bytes are lost or repeated. Of 3000 bytes
    // with 2000 sent, 1000 stay until the socket is writable.
    m_cipherOut.erase(0, sent);
    if (!m_cipherOut.empty()) m_socket.WatchWritable();
    return true;
}

void Session::TlsOpened()
{
    // Stopped first, so that the time the player takes over the certificate does not count as
    // handshake time.
    m_handshakeTimer.Stop();
    const unsigned connection = m_connection;
    if (m_listener.SessionCertificate(m_tls->Check())) {
        if (connection == m_connection) SecureConnected();
    } else if (connection == m_connection) {
        // Both are needed: the flag stops ReadPlain from handing out text, and the hold stops the
        // socket's reading. TrustCertificate undoes them.
        m_awaitingTrust = true;
        m_socket.HoldReading(true);
    }
}

void Session::SecureConnected()
{
    m_connected = true;
    m_listener.SessionConnected();
    Drain();
}

void Session::TrustCertificate()
{
    if (!m_tls || !m_awaitingTrust) return;
    // Cleared at once rather than in the queued call, so that a second call cannot queue
    // SecureConnected twice.
    m_awaitingTrust = false;
    const unsigned connection = m_connection;
    // Told from the event loop, as every listener call is; what arrived meanwhile follows at once.
    CallAfter([this, connection] {
        if (connection != m_connection) return;
        m_socket.HoldReading(false);
        SecureConnected();
        // Called directly, since text may already wait inside the engine, for which the socket
        // would raise no event.
        if (connection == m_connection) Receive();
    });
}

void Session::OnHandshakeTimer(wxTimerEvent&)
{
    // A timer event may already be queued when the handshake ends.
    if (!m_tls || m_tls->GetState() != TlsEngine::State::Handshaking) return;
    // The seconds are rounded up: 1500 ms is told as 2 and 200 ms as 1, never 0.
    Lost(wxString::Format("The secure connection could not be set up: the server did not finish the TLS "
                          "handshake within %d seconds. Is this port for TLS?",
                          static_cast<int>((g_handshakeTimeout.count() + 999) / 1000)));
}

// Why the server closed the connection, when the reason is likely to be TLS.
wxString Session::ClosedNote() const
{
    if (m_tls && m_tls->GetState() == TlsEngine::State::Handshaking)
        return "The server closed the connection during the TLS handshake.";
    // A TLS server waits for the client's greeting and may hang up on plain text, so silence after
    // something was sent hints at a secure port.
    if (!m_tls && m_tlsHost.empty() && m_connected && !m_receivedAny && m_sentAny)
        return "The server closed the connection without a word. If this port is for secure connections, "
               "connect again with \"Secure connection (TLS)\" ticked.";
    return "Connection closed by the server.";
}
