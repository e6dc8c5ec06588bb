// The UTF-8 reading of any bytes: every byte becomes at most one character, ASCII stays itself, and
// however reads cut the bytes, the characters are the same.
#include "text/Utf8Decoder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "UTF-8 decoder property failed: %s\n", what);
    std::abort();
}

// One decoder serves the whole input, so whatever it holds of a character cut by a read boundary
// carries into the next read. next() must return at least 1, or the loop never advances.
template <typename NextSize>
wxString InReads(const char* data, size_t size, NextSize next)
{
    Utf8Decoder decoder;
    wxString text;
    for (size_t at = 0; at < size;) {
        // The last read is cut to what remains: 7 bytes with sizes of 5 give reads of 5 and 2.
        const size_t length = std::min(next(), size - at);
        decoder.Decode(data + at, length, text);
        at += length;
    }
    decoder.Flush(text);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const auto* data = reinterpret_cast<const char*>(bytes);
    const wxString whole = InReads(data, size, [&] { return size; });
    if (whole.length() > size) Fail("more characters than bytes");
    size_t ascii = 0;
    for (size_t i = 0; i < size; ++i) ascii += bytes[i] < 0x80;
    size_t asciiOut = 0;
    for (wxUniChar c : whole) asciiOut += c.GetValue() < 0x80;
    if (ascii != asciiOut) Fail("ASCII bytes not kept one for one");
    if (InReads(data, size, [] { return size_t(1); }) != whole) Fail("one byte per read differs");
    std::uint64_t state = 1469598103934665603ull ^ size;
    // Seeding from the input alone makes a failing input replay with the same cuts.
    for (size_t i = 0; i < size && i < 64; ++i) state = (state ^ bytes[i]) * 1099511628211ull;
    const wxString varied = InReads(data, size, [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // Sizes of 1 to 5 put many cuts inside multi-byte characters.
        return size_t(1 + state % 5);
    });
    if (varied != whole) Fail("varied reads differ");
    return 0;
}
