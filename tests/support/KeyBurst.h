#pragma once

#include <string>

namespace testsupport {

// Presses the keys of `text` (lower-case letters, digits, spaces and '\n' for Enter) through the XTest
// extension in one burst, as a fast typist would: the display server stamps them all within a few
// milliseconds however busy this program is, and the program reads them in its own time.
void PressKeysAtOnce(const std::string& text);

} // namespace testsupport
