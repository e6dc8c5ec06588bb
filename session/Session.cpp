#include "session/Session.h"

#include "telnet/CommandEncoding.h"
#include "telnet/TlsEngine.h"

#include <wx/sckaddr.h>

#include <algorithm>
#include <cstring>

namespace {

// What one system call reads at most: it is handled, recorded and shown as one read.
constexpr size_t kReadSize = 16 * 1024;
// What one notification takes while the socket has more: enough to keep up with a flood, little
// enough that the window stays responsive.
constexpr size_t kBytesPerNotification = 256 * 1024;
// And at most this many lines: each costs the scripts, the pane and the filters a line's work however
// short it is, and a stream of bare line ends brings a line a byte. Ordinary text (tens of characters
// a line) meets the byte budget first.
constexpr uint64_t kLinesPerNotification = 8192;
// Window size changes while the player drags the window go out at most this often.
constexpr int kWindowSizeDelayMs = 250;

std::chrono::milliseconds connectTimeout = Session::kDefaultConnectTimeout;
std::chrono::milliseconds silenceNoteDelay = Session::kDefaultSilenceNoteDelay;

wxString SystemReason(int error) { return wxString(std::strerror(error)); }

} // namespace

Session::Session(SessionListener& listener)
    : m_listener(listener), m_socket(*this), m_in(kReadSize), m_receiveTimer(this), m_windowSizeTimer(this),
      m_connectTimer(this), m_silenceTimer(this), m_handshakeTimer(this)
{
    Bind(wxEVT_TIMER, &Session::OnSilenceTimer, this, m_silenceTimer.GetId());
    Bind(wxEVT_TIMER, &Session::OnWindowSizeTimer, this, m_windowSizeTimer.GetId());
    Bind(wxEVT_TIMER, &Session::OnConnectTimer, this, m_connectTimer.GetId());
    Bind(wxEVT_TIMER, &Session::OnHandshakeTimer, this, m_handshakeTimer.GetId());
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Receive(); }, m_receiveTimer.GetId());
}

void Session::SetConnectTimeout(std::chrono::milliseconds timeout) { connectTimeout = timeout; }

void Session::SetSilenceNoteDelay(std::chrono::milliseconds delay) { silenceNoteDelay = delay; }

Session::~Session() = default;

bool Session::Connect(const wxIPV4address& address, const wxString& tlsHost)
{
    EndConnection();
    m_tlsHost = tlsHost;
    m_receivedAny = false;
    m_sentAny = false;
    const wxString host = address.OrigHostname().empty() ? address.IPAddress() : address.OrigHostname();
    m_peer = wxString::Format("%s:%u", host, static_cast<unsigned>(address.Service()));
    m_listener.SessionNote(wxString::Format("Connecting to %s ...", m_peer));
    int error = 0;
    if (!m_socket.Connect(address.IPAddress().ToStdString(), address.Service(), error)) {
        m_listener.SessionNote(wxString::Format("Could not connect to %s: %s.", m_peer, SystemReason(error)));
        return false;
    }
    // The system would try for two minutes or more before giving up on a host that does not answer.
    m_connectTimer.StartOnce(static_cast<int>(connectTimeout.count()));
    return true;
}

void Session::OnConnectTimer(wxTimerEvent&)
{
    if (!IsOpen() || m_connected) return;
    EndConnection();
    m_listener.SessionNote(wxString::Format("Could not connect to %s: no answer in %lld seconds.", m_peer,
                                            static_cast<long long>((connectTimeout.count() + 999) / 1000)));
    m_listener.SessionLost();
}

void Session::Close()
{
    if (!IsOpen()) return;
    // A secure connection says goodbye, so that the server can tell a close from a cut.
    if (m_tls && m_tls->IsOpen()) {
        m_tls->Close();
        FlushTls();
        if (!IsOpen()) return;
    }
    EndConnection();
    m_listener.SessionNote("Disconnected.");
}

void Session::EndConnection()
{
    ++m_connection;
    m_connectTimer.Stop();
    m_silenceTimer.Stop();
    m_handshakeTimer.Stop();
    m_tls.reset();
    m_plainIn.clear();
    m_plainAt = 0;
    m_inAt = m_inEnd = 0;
    m_receiveTimer.Stop();
    m_cipherOut.clear();
    m_awaitingTrust = false;
    m_socket.Close();
    m_connected = false;
    m_outgoing.Clear();
    m_reported.clear();
    m_gameDataRefused.reset();
    m_receivePath.Reset();
    SetPasswordMode(false);
}

