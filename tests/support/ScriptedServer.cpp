/*
 * Plays a list of network steps against loopback clients on a thread of its own. The step
 * functions only append closures to m_steps; Start launches Run, which calls them in order and
 * stops at the first non-empty error string. Steps that wait for input go through PollUntil and
 * Poll, which store the bytes in m_connections, while a consumed offset marks how far the script
 * has matched. The script thread changes received bytes, closed flags and the error under m_mutex,
 * because tests read them from other threads. Separate helpers supply ports that refuse a client
 * or leave it hanging.
 */
#include "tests/support/ScriptedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// Servers and clients of one test must never wait for long on a single system call, so that a stop
// request or a time-out is noticed soon.
constexpr ScriptedServer::Ms kSlice{20};

// Returns a TCP socket that is bound but not yet listening; the caller owns the descriptor. Port 0
// lets the kernel pick a free port, which LocalPort then reads back.
int BoundLoopbackSocket()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "socket");
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // Saved first, because close may overwrite errno.
        const int error = errno;
        ::close(fd);
        throw std::system_error(error, std::generic_category(), "bind 127.0.0.1");
    }
    return fd;
}

int LocalPort(int fd)
{
    sockaddr_in addr{};
    socklen_t length = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
    return ntohs(addr.sin_port);
}

// Bytes as a test failure message can show them: printable ASCII as is, the rest as \xNN.
std::string Printable(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        // The backslash is escaped too, so that \x in the output always stands for an escaped
        // byte: a literal backslash appears as \x5c.
        if (c >= 32 && c < 127 && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

std::string TimedOut(ScriptedServer::Ms timeout)
{
    return "timed out after " + std::to_string(timeout.count()) + " ms";
}

} // namespace

// The socket listens before the constructor returns, so a client may connect even before Start; it
// then waits in the queue until an Accept step takes it.
ScriptedServer::ScriptedServer(Ms lifetime) : m_lifetime(lifetime)
{
    m_listenFd = BoundLoopbackSocket();
    if (::listen(m_listenFd, 8) != 0) {
        // A constructor that throws gets no destructor call, so the socket must be closed here.
        const int error = errno;
        ::close(m_listenFd);
        throw std::system_error(error, std::generic_category(), "listen");
    }
    m_port = LocalPort(m_listenFd);
}

ScriptedServer::~ScriptedServer()
{
    // The thread uses the descriptors, so it has to be stopped and joined before they are closed.
    // Without a Start there is no thread to join.
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    for (Connection& c : m_connections)
        if (c.fd >= 0) ::close(c.fd);
    ::close(m_listenFd);
}

ScriptedServer& ScriptedServer::Add(std::string what, std::function<std::string()> run)
{
    m_steps.push_back({std::move(what), std::move(run)});
    return *this;
}

void ScriptedServer::Start()
{
    m_thread = std::thread([this] { Run(); });
}

// The lifetime counts from here, script included, but it is checked only after the script; the
// steps are bounded by their own time limits and by m_stop.
void ScriptedServer::Run()
{
    const auto started = Clock::now();
    for (std::size_t i = 0; i < m_steps.size() && !m_stop; ++i) {
        const std::string error = m_steps[i].run();
        if (!error.empty()) {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Steps are numbered from 1, as in: step 2 (sleep): and then the error.
            m_error = "step " + std::to_string(i + 1) + " (" + m_steps[i].what + "): " + error;
            break;
        }
    }
    {
        // Set under the mutex so that WaitDone cannot miss the signal between testing m_done and
        // going to sleep.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
    }
    m_doneSignal.notify_all();
    while (!m_stop && Clock::now() - started < m_lifetime) Poll(kSlice);
}

void ScriptedServer::Poll(Ms timeout)
{
    std::vector<pollfd> fds;
    // Closed connections are left out of fds, so positions differ: with connection 0 closed and 1
    // open, fds[0] belongs to owners[0] = 1.
    std::vector<std::size_t> owners;
    for (std::size_t i = 0; i < m_connections.size(); ++i) {
        if (m_connections[i].fd >= 0 && !m_connections[i].closedByClient) {
            fds.push_back({m_connections[i].fd, POLLIN, 0});
            owners.push_back(i);
        }
    }
    // With nothing to watch, sleeping for the same time keeps the callers' loops from spinning.
    if (fds.empty()) {
        std::this_thread::sleep_for(timeout);
        return;
    }
    if (::poll(fds.data(), fds.size(), static_cast<int>(timeout.count())) <= 0) return;
    char buffer[65536];
    for (std::size_t k = 0; k < fds.size(); ++k) {
        if (fds[k].revents == 0) continue;
        Connection& c = m_connections[owners[k]];
        // Takes at most one buffer per connection and call; anything beyond 65536 bytes stays in
        // the kernel for the next Poll.
        const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        // Only the change needs the lock: this thread alone modifies the connections, so it reads
        // them elsewhere without it.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (n > 0) c.received.append(buffer, static_cast<std::size_t>(n));
        else c.closedByClient = true;   // end of stream, or reset
    }
}

// Calls done() on the script thread without holding m_mutex. With a done() that is always false
// this is a pause that keeps reading input and ends early on a stop.
bool ScriptedServer::PollUntil(const std::function<bool()>& done, Ms timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
        const auto left = std::chrono::duration_cast<Ms>(deadline - Clock::now());
        // Asks once more at the end, so that a condition met at the last moment still counts.
        if (left.count() <= 0 || m_stop) return done();
        Poll(std::min(left, kSlice));
    }
    return true;
}

