#pragma once

#include <cstdlib>
#include <cstring>

namespace testsupport {

enum class Keyring { Unknown, Present, Absent };

// Which keyring the test program was started with (ctest runs keyring tests both ways); Unknown when it
// was started by hand, and tests that need one or the other then skip.
inline Keyring KeyringExpected()
{
    const char* value = std::getenv("OMBREL_TEST_KEYRING");
    if (!value) return Keyring::Unknown;
    if (std::strcmp(value, "present") == 0) return Keyring::Present;
    if (std::strcmp(value, "absent") == 0) return Keyring::Absent;
    return Keyring::Unknown;
}

} // namespace testsupport
