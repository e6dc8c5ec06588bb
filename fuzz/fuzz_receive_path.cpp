// The whole receive path on any server stream, plain or announcing MCCP2 and then compressed: the text
// as shown (its characters and their colours) and the answers do not depend on how reads cut the
// stream (up to a corrupt compressed stream, where reading stops), and the answers stay bounded by what
// the server sent. (The text itself may differ where an escape sequence too long to carry whole was
// cut: a short stand-in of its kind is carried instead, removed with the same lack of effect.)
#include "session/ReceivePath.h"
#include "text/AnsiParser.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "receive path property failed: %s\n", what);
    std::abort();
}

struct Result
{
    wxString text;
    std::string answers;
    bool failed = false;

    // The characters shown and their colours, as comparable as the text itself.
    std::vector<std::pair<wxChar, TextColours>> Shown() const
    {
        std::vector<std::pair<wxChar, TextColours>> shown;
        AnsiParser parser;
        parser.Parse(text.wc_str(), text.wc_str() + text.length(), [&](const wxChar* run, size_t length, const TextColours& colours) {
            for (size_t i = 0; i < length; ++i) shown.emplace_back(run[i], colours);
        });
        return shown;
    }
};

template <typename NextSize>
Result InReads(const std::string& stream, NextSize next)
{
    ReceivePath path;
    ReceivedRead read;
    Result out;
    for (size_t at = 0; at < stream.size() && !out.failed;) {
        const size_t size = std::min(next(), stream.size() - at);
        path.Read(reinterpret_cast<const unsigned char*>(stream.data()) + at, size, read);
        out.text += read.text;
        out.answers += read.answers;
        out.failed = !read.failure.empty();
        at += size;
    }
    if (!out.failed) out.text += path.Finish();
    return out;
}

// The input's second half compressed after an MCCP2 start, so that the fuzzer reaches the inflater
// with real zlib data as well as with its own bytes.
std::string WithCompressedTail(const std::uint8_t* data, size_t size)
{
    const size_t half = size / 2;
    std::string stream(reinterpret_cast<const char*>(data), half);
    stream += "\xff\xfb\x56\xff\xfa\x56\xff\xf0";
    uLongf length = compressBound(static_cast<uLong>(size - half));
    std::string compressed(length, '\0');
    compress(reinterpret_cast<Bytef*>(&compressed[0]), &length, data + half, static_cast<uLong>(size - half));
    compressed.resize(length);
    return stream + compressed;
}

// expansion: how many bytes the stream can stand for once inflated (zlib gives at most about 1032 to 1).
void Check(const std::string& stream, std::uint64_t splitKey, size_t expansion)
{
    const Result whole = InReads(stream, [&] { return stream.size(); });
    // Each request gets at most one answer, and no answer is more than six times its request (a
    // terminal type for a 6-byte SEND, a window size after a 3-byte DO).
    if (whole.answers.size() > 6 * expansion * stream.size() + 64) Fail("answers out of bound");
    const Result bytes = InReads(stream, [] { return size_t(1); });
    if (whole.failed != bytes.failed) Fail("a corrupt stream is found depending on the reads");
    if (!whole.failed && (bytes.Shown() != whole.Shown() || bytes.answers != whole.answers)) Fail("one byte per read differs");
    std::uint64_t state = splitKey | 1;
    const Result varied = InReads(stream, [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return size_t(1 + state % 700);
    });
    if (!whole.failed && (varied.Shown() != whole.Shown() || varied.answers != whole.answers)) Fail("varied reads differ");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint64_t splitKey = 1469598103934665603ull ^ size;
    for (size_t i = 0; i < size && i < 64; ++i) splitKey = (splitKey ^ data[i]) * 1099511628211ull;
    Check(std::string(reinterpret_cast<const char*>(data), size), splitKey, 1100);
    Check(WithCompressedTail(data, size), splitKey, 1100);
    return 0;
}
