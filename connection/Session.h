#pragma once

#include "connection/ReceivePath.h"
#include "connection/ReceivedHistory.h"

#include <wx/event.h>
#include <wx/timer.h>

#include <chrono>
#include <memory>
#include <string>

class TlsEngine;
struct CertificateCheck;
class wxIPV4address;
class wxSocketClient;
class wxSocketEvent;

// What a session tells the window that shows it. Every call comes from the event loop (a socket
// notification or a timer), never from inside a call the window made into the session, so the
// window may call back into the session, or destroy it, from any of them but SessionText.
class SessionListener
{
public:
    // The connection is established.
    virtual void SessionConnected() = 0;
    // The text of one read, after telnet commands were taken out; already added to the history.
    virtual void SessionText(const wxString& text) = 0;
    // The connection ended without the player asking (closed by the server, refused, reset).
    virtual void SessionLost() = 0;
    // A telnet request the player is told about ("DO TERMINAL_TYPE", ...).
    virtual void SessionReport(const wxString& message) = 0;
    // A note for the player about the connection itself (why a secure connection failed, ...).
    virtual void SessionNote(const wxString& note) = 0;
    // The TLS handshake is done and the certificate checked. True goes on at once; false holds the
    // connection, reading and showing nothing, until TrustCertificate() or Close().
    virtual bool SessionCertificate(const CertificateCheck& check) = 0;

protected:
    ~SessionListener() = default;
};

// One connection to a game server at a time: the socket, the receive path and the received-text
// history. Reading and writing the socket each happen in one place (ReadSocket, WriteSocket), so that
// a transport layer can later sit between the socket and the rest.
class Session : public wxEvtHandler
{
public:
    explicit Session(SessionListener& listener);
    ~Session() override;

    // Starts connecting (closing any connection first); false when the attempt failed at once.
    // With tlsHost the connection is secured with TLS, for a certificate that must name tlsHost.
    bool Connect(const wxIPV4address& address, const wxString& tlsHost = wxString());
    // Closes the connection the player asked to close; the listener hears nothing of it.
    void Close();

    bool IsOpen() const { return m_socket != nullptr; }
    bool IsConnected() const { return m_connected; }

    // After SessionCertificate held the connection: the player accepted the certificate.
    void TrustCertificate();
    bool IsSecure() const { return m_tls != nullptr; }
    // The TLS protocol and cipher, e.g. "TLSv1.3, TLS_AES_256_GCM_SHA384"; empty for a plain connection.
    wxString SecurityDescription() const;

    // How long a server may take to finish the TLS handshake (shortened by tests).
    static constexpr std::chrono::milliseconds kDefaultHandshakeTimeout{20000};
    static void SetHandshakeTimeout(std::chrono::milliseconds timeout);

    // Sends one line, whole; false when it could not be sent.
    bool SendLine(const wxString& line);

    // Everything received, one entry per read, exactly the text that was shown.
    ReceivedHistory& History() { return m_history; }

    void OnSocketEvent(wxSocketEvent& event);

private:
    void Connected();
    void ReceiveAvailable();
    // Plain text from and to the game: through TLS on a secure connection.
    size_t ReadSocket(void* buffer, size_t size);
    size_t WriteSocket(const void* data, size_t size);
    // The bytes on the wire.
    size_t ReadWire(void* buffer, size_t size);
    size_t WriteWire(const void* data, size_t size);
    void CloseSocket();

    void StartTls();
    size_t ReadTls(void* buffer, size_t size);
    bool FlushTls();
    void TlsOpened();
    void EndTls(const wxString& note);
    void NoteTlsLoss();
    void OnHandshakeTimer(wxTimerEvent& event);

    SessionListener& m_listener;
    wxSocketClient* m_socket = nullptr;
    bool m_connected = false;
    // Each socket carries its number: notifications of a replaced socket are recognised and ignored.
    size_t m_socketNumber = 0;
    ReceivePath m_receivePath;
    ReceivedHistory m_history;

    wxString m_tlsHost;                // empty for a plain connection
    std::unique_ptr<TlsEngine> m_tls;
    std::string m_plainIn;             // decrypted, not yet taken by the receive path
    size_t m_plainAt = 0;
    std::string m_cipherOut;           // reused for each write
    bool m_awaitingTrust = false;
    bool m_receivedAny = false;
    bool m_sentAny = false;
    wxTimer m_handshakeTimer;
};
