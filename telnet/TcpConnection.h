#pragma once

#include <wx/evtloopsrc.h>

#include <cstddef>
#include <memory>
#include <string>

class wxEventLoopSource;

// A TCP connection to a game server that never waits: connecting, reading and writing return at once,
// and the event loop says when the socket is ready. Failures carry the system's reason.
class TcpConnection : private wxEventLoopSourceHandler
{
public:
    class Listener
    {
    public:
        virtual void Connected() = 0;
        // Bytes may be waiting, or the connection ended: Read tells.
        virtual void Readable() = 0;
        // The socket takes bytes again after a write that could not take them all.
        virtual void Writable() = 0;
        // Connecting failed (error is the system's errno).
        virtual void ConnectFailed(int error) = 0;

    protected:
        ~Listener() = default;
    };

    explicit TcpConnection(Listener& listener) : m_listener(listener) {}
    ~TcpConnection() override;
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    // Starts connecting to an IPv4 address ("127.0.0.1"); false, with the system's errno, when the
    // attempt failed at once.
    bool Connect(const std::string& address, unsigned short port, int& error);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    enum class Status
    {
        Data,      // count bytes were read or written
        Waiting,   // nothing to read yet, or the socket takes no more now
        Closed,    // the server closed the connection
        Failed,    // error holds the system's errno
    };
    Status Read(void* buffer, size_t size, size_t& count, int& error);
    Status Write(const void* data, size_t size, size_t& count, int& error);

    // Asks for one Writable call once the socket takes bytes again.
    void WatchWritable();
    // While held, the event loop is not told of bytes to read (nor of the end of the connection): they
    // wait in the system's buffer. A readable socket that is never read would wake the loop without end.
    void HoldReading(bool hold);

private:
    void OnReadWaiting() override;
    void OnWriteWaiting() override;
    void OnExceptionWaiting() override;
    void Watch(bool writable);

    Listener& m_listener;
    int m_fd = -1;
    bool m_connecting = false;
    bool m_watchingWritable = false;
    bool m_readingHeld = false;
    std::unique_ptr<wxEventLoopSource> m_source;
};
