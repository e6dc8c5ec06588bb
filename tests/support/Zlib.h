#pragma once

#include <string>

namespace testsupport {

// The bytes compressed as one zlib stream, as an MCCP2 server sends them; finished (so that the
// stream ends) or only flushed (so that it goes on).
std::string Deflate(const std::string& bytes, bool finish = true);

// `piece` repeated until `total` bytes, compressed as one finished stream at the best ratio, without
// ever holding the whole: a compression bomb (a gigabyte of zeros is about a megabyte).
std::string DeflateRepeated(const std::string& piece, unsigned long long total);

} // namespace testsupport
