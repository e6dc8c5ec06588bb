/*
 * Runs one non-blocking IPv4 connection from the wx event loop. Connect only starts the attempt;
 * OnWriteWaiting learns how it ended and tells the listener, which then calls Read and Write as
 * the socket allows. Watch registers the socket for the events that m_connecting, m_readingHeld
 * and its argument call for, so a flag must be set before Watch is called.
 */
#include "telnet/TcpConnection.h"

#include <wx/evtloop.h>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

TcpConnection::~TcpConnection() { Close(); }

bool TcpConnection::Connect(const std::string& address, unsigned short port, int& error)
{
    Close();
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    // Takes a dotted numeric address; a host name is not looked up and gives EINVAL.
    if (inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1) {
        error = EINVAL;
        return false;
    }
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        error = errno;
        return false;
    }
    // Commands are short and typed by a person: each goes out at once.
    const int on = 1;
    setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (connect(m_fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0 && errno != EINPROGRESS) {
        // Saved before Close, whose own system calls may change errno.
        error = errno;
        Close();
        return false;
    }
    m_connecting = true;
    Watch(true);   // a socket that connects (or fails to) becomes writable
    return true;
}

void TcpConnection::Close()
{
    // The loop must let go of the descriptor before it is closed, as the system may give the same
    // number to another file.
    m_source.reset();
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    m_connecting = false;
    m_watchingWritable = false;
    m_readingHeld = false;
}

void TcpConnection::Watch(bool writable)
{
    m_source.reset();
    m_watchingWritable = writable;
    int flags = writable ? wxEVENT_SOURCE_OUTPUT : 0;
    // While reading is held, exceptions are left out too, because OnExceptionWaiting would call
    // Readable all the same.
    if (!m_readingHeld) flags |= wxEVENT_SOURCE_EXCEPTION | (m_connecting ? 0 : wxEVENT_SOURCE_INPUT);
    if (flags != 0) m_source.reset(wxEventLoopBase::AddSourceForFD(m_fd, this, flags));
}

void TcpConnection::WatchWritable()
{
    if (m_fd >= 0 && !m_watchingWritable) Watch(true);
}

void TcpConnection::HoldReading(bool hold)
{
    if (m_fd < 0 || m_connecting || hold == m_readingHeld) return;
    m_readingHeld = hold;
    Watch(m_watchingWritable);
}

TcpConnection::Status TcpConnection::Read(void* buffer, size_t size, size_t& count, int& error)
{
    count = 0;
    if (m_fd < 0 || m_connecting) return Status::Waiting;
    const ssize_t got = recv(m_fd, buffer, size, 0);
    if (got > 0) {
        count = static_cast<size_t>(got);
        return Status::Data;
    }
    // For a stream socket, zero bytes mean the other side has finished sending.
    if (got == 0) return Status::Closed;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return Status::Waiting;
    error = errno;
    return Status::Failed;
}

TcpConnection::Status TcpConnection::Write(const void* data, size_t size, size_t& count, int& error)
{
    count = 0;
    if (m_fd < 0 || m_connecting) return Status::Waiting;
    // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error instead of a SIGPIPE,
    // which would end the process by default.
    const ssize_t sent = send(m_fd, data, size, MSG_NOSIGNAL);
    if (sent >= 0) {
        count = static_cast<size_t>(sent);
        return count > 0 ? Status::Data : Status::Waiting;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return Status::Waiting;
    error = errno;
    return Status::Failed;
}

void TcpConnection::OnReadWaiting()
{
    if (m_fd >= 0 && !m_connecting) m_listener.Readable();
}

void TcpConnection::OnWriteWaiting()
{
    if (m_fd < 0) return;
    if (m_connecting) {
        int error = 0;
        socklen_t length = sizeof error;
        // Being writable does not mean connected: SO_ERROR holds the outcome of the attempt, 0 for
        // success.
        if (getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
        if (error != 0) {
            // Closed first, so the listener finds the object idle and can call Connect again from
            // ConnectFailed.
            Close();
            m_listener.ConnectFailed(error);
            return;
        }
        m_connecting = false;
        Watch(false);
        m_listener.Connected();
        return;
    }
    // Writable is wanted once: watching it on would wake the loop for as long as the socket has room.
    Watch(false);
    // Called after the watch is dropped, so a listener with bytes left can ask again through
    // WatchWritable.
    m_listener.Writable();
}

// An error or hang-up on the socket: reading tells what it was, after any bytes still waiting.
void TcpConnection::OnExceptionWaiting()
{
    if (m_fd < 0) return;
    // A failed attempt may show up here first; OnWriteWaiting reads its error.
    if (m_connecting) OnWriteWaiting();
    else m_listener.Readable();
}
