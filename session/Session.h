#pragma once

#include "session/ReceivePath.h"
#include "session/ReceivedHistory.h"
#include "telnet/OutgoingQueue.h"
#include "telnet/TcpConnection.h"
#include "text/AnsiParser.h"
#include "text/StyledText.h"

#include <wx/event.h>
#include <wx/timer.h>

#include <bitset>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

class TlsEngine;
struct CertificateCheck;
class wxIPV4address;

// What a session tells the window that shows it. Every call comes from the event loop (the socket or
// a timer), never from inside a call the window made into the session, except the notes of Connect,
// Close and SendCommand.
class SessionListener
{
public:
    // The connection is established.
    virtual void SessionConnected() = 0;
    // The text of one read, telnet commands taken out, as it came and read into its colours; already
    // added to the history.
    virtual void SessionText(const wxString& text, const StyledText& styled) = 0;
    // The connection ended without the player asking (closed by the server, refused, reset, a corrupt
    // stream); a note has said why.
    virtual void SessionLost() = 0;
    // A short note of the client's own for the player: connecting, connected, why a connection ended,
    // why a command was not sent.
    virtual void SessionNote(const wxString& note) = 0;
    // A telnet request the player is told about ("DO TERMINAL_TYPE", ...): each kind at most once per
    // connection.
    virtual void SessionReport(const wxString& message) = 0;
    // The server echoes what is typed (or stopped doing so): the player is typing a password, which must
    // be neither shown nor remembered.
    virtual void SessionPasswordMode(bool on) = 0;
    // The server marked the end of a prompt (GA or EOR) where the text given so far ends.
    virtual void SessionPromptEnd() {}
    // A GMCP, MSDP or MSSP message, given where it stood between the texts of SessionText.
    virtual void SessionGameData(const GameDataMessage&) {}
    // The text of one turn of reading has all been given through SessionText: a listener that gathers
    // it may show it now. Notes and the end of the connection may come before this; a listener that
    // gathers shows what it holds before it writes anything else.
    virtual void SessionTextEnd() {}
    // The TLS handshake is done and the certificate checked. True goes on at once; false holds the
    // connection, reading and showing nothing, until TrustCertificate() or Close().
    virtual bool SessionCertificate(const CertificateCheck& check) = 0;

protected:
    ~SessionListener() = default;
};

// One connection to a game server at a time: the socket, telnet (negotiation, compression), the
// received text and its history, and the commands going out.
//
// Nothing waits: commands go, whole, into an outgoing queue that the socket drains as it can; a queue
// the server does not drain refuses further commands (with a note) rather than growing without end.
// Bytes are read in Receive and written in Drain, and nowhere else, so that a layer such as TLS can
// sit between the socket and the rest.
class Session : public wxEvtHandler, private TcpConnection::Listener
{
public:
    explicit Session(SessionListener& listener);
    ~Session() override;

    // Starts connecting (closing any connection first); false, after a note, when the attempt failed
    // at once.
    // With tlsHost the connection is secured with TLS, for a certificate that must name tlsHost.
    bool Connect(const wxIPV4address& address, const wxString& tlsHost = wxString());

    // After SessionCertificate held the connection: the player accepted the certificate.
    void TrustCertificate();
    bool IsSecure() const { return m_tls != nullptr; }
    // The TLS protocol and cipher, e.g. "TLSv1.3, TLS_AES_256_GCM_SHA384"; empty for a plain connection.
    wxString SecurityDescription() const;
    // How long a server may take to finish the TLS handshake (shortened by tests).
    static constexpr std::chrono::milliseconds kDefaultHandshakeTimeout{20000};
    static void SetHandshakeTimeout(std::chrono::milliseconds timeout);
    // Closes the connection the player asked to close; what was not sent yet is dropped.
    void Close();

    // How long a server may take to answer the connection attempt (shortened by tests).
    static constexpr std::chrono::milliseconds kDefaultConnectTimeout{30000};
    static void SetConnectTimeout(std::chrono::milliseconds timeout);
    // How long a plain connection may stay silent before a note says that the port may be for TLS (a
    // TLS server waits, silent, for the client to speak first); shortened by tests.
    static constexpr std::chrono::milliseconds kDefaultSilenceNoteDelay{5000};
    static void SetSilenceNoteDelay(std::chrono::milliseconds delay);

    bool IsOpen() const { return m_socket.IsOpen(); }
    bool IsConnected() const { return m_connected; }
    bool PasswordMode() const { return m_passwordMode; }