void Session::Lost(const wxString& note)
{
    // Bytes of a character the stream ended inside are shown as they are.
    const wxString rest = m_receivePath.Finish();
    if (!rest.empty()) {
        ShowText(rest);
        m_listener.SessionTextEnd();
    }
    EndConnection();
    m_listener.SessionNote(note);
    m_listener.SessionLost();
}

void Session::Connected()
{
    m_connectTimer.Stop();
    // A secure connection is reported once its handshake is done and its certificate accepted.
    if (!m_tlsHost.empty()) {
        if (!m_tls) StartTls();
        return;
    }
    m_connected = true;
    m_listener.SessionNote(wxString::Format("Connected to %s.", m_peer));
    m_silenceTimer.StartOnce(static_cast<int>(silenceNoteDelay.count()));
    m_listener.SessionConnected();
    Drain();
}

// Nearly every game greets at once; a TLS port says nothing until the client starts the handshake.
void Session::OnSilenceTimer(wxTimerEvent&)
{
    if (!m_connected || m_tls || m_receivedAny) return;
    m_listener.SessionNote("The server has sent nothing yet. If this port is for secure connections, connect "
                           "again with \"Secure connection (TLS)\" ticked.");
}

void Session::ConnectFailed(int error)
{
    EndConnection();
    m_listener.SessionNote(wxString::Format("Could not connect to %s: %s.", m_peer, SystemReason(error)));
    m_listener.SessionLost();
}

void Session::Readable() { Receive(); }

void Session::Writable()
{
    if (m_tls && !FlushTls()) return;
    Drain();
}

void Session::Receive()
{
    m_receiveTimer.Stop();
    const unsigned connection = m_connection;
    // However the turn ends, the listener hears that its text is all there.
    struct TextEnd
    {
        SessionListener& listener;
        ~TextEnd() { listener.SessionTextEnd(); }
    } textEnd{m_listener};
    // A turn is budgeted by the game's stream after inflating (a few kilobytes of MCCP2 can stand for
    // megabytes of text) and by the lines it brings.
    const uint64_t linesBefore = m_history.AddedLines();
    for (size_t taken = 0; taken < kBytesPerNotification && m_history.AddedLines() - linesBefore < kLinesPerNotification;) {
        if (m_inAt == m_inEnd && !m_receivePath.MoreInflated()) {
            size_t count = 0;
            int error = 0;
            const TcpConnection::Status status = ReadPlain(m_in.data(), m_in.size(), count, error);
            if (connection != m_connection) return;   // TLS ended the connection
            switch (status) {
            case TcpConnection::Status::Data:
                break;
            case TcpConnection::Status::Waiting:
                return;
            case TcpConnection::Status::Closed:
                Lost(ClosedNote());
                return;
            case TcpConnection::Status::Failed:
                Lost(wxString::Format("Connection lost: %s.", SystemReason(error)));
                return;
            }
            m_inAt = 0;
            m_inEnd = count;
        }
        const size_t used = m_receivePath.Read(m_in.data() + m_inAt, m_inEnd - m_inAt, m_read);
        m_inAt += used;
        taken += std::max(used, m_read.streamBytes);
        HandleRead(m_read);
        if (connection != m_connection) return;   // the read ended the connection
    }
    // What was read but not taken in this turn, or decrypted and not taken yet, raises no socket
    // notification: it is taken on a later turn of the loop, after what else waits there (keys, the
    // socket, timers). A timer goes back to the loop first; a queued call would not, as the toolkit
    // handles every call queued, those queued meanwhile too, before it looks at anything else.
    const bool more = m_inAt < m_inEnd || m_receivePath.MoreInflated() || (m_tls && m_plainAt < m_plainIn.size());
    if (more && !m_receiveTimer.IsRunning()) m_receiveTimer.StartOnce(0);
}

