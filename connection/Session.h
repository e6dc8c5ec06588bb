#pragma once

#include "connection/ReceivePath.h"
#include "connection/ReceivedHistory.h"

#include <wx/event.h>

#include <memory>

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
    bool Connect(const wxIPV4address& address);
    // Closes the connection the player asked to close; the listener hears nothing of it.
    void Close();

    bool IsOpen() const { return m_socket != nullptr; }
    bool IsConnected() const { return m_connected; }

    // Sends one line, whole; false when it could not be sent.
    bool SendLine(const wxString& line);

    // Everything received, one entry per read, exactly the text that was shown.
    ReceivedHistory& History() { return m_history; }

    void OnSocketEvent(wxSocketEvent& event);

private:
    void Connected();
    void ReceiveAvailable();
    size_t ReadSocket(void* buffer, size_t size);
    size_t WriteSocket(const void* data, size_t size);
    void CloseSocket();

    SessionListener& m_listener;
    wxSocketClient* m_socket = nullptr;
    bool m_connected = false;
    // Each socket carries its number: notifications of a replaced socket are recognised and ignored.
    size_t m_socketNumber = 0;
    ReceivePath m_receivePath;
    ReceivedHistory m_history;
};
