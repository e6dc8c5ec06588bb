// The session's secure side: TLS between the socket and the receive path, and the notes that tell the
// player when one end spoke TLS and the other did not.
#include "connection/Session.h"

#include "connection/TlsEngine.h"

#include <wx/socket.h>

#include <algorithm>
#include <cstring>

namespace {

// One value for all sessions. StartTls reads it when it sets the timer, so a change does not move
// a timer that is already running.
std::chrono::milliseconds g_handshakeTimeout = Session::kDefaultHandshakeTimeout;

// Ciphertext taken from the socket per system call.
constexpr size_t kWireRead = 32 * 1024;

const char* const kUseTls = "Connect again with \"Secure connection (TLS)\" ticked.";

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
    // A fresh engine for each connection, with the decrypted leftovers of an earlier one dropped,
    // so that old text cannot turn up in the new session.
    m_tls = std::make_unique<TlsEngine>(m_tlsHost.utf8_string());
    m_plainIn.clear();
    m_plainAt = 0;
    m_awaitingTrust = false;
    if (m_tls->GetState() == TlsEngine::State::Failed) {
        EndTls(wxString::FromUTF8(m_tls->Error()));
        return;
    }
    // In TLS the client speaks first: without this flush the server would wait for us and the
    // handshake would end only by the timer.
    FlushTls();
    m_handshakeTimer.StartOnce(static_cast<int>(g_handshakeTimeout.count()));
}

size_t Session::ReadSocket(void* buffer, size_t size)
{
    if (m_tls) return ReadTls(buffer, size);
    const size_t count = ReadWire(buffer, size);
    // Only the first bytes of a connection are tested for TLS. An empty read leaves the flag
    // alone, and the bytes go on to the caller whatever the test says.
    if (count > 0 && !m_receivedAny) {
        m_receivedAny = true;
        if (m_tlsHost.empty() && LooksLikeTls(static_cast<const unsigned char*>(buffer), count))
            m_listener.SessionNote(wxString("The server answered with TLS: this port seems to be for secure "
                                            "connections. ") + kUseTls);
    }
    return count;
}

size_t Session::WriteSocket(const void* data, size_t size)
{
    m_sentAny = true;
    if (!m_tls) return WriteWire(data, size);
    // The caller counts its own bytes, not the ciphertext: a 10-byte line leaves as a longer
    // record, yet 10 is returned. The result is all or nothing, the whole size or 0.
    m_tls->Send(data, size);
    if (m_tls->GetState() == TlsEngine::State::Failed) return 0;
    return FlushTls() ? size : 0;
}

size_t Session::ReadTls(void* buffer, size_t size)
{
    unsigned char wire[kWireRead];
    // m_plainAt is how far m_plainIn has been handed out; when the two meet, more must be
    // decrypted. The engine is asked before the socket, since it may still hold text from bytes
    // received earlier. The conditions are tested on every turn because TlsOpened, below, can end
    // the session or start the wait for the player.
    while (m_plainAt == m_plainIn.size()) {
        // While the player looks at the certificate, the connection waits: nothing is taken or shown.
        if (!m_tls || m_awaitingTrust) return 0;
        m_plainIn.clear();
        m_plainAt = 0;
        if (m_tls->ReadPlain(m_plainIn)) break;
        if (m_tls->GetState() == TlsEngine::State::Failed) {
            EndTls(wxString::FromUTF8(m_tls->Error()));
            return 0;
        }
        const size_t count = ReadWire(wire, sizeof wire);
        if (count == 0) return 0;
        m_receivedAny = true;
        // Noted before Receive, which may finish the handshake: the change from handshaking to
        // open is then seen once, and TlsOpened runs once.
        const bool wasHandshaking = m_tls->GetState() == TlsEngine::State::Handshaking;
        m_tls->Receive(wire, count);
        // Flushed before the failure check, so that what the engine has to answer goes out before
        // EndTls closes the socket.
        FlushTls();
        if (m_tls->GetState() == TlsEngine::State::Failed) {
            EndTls(wxString::FromUTF8(m_tls->Error()) +
                   (m_tls->PeerSpokePlainText() ? wxString(" Connect again without \"Secure connection (TLS)\".")
                                                : wxString()));
            return 0;
        }
        if (wasHandshaking && m_tls->IsOpen()) TlsOpened();
    }
    // What does not fit stays for the next call: with 5000 bytes decrypted and room for 4096, this
    // call gives 4096 and the next gives 904 without touching the socket.
    const size_t count = std::min(size, m_plainIn.size() - m_plainAt);
    std::memcpy(buffer, m_plainIn.data() + m_plainAt, count);
    m_plainAt += count;
    return count;
}