// The connection accepted last, or null once it has been reset, even if earlier ones are open. The
// pointer holds only until the next Accept, which may move the vector's elements; each step
// therefore fetches it anew.
ScriptedServer::Connection* ScriptedServer::Current()
{
    if (m_connections.empty() || m_connections.back().fd < 0) return nullptr;
    return &m_connections.back();
}

std::string ScriptedServer::ReceivedSoFar()
{
    const Connection* c = Current();
    if (!c) return {};
    constexpr std::size_t kShown = 300;
    // With 500 unread bytes the message shows 300 and adds "and 200 bytes more".
    const std::size_t unread = c->received.size() - c->consumed;
    return "; received after the last match: \"" + Printable(c->received.substr(c->consumed, kShown)) +
           (unread > kShown ? "\" and " + std::to_string(unread - kShown) + " bytes more" : "\"");
}

// Sends everything, however many partial writes that takes, and returns an empty string on
// success. The time limit covers a stall, not the whole transfer: each write that moves data
// restarts it. Input is not read meanwhile.
std::string ScriptedServer::WriteAll(const char* data, std::size_t size, Ms stallTimeout)
{
    Connection* c = Current();
    if (!c) return "no open connection";
    auto lastProgress = Clock::now();
    while (size > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; otherwise SIGPIPE
        // would end the test process.
        const ssize_t n = ::send(c->fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            lastProgress = Clock::now();
            continue;
        }
        if (errno != EAGAIN && errno != EINTR) return std::string("write failed: ") + std::strerror(errno);
        if (m_stop) return "stopped";
        if (Clock::now() - lastProgress > stallTimeout) return "the client took nothing for " + TimedOut(stallTimeout);
        // Waits for room in short slices, so that a stop or a stall is noticed soon.
        pollfd p{c->fd, POLLOUT, 0};
        ::poll(&p, 1, static_cast<int>(kSlice.count()));
    }
    return {};
}

ScriptedServer& ScriptedServer::Accept(Ms timeout)
{
    return Add("accept", [this, timeout] {
        pollfd p{m_listenFd, POLLIN, 0};
        // Looks at the listening socket without blocking and leaves the waiting to PollUntil, so
        // that earlier connections are still read.
        const bool ready = PollUntil([&] { return ::poll(&p, 1, 0) > 0; }, timeout);
        if (!ready) return "no client connected: " + TimedOut(timeout);
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return std::string("accept failed: ") + std::strerror(errno);
        // Each write leaves at once, so pauses between writes become separate reads for the client.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // Growing the vector can move its elements while another thread is in Received or
        // ClientClosed.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connections.push_back({fd, {}, 0, false});
        return std::string();
    });
}

ScriptedServer& ScriptedServer::Send(std::string bytes)
{
    // The label must be built before bytes is moved into the closure; it shows at most 40 bytes.
    std::string what = "send \"" + Printable(bytes.substr(0, 40)) + "\"";
    return Add(std::move(what), [this, bytes = std::move(bytes)] {
        return WriteAll(bytes.data(), bytes.size(), kWait);
    });
}

