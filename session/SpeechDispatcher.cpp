#include "session/SpeechDispatcher.h"

#include <libspeechd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <pthread.h>

namespace {

constexpr std::chrono::seconds kRetryAfter{30};

// libspeechd writes to its socket plainly: a service that died would end the whole client with SIGPIPE.
// While it is called the signal waits, and one it raised is taken away unseen; the call fails instead.
class PipeSignalHeld
{
public:
    PipeSignalHeld()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_before);
    }
    ~PipeSignalHeld()
    {
        if (!m_wasPending) {
            sigset_t pending;
            sigpending(&pending);
            const timespec none{0, 0};
            if (sigismember(&pending, SIGPIPE) == 1) sigtimedwait(&m_pipe, nullptr, &none);
        }
        pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

private:
    sigset_t m_pipe;
    sigset_t m_before;
    bool m_wasPending = false;
};

} // namespace

struct SpeechDispatcher::Connection
{
    SPDConnection* spd;
};

SpeechDispatcher::SpeechDispatcher() = default;
SpeechDispatcher::~SpeechDispatcher() { Close(); }

bool SpeechDispatcher::Open()
{
    if (m_connection) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now < m_nextTry) return false;
    char* error = nullptr;
    SPDConnection* spd = spd_open2("ombrel", "main", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
    std::free(error);
    if (!spd) {
        m_nextTry = now + kRetryAfter;
        return false;
    }
    m_connection = std::make_unique<Connection>(Connection{spd});
    return true;
}

void SpeechDispatcher::Close()
{
    const PipeSignalHeld held;   // closing says QUIT to the service
    if (m_connection) spd_close(m_connection->spd);
    m_connection.reset();
}

bool SpeechDispatcher::Say(const std::string& utf8, bool interrupt)
{
    const PipeSignalHeld held;
    // A service that went away (restarted, say) is reached again once before giving up.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!Open()) return false;
        if (interrupt) spd_cancel(m_connection->spd);
        // Messages wait their turn: a burst that came while another was said is still said, in order.
        if (spd_say(m_connection->spd, SPD_MESSAGE, utf8.c_str()) >= 0) return true;
        Close();
    }
    return false;
}

void SpeechDispatcher::Stop()
{
    const PipeSignalHeld held;
    if (m_connection && spd_cancel(m_connection->spd) < 0) Close();
}
