// MCCP2: after the server's IAC SB 86 IAC SE the rest of its stream is zlib, inflated before telnet
// decoding, wherever reads cut it; its end returns to plain bytes; a corrupt stream ends the reading
// with the text before it kept.
#include "session/ReceivePath.h"
#include "tests/support/Zlib.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;
using testsupport::Deflate;

namespace {

// IAC WILL 86 offers the compression; the path is expected to answer IAC DO 86, ff fd 56, once.
const std::string kWill = "\xff\xfb\x56";
const std::string kStart = "\xff\xfa\x56\xff\xf0";

struct Result
{
    wxString text;
    std::string answers;
    wxString failure;
};

// Feeds the stream to one ReceivePath in reads that end at the given cuts and at the end of the
// stream. Cuts must ascend and stay within the stream, since to - from is unsigned. A cut of 3 in
// 10 bytes gives reads of 3 and 7; a cut at 0 or at the end gives one empty read.
Result Receive(const std::string& stream, const std::vector<size_t>& cuts = {})
{
    ReceivePath path;
    Result out;
    ReceivedRead read;
    size_t from = 0;
    std::vector<size_t> ends = cuts;
    ends.push_back(stream.size());
    for (size_t to : ends) {
        path.Read(reinterpret_cast<const unsigned char*>(stream.data()) + from, to - from, read);
        out.text += read.text;
        out.answers += read.answers;
        // Checked after text and answers are added, so what the failing read decoded first is
        // kept.
        if (!read.failure.empty()) {
            out.failure = read.failure;
            break;
        }
        from = to;
    }
    out.text += path.Finish();
    return out;
}

} // namespace

TEST(Compression, StartsMidReadAndAnySplitGivesTheSameText)
{
    // The telnet bytes lie inside the compressed part: IAC GA must vanish and the doubled FF must
    // become one ÿ, which shows that telnet decoding follows inflation.
    const std::string inner = "\x1B[31mred\x1B[0m caf\xC3\xA9 \xFF\xF9prompt> \xFF\xFF\r\n"s + std::string(3000, 'x');
    const std::string stream = "plain " + kWill + "before" + kStart + Deflate(inner, false);
    const wxString expected = wxString::FromUTF8("plain before\x1B[31mred\x1B[0m caf\xC3\xA9 prompt> ") +
                              wxString(L"\u00FF\r\n") + wxString(3000, 'x');
    const Result whole = Receive(stream);
    EXPECT_EQ(whole.text, expected);
    EXPECT_EQ(whole.answers, "\xff\xfd\x56");
    EXPECT_EQ(whole.failure, "");
    // The cuts fall inside the IAC sequences, the zlib data and, at both ends, nowhere, which adds
    // an empty read.
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        ASSERT_EQ(Receive(stream, {cut}).text, expected) << "cut at " << cut;
    }
    std::vector<size_t> everyByte;
    for (size_t at = 1; at < stream.size(); ++at) everyByte.push_back(at);
    EXPECT_EQ(Receive(stream, everyByte).text, expected);
}

TEST(Compression, TheEndOfTheStreamReturnsToPlainBytes)
{
    // The offer is made once, yet the second start sequence after plain text begins compression
    // again.
    const std::string stream = kWill + kStart + Deflate("inside\r\n") + "outside\r\n" + kStart +
                               Deflate("again\r\n", false);
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        const Result got = Receive(stream, {cut});
        ASSERT_EQ(got.text, "inside\r\noutside\r\nagain\r\n") << "cut at " << cut;
        ASSERT_EQ(got.failure, "");
    }
}

TEST(Compression, ACorruptStreamFailsAndKeepsTheTextBeforeIt)
{
    std::string compressed = Deflate("good text\r\n" + std::string(200, 'y'), false);
    // The low three bits of 06 are 110: not the last block, type 3, which deflate reserves.
    std::string stream = kWill + "plain\r\n" + kStart + compressed + "\x06garbage: a reserved block type";
    const Result got = Receive(stream);
    EXPECT_TRUE(got.text.StartsWith("plain\r\ngood text\r\n" + std::string(200, 'y'))) << got.text;
    EXPECT_TRUE(got.failure.Contains("corrupt")) << got.failure;
    // The low four bits of a zlib stream's first byte must be 8; those of 'n' (6E) are 14, so
    // inflating fails at the header.
    const Result headerless = Receive(kWill + "x" + kStart + "not zlib at all");
    EXPECT_EQ(headerless.text, "x");
    EXPECT_NE(headerless.failure, "");
}

TEST(Compression, NotStartedUnlessAgreed)
{
    // With no WILL before it, the start sequence is dropped and "b" is read as plain text.
    const Result got = Receive("a" + kStart + "b\r\n");
    EXPECT_EQ(got.text, "ab\r\n");
    EXPECT_EQ(got.failure, "");
}
