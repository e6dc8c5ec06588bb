#include "tests/support/LoopbackClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// Poll takes a negative timeout as no limit, so -5 ms left becomes 0, a single look.
int Milliseconds(LoopbackClient::Ms ms)
{
    return static_cast<int>(std::max<LoopbackClient::Ms::rep>(0, ms.count()));
}

} // namespace

LoopbackClient::LoopbackClient(int port, Ms timeout)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        m_error = errno;
        return;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    int error = 0;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        error = errno;
        // A non-blocking connect usually ends here: the socket turns writable once the attempt is
        // settled, and SO_ERROR then holds 0 or the reason it failed.
        if (error == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, Milliseconds(timeout)) == 1) {
                socklen_t length = sizeof error;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
            } else {
                error = ETIMEDOUT;
            }
        }
    }
    if (error != 0) {
        m_error = error;
        ::close(fd);
        return;
    }
    m_fd = fd;
}

LoopbackClient::~LoopbackClient()
{
    Close();
}

void LoopbackClient::Close()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

bool LoopbackClient::Send(const std::string& bytes)
{
    std::size_t sent = 0;
    while (m_fd >= 0 && sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error instead of a
        // signal that would end the test program.
        const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (errno == EAGAIN) {
            pollfd p{m_fd, POLLOUT, 0};
            if (::poll(&p, 1, 10000) != 1) return false;
        } else if (errno != EINTR) {
            m_error = errno;
            return false;
        }
    }
    return m_fd >= 0;
}

bool LoopbackClient::ReadSome(Ms timeout)
{
    if (m_fd < 0 || m_closed) return false;
    pollfd p{m_fd, POLLIN, 0};
    // Running out of time is not an end of the connection, so the answer is true and the caller's
    // deadline decides.
    if (::poll(&p, 1, Milliseconds(timeout)) != 1) return true;
    char buffer[65536];
    const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
    if (n > 0) {
        m_received.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        // An orderly end (0 bytes) leaves m_error as it was; a reset records its errno. The
        // descriptor stays open until Close().
        if (n < 0) m_error = errno;
        m_closed = true;
    }
    return !m_closed;
}

bool LoopbackClient::ReadUntil(const std::string& text, Ms timeout)
{
    const auto deadline = Clock::now() + timeout;
    // The search covers everything received since connecting, so text that came with an earlier
    // read matches at once.
    while (m_received.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<Ms>(deadline - Clock::now());
        if (left.count() <= 0 || !ReadSome(left)) return m_received.find(text) != std::string::npos;
    }
    return true;
}

bool LoopbackClient::ReadUntilClosed(Ms timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (!m_closed) {
        const auto left = std::chrono::duration_cast<Ms>(deadline - Clock::now());
        if (left.count() <= 0 || m_fd < 0) return false;
        ReadSome(left);
    }
    return true;
}

void LoopbackClient::ReadFor(Ms duration)
{
    const auto deadline = Clock::now() + duration;
    for (auto left = duration; left.count() > 0 && ReadSome(left);)
        left = std::chrono::duration_cast<Ms>(deadline - Clock::now());
}

} // namespace testsupport
