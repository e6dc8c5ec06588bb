// MCCP2: after the server's IAC SB 86 IAC SE the rest of its stream is zlib, inflated before telnet
// decoding, wherever reads cut it; its end returns to plain bytes; a corrupt stream ends the reading
// with the text before it kept.
#include "session/ReceivePath.h"
#include "tests/support/Zlib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace std::string_literals;
using testsupport::Deflate;

namespace {

const std::string kWill = "\xff\xfb\x56";
const std::string kStart = "\xff\xfa\x56\xff\xf0";

struct Result
{
    wxString text;
    std::string answers;
    wxString failure;
    size_t longestRead = 0;   // characters of text one read gave
};

// Gives the receive path the stream in reads cut at the given offsets, each read as the session
// gives it: again with what a read did not take, while there is any or more waits to be inflated.
Result Receive(const std::string& stream, const std::vector<size_t>& cuts = {})
{
    ReceivePath path;
    Result out;
    ReceivedRead read;
    size_t from = 0;
    std::vector<size_t> ends = cuts;
    ends.push_back(stream.size());
    for (size_t to : ends) {
        while (from < to || path.MoreInflated()) {
            from += path.Read(reinterpret_cast<const unsigned char*>(stream.data()) + from, to - from, read);
            out.text += read.text;
            out.answers += read.answers;
            out.longestRead = std::max(out.longestRead, read.text.length());
            if (!read.failure.empty()) {
                out.failure = read.failure;
                out.text += path.Finish();
                return out;
            }
        }
    }
    out.text += path.Finish();
    return out;
}

} // namespace

TEST(Compression, StartsMidReadAndAnySplitGivesTheSameText)
{
    const std::string inner = "\x1B[31mred\x1B[0m caf\xC3\xA9 \xFF\xF9prompt> \xFF\xFF\r\n"s + std::string(3000, 'x');
    const std::string stream = "plain " + kWill + "before" + kStart + Deflate(inner, false);
    const wxString expected = wxString::FromUTF8("plain before\x1B[31mred\x1B[0m caf\xC3\xA9 prompt> ") +
                              wxString(L"\u00FF\r\n") + wxString(3000, 'x');
    const Result whole = Receive(stream);
    EXPECT_EQ(whole.text, expected);
    EXPECT_EQ(whole.answers, "\xff\xfd\x56");
    EXPECT_EQ(whole.failure, "");
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        ASSERT_EQ(Receive(stream, {cut}).text, expected) << "cut at " << cut;
    }
    std::vector<size_t> everyByte;
    for (size_t at = 1; at < stream.size(); ++at) everyByte.push_back(at);
    EXPECT_EQ(Receive(stream, everyByte).text, expected);
}

TEST(Compression, TheEndOfTheStreamReturnsToPlainBytes)
{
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
    std::string stream = kWill + "plain\r\n" + kStart + compressed + "\x06garbage: a reserved block type";
    const Result got = Receive(stream);
    EXPECT_TRUE(got.text.StartsWith("plain\r\ngood text\r\n" + std::string(200, 'y'))) << got.text;
    EXPECT_TRUE(got.failure.Contains("corrupt")) << got.failure;
    const Result headerless = Receive(kWill + "x" + kStart + "not zlib at all");
    EXPECT_EQ(headerless.text, "x");
    EXPECT_NE(headerless.failure, "");
}

TEST(Compression, NotStartedUnlessAgreed)
{
    const Result got = Receive("a" + kStart + "b\r\n");
    EXPECT_EQ(got.text, "ab\r\n");
    EXPECT_EQ(got.failure, "");
}

// A few kilobytes that inflate to megabytes come in reads no larger than plain ones would be,
// wherever the socket cut them, and nothing of them or of the plain text after them is lost.
TEST(Compression, ABombIsGivenInShortReadsWithNothingLost)
{
    const std::string line = "The orc hits you.\r\n";
    const size_t total = 4u << 20;
    const std::string stream = kWill + kStart + testsupport::DeflateRepeated(line, total) + "after\r\n";
    ASSERT_LT(stream.size(), total / 100);
    wxString expected;
    while (expected.length() < total) expected += line;
    expected.Truncate(total);
    expected += "after\r\n";
    for (const std::vector<size_t>& cuts : {std::vector<size_t>{}, std::vector<size_t>{9, 700, 701, 2000}}) {
        const Result got = Receive(stream, cuts);
        EXPECT_EQ(got.failure, "");
        EXPECT_TRUE(got.text == expected) << got.text.length() << " characters of " << expected.length();
        EXPECT_LE(got.longestRead, ReceivePath::kMaxInflatedRead);
    }
}
