#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

// Fails the test program when something that must end does not. What it guards runs on the test's own
// thread (as the client runs scripts on its window's thread), where a hang cannot be interrupted: after
// `seconds` the watchdog names what hung and ends the program with a failure, instead of leaving ctest
// to wait for its own time-out.
class Watchdog
{
public:
    Watchdog(std::string what, int seconds);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    std::thread m_thread;
};

} // namespace testsupport