void Session::HandleRead(const ReceivedRead& read)
{
    const unsigned connection = m_connection;
    // The text before a prompt's end or a game data message is given before it is told, and the text
    // after it after.
    size_t shown = 0;
    bool ended = false;
    ReceivedRead::ForEachPlace(read, [&](size_t at, const GameDataMessage* message) {
        if (ended) return;
        if (at > shown) ShowText(read.text.Mid(shown, at - shown));
        shown = std::max(shown, at);
        if (message)
            m_listener.SessionGameData(*message);
        else
            m_listener.SessionPromptEnd();
        ended = connection != m_connection;
    });
    if (ended) return;
    if (shown == 0)
        ShowText(read.text);
    else if (shown < read.text.length())
        ShowText(read.text.Mid(shown));
    for (const wxString& report : read.reports) {
        if (m_reported.insert(report).second) m_listener.SessionReport(report);
    }
    for (const wxString& note : read.notes) m_listener.SessionNote(note);
    SetPasswordMode(m_receivePath.ServerEchoes());
    if (!read.answers.empty()) Queue(read.answers);
    if (!read.failure.empty() && connection == m_connection) Lost(read.failure);
}

void Session::ShowText(const wxString& text)
{
    m_styled.Clear(m_parser.Colours());
    m_styled.Parse(m_parser, text);
    m_history.Add(text, &m_styled);
    m_listener.SessionText(text, m_styled);
}

bool Session::SendGameData(GameDataProtocol protocol, const std::string& data)
{
    const char* const names[] = {"GMCP", "MSDP", "MSSP"};
    const auto index = static_cast<size_t>(protocol);
    wxString why;
    if (!m_connected) {
        why = "not connected";
    } else if (!m_receivePath.GameDataOn(protocol)) {
        why = wxString::Format("the game does not speak %s", names[index]);
    } else {
        std::string bytes;
        AppendSubnegotiation(ReceivePath::GameDataOption(protocol), data, bytes);
        if (m_outgoing.Append(bytes)) {
            Drain();
            return true;
        }
        why = "the server is not taking what is sent";
    }
    if (!m_gameDataRefused[index]) {
        m_gameDataRefused[index] = true;
        m_listener.SessionNote(wxString::Format("%s: %s message not sent.", why, names[index]));
    }
    return false;
}

void Session::SetGameDataInterests(GameDataInterests interests)
{
    std::string out;
    m_receivePath.SetGameDataInterests(std::move(interests), out);
    if (!out.empty() && m_connected) Queue(out);
}

bool Session::SendCommand(const wxString& command)
{
    if (!m_connected) {
        m_listener.SessionNote("not connected: command not sent");
        return false;
    }
    if (!m_outgoing.Append(EncodeCommandLine(command, m_receivePath.SendsUtf8()))) {
        m_listener.SessionNote("The server is not taking what is sent: command not sent.");
        return false;
    }
    Drain();
    return true;
}

// Telnet answers are small and bounded by what the server asks; past the limit they are dropped
// whole, as a server that reads nothing has no use for them.
void Session::Queue(const std::string& bytes)
{
    if (m_outgoing.Append(bytes)) Drain();
}

void Session::Drain()
{
    if (!m_connected) return;
    bool failed = false;
    int error = 0;
    m_outgoing.Drain([&](const char* data, size_t size) -> size_t {
        m_sentAny = true;
        if (m_tls) {   // TLS takes it all; its ciphertext goes out below
            m_tls->Send(data, size);
            return size;
        }
        size_t count = 0;
        if (m_socket.Write(data, size, count, error) == TcpConnection::Status::Failed) failed = true;
        return count;
    });
    if (m_tls && !FlushTls()) return;
    if (failed) {
        Lost(wxString::Format("Connection lost: %s.", SystemReason(error)));
    } else if (!m_outgoing.Empty()) {
        m_socket.WatchWritable();
    }
}

void Session::SetPasswordMode(bool on)
{
    if (on == m_passwordMode) return;
    m_passwordMode = on;
    m_listener.SessionPasswordMode(on);
}

void Session::SetWindowSize(unsigned columns, unsigned rows)
{
    m_columns = columns;
    m_rows = rows;
    if (!m_windowSizeTimer.IsRunning()) m_windowSizeTimer.StartOnce(kWindowSizeDelayMs);
}

void Session::OnWindowSizeTimer(wxTimerEvent&)
{
    std::string answer;
    m_receivePath.SetWindowSize(m_columns, m_rows, answer);
    if (!answer.empty() && m_connected) Queue(answer);
}