ScriptedServer& ScriptedServer::SendInWrites(std::vector<std::string> parts, Ms pause)
{
    std::string what = "send in " + std::to_string(parts.size()) + " writes";
    return Add(std::move(what), [this, parts = std::move(parts), pause] {
        for (const std::string& part : parts) {
            std::string error = WriteAll(part.data(), part.size(), kWait);
            if (!error.empty()) return error;
            PollUntil([] { return false; }, pause);
        }
        return std::string();
    });
}

ScriptedServer& ScriptedServer::SendByteByByte(std::string bytes, Ms pause)
{
    return Add("send byte by byte", [this, bytes = std::move(bytes), pause] {
        for (const char& byte : bytes) {
            std::string error = WriteAll(&byte, 1, kWait);
            if (!error.empty()) return error;
            PollUntil([] { return false; }, pause);
        }
        return std::string();
    });
}

ScriptedServer& ScriptedServer::Stream(std::string bytes, int sendBuffer, Ms stallTimeout)
{
    std::string what = "stream " + std::to_string(bytes.size()) + " bytes";
    return Add(std::move(what),
               [this, bytes = std::move(bytes), sendBuffer, stallTimeout] {
                   Connection* c = Current();
                   // Spelled as std::string because all returns of a lambda without a declared
                   // type must have the same one.
                   if (!c) return std::string("no open connection");
                   ::setsockopt(c->fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
                   return WriteAll(bytes.data(), bytes.size(), stallTimeout);
               });
}

ScriptedServer& ScriptedServer::Flood(std::string piece, Ms upTo)
{
    return Add("flood", [this, piece = std::move(piece), upTo] {
        if (!Current()) return std::string("no open connection");
        const auto end = Clock::now() + upTo;
        while (Clock::now() < end) {
            // The end time is checked only between pieces; within one, upTo serves as the stall
            // limit.
            const std::string error = WriteAll(piece.data(), piece.size(), upTo);
            // A failed write is the success of this step; rfind at position 0 tests for the
            // prefix.
            if (error.rfind("write failed", 0) == 0) return std::string();   // the client closed
            if (!error.empty()) return error;
        }
        return "the client did not close the connection: " + TimedOut(upTo);
    });
}

std::string ScriptedServer::WaitForInput(Connection& c, const std::function<bool()>& arrived, Ms timeout)
{
    bool found = false;
    // arrived() is asked before the closed flag, so input that came just ahead of the close still
    // satisfies the step.
    PollUntil([&] { return (found = arrived()) || c.closedByClient; }, timeout);
    if (found) return {};
    return (c.closedByClient ? std::string("the client closed the connection") : TimedOut(timeout)) +
           ReceivedSoFar();
}

ScriptedServer& ScriptedServer::ReceiveBytes(std::size_t count, Ms timeout)
{
    return Add("receive " + std::to_string(count) + " bytes", [this, count, timeout] {
        Connection* c = Current();
        if (!c) return std::string("no open connection");
        // An offset from the start of the connection: with 10 bytes consumed and a count of 5 it
        // waits for 15. Bytes beyond it stay for the next step.
        const std::size_t target = c->consumed + count;
        std::string error = WaitForInput(*c, [&] { return c->received.size() >= target; }, timeout);
        if (error.empty()) c->consumed = target;
        return error;
    });
}

ScriptedServer& ScriptedServer::ReceiveLine(std::string line, Ms timeout)
{
    std::string what = "receive line \"" + Printable(line) + "\"";
    return Add(std::move(what), [this, line = std::move(line), timeout] {
        Connection* c = Current();
        if (!c) return std::string("no open connection");
        return WaitForInput(*c, [&] {
            // Each complete line is consumed, matching or not, and a partial one waits for its LF.
            // Looking for "look" in "hi\r\nlook\r\nx" moves consumed to 4, then to 10, and leaves
            // "x" for later steps.
            for (std::size_t end; (end = c->received.find('\n', c->consumed)) != std::string::npos;) {
                std::size_t length = end - c->consumed;
                if (length > 0 && c->received[end - 1] == '\r') --length;
                const bool same = c->received.compare(c->consumed, length, line) == 0;
                c->consumed = end + 1;
                if (same) return true;
            }
            return false;
        }, timeout);
    });
}

ScriptedServer& ScriptedServer::ReceiveClose(Ms timeout)
{
    return Add("wait for the client to close", [this, timeout] {
        Connection* c = Current();
        if (!c) return std::string("no open connection");
        if (!PollUntil([&] { return c->closedByClient; }, timeout)) return TimedOut(timeout) + ReceivedSoFar();
        return std::string();
    });
}

ScriptedServer& ScriptedServer::Sleep(Ms duration)
{
    return Add("sleep", [this, duration] {
        PollUntil([] { return false; }, duration);
        return std::string();
    });
}

ScriptedServer& ScriptedServer::StopReading(Ms upTo)
{
    return Add("stop reading", [this, upTo] {
        Connection* c = Current();
        if (!c) return std::string("no open connection");
        // Sleeps without calling Poll, so no connection is read and the kernel's buffers can fill
        // up. m_resume is never cleared: after one ResumeReading, even an early one, every such
        // step ends at once.
        const auto end = Clock::now() + upTo;
        while (!m_stop && !m_resume && Clock::now() < end) std::this_thread::sleep_for(Ms(10));
        return std::string();
    });
}

// Accepted sockets inherit the size from the listening one, so set it before the client connects.
void ScriptedServer::SetReceiveBuffer(int bytes)
{
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

// The descriptor stays open, so this remains the current connection: later receive steps still
// work on it, but sending fails.
ScriptedServer& ScriptedServer::Close()
{
    return Add("close", [this] {
        Connection* c = Current();
        if (!c) return std::string("no open connection");
        // Closing a socket that holds unread input sends a reset instead of the end of the stream: read
        // what is there, and end only the sending side; the thread keeps reading until the client closes.
        Poll(Ms(0));
        ::shutdown(c->fd, SHUT_WR);
        return std::string();
    });
}

ScriptedServer& ScriptedServer::Reset()
{
    return Add("reset", [this] {
        Connection* c = Current();
        if (!c) return std::string("no open connection");
        const linger abortive{1, 0};
        ::setsockopt(c->fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        std::lock_guard<std::mutex> lock(m_mutex);
        ::close(c->fd);
        // Makes Poll, Current and the destructor skip this connection; its entry stays, so
        // Received still returns what it sent.
        c->fd = -1;
        return std::string();
    });
}

bool ScriptedServer::WaitDone(Ms timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate also covers a script that ended before this call. True means only that it
    // ended; Error tells how.
    return m_doneSignal.wait_for(lock, timeout, [this] { return m_done.load(); });
}

std::string ScriptedServer::Error() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_error;
}

std::size_t ScriptedServer::Connections() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Entries are never removed, so closed and reset connections count too, and an index is the
    // order of acceptance.
    return m_connections.size();
}

std::string ScriptedServer::Received(std::size_t connection) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy, since the script thread may go on appending after the lock is released. An
    // unknown index gives an empty string.
    return connection < m_connections.size() ? m_connections[connection].received : std::string();
}