bool Session::FlushTls()
{
    m_cipherOut.clear();
    // Nothing to send counts as success; false is kept for a write that failed.
    if (!m_tls || !m_tls->TakeCiphertext(m_cipherOut)) return true;
    size_t sent = 0;
    // The socket may take only a part: of 300 bytes with 200 taken, the next turn sends the
    // remaining 100 from offset 200.
    while (sent < m_cipherOut.size()) {
        const size_t count = WriteWire(m_cipherOut.data() + sent, m_cipherOut.size() - sent);
        if (count == 0) return false;
        sent += count;
    }
    return true;
}

void Session::TlsOpened()
{
    m_handshakeTimer.Stop();
    // The listener either accepts the certificate at once or leaves the session waiting until
    // TrustCertificate is called. m_connected is set before SessionConnected, so that the listener
    // already finds IsConnected() true.
    if (m_listener.SessionCertificate(m_tls->Check())) {
        if (!m_tls) return;   // the listener closed the session
        m_connected = true;
        m_listener.SessionConnected();
    } else if (m_tls) {
        m_awaitingTrust = true;
    }
}

void Session::TrustCertificate()
{
    if (!m_tls || !m_awaitingTrust) return;
    // Cleared at once, so that a second call before the callback runs does nothing.
    m_awaitingTrust = false;
    const size_t number = m_socketNumber;
    // Told from the event loop, as every listener call is; what arrived meanwhile follows at once.
    CallAfter([this, number] {
        // The connection may have been closed or replaced since the callback was queued; the
        // number tells the old socket from the new.
        if (!m_socket || number != m_socketNumber) return;
        m_connected = true;
        m_listener.SessionConnected();
        // Tested again, for the listener may have closed or replaced the connection just now. The
        // read is started by hand because bytes that came during the wait may bring no further
        // socket notification.
        if (m_socket && number == m_socketNumber) ReceiveAvailable();
    });
}

void Session::EndTls(const wxString& note)
{
    CloseSocket();
    m_listener.SessionNote(note);
    m_listener.SessionLost();
}

void Session::OnHandshakeTimer(wxTimerEvent&)
{
    if (!m_tls || m_tls->GetState() != TlsEngine::State::Handshaking) return;
    // Rounded up to whole seconds: 1500 ms gives 2499 / 1000 = 2, and 1000 ms stays 1.
    EndTls(wxString::Format("The secure connection could not be set up: the server did not finish the TLS "
                            "handshake within %d seconds. Is this port for TLS?",
                            static_cast<int>((g_handshakeTimeout.count() + 999) / 1000)));
}

// Why a connection ended without a word of the game, when the reason is likely to be TLS.
void Session::NoteTlsLoss()
{
    if (m_tls && m_tls->GetState() == TlsEngine::State::Handshaking) {
        m_listener.SessionNote("The server closed the connection during the TLS handshake.");
    } else if (!m_tls && m_tlsHost.empty() && m_connected && !m_receivedAny && m_sentAny) {
        m_listener.SessionNote("The server closed the connection without a word. If this port is for secure "
                               "connections, connect again with \"Secure connection (TLS)\" ticked.");
    }
}
