/*
 * Runs a probe program on a second thread while the calling thread keeps the event loop going,
 * then hands back the probe's exit status and output. AccessibleTree builds a command for
 * AskAccessibilityBus, which passes it to RunToEnd through std::async; RunToEnd blocks until the
 * probe ends, so run on the calling thread it would leave the probe's requests unanswered.
 */
#include "tests/support/AccessibilityBus.h"

#include "tests/support/WxTestSupport.h"

#include <gtest/gtest.h>

#include <glib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>

namespace testsupport {

namespace {

BusAnswer RunToEnd(std::vector<std::string> command)
{
    // The pointers lead into command's own strings, so command must stay unchanged until the spawn
    // returns; the null pointer marks the end of the list.
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    gchar* out = nullptr;
    gchar* err = nullptr;
    gint waitStatus = 0;
    GError* error = nullptr;
    BusAnswer answer;
    if (!g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err, &waitStatus,
                      &error)) {
        answer.output = std::string("cannot run ") + command.front() + ": " + error->message;
        g_error_free(error);
        return answer;
    }
    answer.output = std::string(out ? out : "") + (err ? err : "");
    g_free(out);
    g_free(err);
    // A probe that exits with 3 gives 3; one ended by a signal gives -1 but keeps its output.
    answer.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
    return answer;
}

} // namespace

BusAnswer AskAccessibilityBus(const std::vector<std::string>& command, int timeoutMs)
{
    // The probe asks this program through the bus, so the loop must run while it does.
    std::future<BusAnswer> answer = std::async(std::launch::async, RunToEnd, command);
    const bool ended = WaitUntil(
        [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, timeoutMs);
    EXPECT_TRUE(ended) << command.front() << " did not end within " << timeoutMs << " ms";
    if (!ended) return {};   // the future's destructor still waits for the probe, which bounds its own time
    return answer.get();
}

BusAnswer AccessibleTree(const std::string& wanted, int timeoutSeconds)
{
    // The outer wait is 40 seconds longer than the script's own: 20 gives 60000 ms.
    return AskAccessibilityBus({"/usr/bin/python3", OMBREL_SOURCE_DIR "/tests/support/accessible_tree.py",
                                std::to_string(::getpid()), wanted, std::to_string(timeoutSeconds)},
                               (timeoutSeconds + 40) * 1000);
}

bool OnAccessibilityBus()
{
    return std::getenv("OMBREL_ACCESSIBILITY_BUS") != nullptr;
}

} // namespace testsupport
