/*
 * Waits on a second thread for the destructor's signal and ends the whole process when the time
 * runs out first.
 */
#include "tests/support/Watchdog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace testsupport {

Watchdog::Watchdog(std::string what, int seconds)
    : m_thread([this, what = std::move(what), seconds] {
          std::unique_lock<std::mutex> lock(m_mutex);
          // The predicate covers a signal sent before the wait began and spurious wake-ups.
          if (m_ended.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_done; })) return;
          std::fprintf(stderr, "FAILED: %s did not end within %d seconds\n", what.c_str(), seconds);
          std::fflush(stderr);
          // Skips destructors and exit handlers, which could wait on the hung thread.
          std::_Exit(1);
      })
{
}

Watchdog::~Watchdog()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
    }
    m_ended.notify_one();
    m_thread.join();
}

} // namespace testsupport
