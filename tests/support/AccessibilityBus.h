#pragma once

#include <string>
#include <vector>

namespace testsupport {

// What a probe of the accessibility bus printed and how it ended.
struct BusAnswer
{
    int status = -1;     // the probe's exit status; -1 when it could not run or ran out of time
    std::string output;  // its standard output, then its error output
};

// Runs a probe of the accessibility bus (a program such as /usr/bin/python3 with a pyatspi script) in a
// process of its own, as a screen reader asks, while this program's event loop goes on answering the bus;
// returns once the probe ends, or fails the test after timeoutMs.
BusAnswer AskAccessibilityBus(const std::vector<std::string>& command, int timeoutMs = 60000);

// This program's accessibility tree as the bus shows it, one object a line, indented two spaces a level:
// "role: name [state, ...]" (tests/support/accessible_tree.py). Waits until a line holds `wanted` (when not
// empty) or timeoutSeconds pass; status 0 when it was seen.
BusAnswer AccessibleTree(const std::string& wanted = "", int timeoutSeconds = 20);

// Whether the test runs on an accessibility bus of its own (tools/with-accessibility-bus.sh, as ctest runs
// the tests listed in tests/CMakeLists.txt).
bool OnAccessibilityBus();

} // namespace testsupport
