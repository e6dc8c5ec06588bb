#pragma once

#include <string>

namespace testsupport {

// The bytes compressed as one zlib stream, as an MCCP2 server sends them; finished (so that the
// stream ends) or only flushed (so that it goes on).
std::string Deflate(const std::string& bytes, bool finish = true);

} // namespace testsupport