    // Sends one command as a line: as UTF-8 once the server reads UTF-8, before that as ISO-8859-1
    // when every character fits and UTF-8 when not; a byte 255 goes as IAC IAC. False, after a note,
    // when it was not sent (not connected, or the server has stopped taking what is sent).
    bool SendCommand(const wxString& command);

    // Sends the data of a GMCP or MSDP message; false, after a note (once per connection and protocol),
    // when it was not sent: not connected, the game did not agree to the protocol, or it is not taking
    // what is sent.
    bool SendGameData(GameDataProtocol protocol, const std::string& data);
    // What the player's scripts listen to, told to the game now and on each connection.
    void SetGameDataInterests(GameDataInterests interests);

    // Whether the player uses a screen reader, told to the game when it asks what the client is (MTTS).
    void SetScreenReader(bool screenReader) { m_receivePath.SetScreenReader(screenReader); }

    // The output pane's size in characters, told to a server that asked (NAWS); changes while the
    // window is being dragged are sent a few times a second at most.
    void SetWindowSize(unsigned columns, unsigned rows);

    // Everything received, one entry per read, exactly the text that was shown.
    ReceivedHistory& History() { return m_history; }
    // The palette that colours the game's text; it must outlive the session, and when it changes in
    // place, PaletteChanged is called.
    void SetPalette(const AnsiPalette& palette) { m_parser = AnsiParser(m_parser.Colours(), palette); }
    void PaletteChanged() { m_parser.PaletteChanged(); }

    // Bytes waiting to go to the server.
    size_t QueuedBytes() const { return m_outgoing.Size(); }

private:
    void Connected() override;
    void Readable() override;
    void Writable() override;
    void ConnectFailed(int error) override;

    void Receive();
    void HandleRead(const ReceivedRead& read);
    void Queue(const std::string& bytes);
    void Drain();
    // Ends the connection that the server or the network ended; the note says why.
    void Lost(const wxString& note);
    void EndConnection();
    void SetPasswordMode(bool on);
    void OnWindowSizeTimer(wxTimerEvent& event);
    void OnConnectTimer(wxTimerEvent& event);
    void OnSilenceTimer(wxTimerEvent& event);
    // Shows and records text of the game's.
    void ShowText(const wxString& text);

    // Plain text from the game: through TLS on a secure connection.
    TcpConnection::Status ReadPlain(void* buffer, size_t size, size_t& count, int& error);
    void StartTls();
    // Writes what TLS has for the wire; false (after ending the connection) when the socket failed.
    bool FlushTls();
    void TlsOpened();
    void SecureConnected();
    wxString ClosedNote() const;
    void OnHandshakeTimer(wxTimerEvent& event);

    SessionListener& m_listener;
    TcpConnection m_socket;
    wxString m_peer;                 // host:port, for notes
    bool m_connected = false;
    bool m_passwordMode = false;
    // Counts connections: work for one that ended while a read was handled is dropped.
    unsigned m_connection = 0;
    ReceivePath m_receivePath;
    ReceivedRead m_read;             // reused for each read
    std::vector<unsigned char> m_in; // what the last system call read
    size_t m_inAt = 0;               // how far the receive path took it
    size_t m_inEnd = 0;
    wxTimer m_receiveTimer;          // a turn of reading is due without a socket notification
    ReceivedHistory m_history;
    // The game's escape sequences are read here once, for the history's followers, the log, the scripts
    // and the pane alike.
    AnsiParser m_parser;
    StyledText m_styled;             // of the text being handed over
    OutgoingQueue m_outgoing;
    std::set<wxString> m_reported;   // report kinds shown in this connection
    std::bitset<3> m_gameDataRefused;   // protocols whose unsent message was told of, in this connection
    wxTimer m_windowSizeTimer;
    wxTimer m_connectTimer;
    wxTimer m_silenceTimer;

    wxString m_tlsHost;                // empty for a plain connection
    std::unique_ptr<TlsEngine> m_tls;
    std::string m_plainIn;             // decrypted, not yet taken by the receive path
    size_t m_plainAt = 0;
    std::string m_cipherOut;           // ciphertext the socket has not taken yet
    bool m_awaitingTrust = false;
    bool m_receivedAny = false;
    bool m_sentAny = false;
    wxTimer m_handshakeTimer;
    unsigned m_columns = 0;
    unsigned m_rows = 0;
};