bool ScriptedServer::ClientClosed(std::size_t connection) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return connection < m_connections.size() && m_connections[connection].closedByClient;
}

// Fills the listener's queue with its own connections, none of which is ever accepted. They stay
// open in m_fillers, as each holds its place in the queue.
UnansweredPort::UnansweredPort()
{
    m_listenFd = BoundLoopbackSocket();
    ::listen(m_listenFd, 0);
    m_port = LocalPort(m_listenFd);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(m_port));
    // Connect until one attempt hangs: that one shows the queue is full.
    for (int i = 0; i < 8; ++i) {
        // Non-blocking, so that connect returns at once and the poll below decides whether the
        // handshake was answered.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        m_fillers.push_back(fd);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) continue;
        pollfd p{fd, POLLOUT, 0};
        // On loopback an answered handshake completes almost immediately, so 200 ms without a
        // result shows that the request was dropped.
        if (::poll(&p, 1, 200) == 0) return;
    }
    throw std::runtime_error("could not fill the listen queue of an unanswered port");
}

UnansweredPort::~UnansweredPort()
{
    for (int fd : m_fillers) ::close(fd);
    ::close(m_listenFd);
}

int RefusedPort()
{
    // Bound but never listening, then released: the kernel refuses connections to it.
    const int fd = BoundLoopbackSocket();
    // The port has to be read while the socket is still open.
    const int port = LocalPort(fd);
    ::close(fd);
    return port;
}

} // namespace testsupport
