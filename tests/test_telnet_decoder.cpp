/*
 * Feeds byte strings to TelnetDecoder and checks which bytes come out as text and which as
 * commands. DecodeInReads is the shared driver: it cuts an input at given offsets, passes each
 * read to one new decoder and collects the results, so the same expectation can be checked for
 * many ways of cutting. A table of short cases runs whole, in every split into two or three reads,
 * and byte by byte. Single tests then cover reset, the subnegotiation limit, the stop before a
 * compressed stream and the request messages. A recorded TinyMUX session goes through the same
 * driver at the end.
 */
#include "telnet/TelnetDecoder.h"
#include "tests/support/WxTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the global namespace
// beside TelnetCommand; inside the unnamed namespace below, failures would no longer use it.
void PrintTo(const TelnetCommand& command, std::ostream* os)
{
    *os << "{" << int(command.code) << ", " << command.option;
    // The size stands for the data, which may hold unprintable bytes or be as long as a whole
    // piece.
    if (!command.data.empty()) *os << ", " << command.data.size() << " bytes";
    if (command.piece != TelnetCommand::Piece::Whole) *os << ", piece " << int(command.piece);
    *os << "}";
}

namespace {

using namespace std::string_literals;

// The option expected for two-byte commands, and for a subnegotiation that ends before its option
// byte.
constexpr int kNone = TelnetCommand::kNoOption;

// Everything one decoder produced over all its reads. Text and commands are gathered separately,
// so their order relative to each other is not recorded.
struct Decoded
{
    std::string text;
    std::vector<TelnetCommand> commands;
};

// Feeds input to a fresh decoder in reads that end at the given offsets (ascending).
Decoded DecodeInReads(const std::string& input, const std::vector<std::size_t>& cuts)
{
    // A new decoder for each call, so nothing left unfinished by one input can reach the next.
    TelnetDecoder decoder;
    Decoded out;
    std::size_t from = 0;
    // Runs once more than there are cuts; the extra round reads up to the end. Cuts {2, 2} on 6
    // bytes give reads of 2, 0 and 4 bytes, so equal offsets also exercise an empty read.
    for (std::size_t i = 0; i <= cuts.size(); ++i) {
        const std::size_t to = i < cuts.size() ? cuts[i] : input.size();
        // The returned count is not looked at, so inputs given here must not contain the
        // subnegotiation at which Feed stops early; the next read would start at the cut
        // regardless.
        decoder.Feed(input.data() + from, to - from, out.text, out.commands);
        from = to;
    }
    return out;
}

// One row of the table: the bytes received, then the text and the commands expected from them. The
// name also becomes part of the test's name.
struct Case
{
    const char* name;
    std::string input;
    std::string text;
    std::vector<TelnetCommand> commands;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

const std::vector<Case>& Cases()
{
    // Literals are broken as in "\xff" "b" because a hex escape swallows all hex digits that
    // follow it. The row with option 0 needs the s suffix, or the string would end at its zero
    // byte. In the row with a doubled IAC inside a subnegotiation, ff ff is one data byte, so the
    // f0 after it is data too and the later ff f0 is the end: the data is ff f0 01.
    static const std::vector<Case> cases = {
        {"plain text", "hello\r\n", "hello\r\n", {}},
        {"doubled IAC is one 255", "a\xff\xff" "b", "a\xff" "b", {}},
        {"two doubled IACs in a row", "\xff\xff\xff\xff", "\xff\xff", {}},
        {"Latin-1 bytes pass through", "caf\xe9 \xfe\xfd\xfb", "caf\xe9 \xfe\xfd\xfb", {}},
        {"escape sequences are text", "\x1b[31mRed\xff\xf9\x1b[0m", "\x1b[31mRed\x1b[0m", {{249, kNone}}},
        {"GA between text", "> \xff\xf9next", "> next", {{249, kNone}}},
        {"EOR, NOP and stray SE", "a\xff\xef" "b\xff\xf1" "c\xff\xf0" "d", "abcd",
         {{239, kNone}, {241, kNone}, {240, kNone}}},
        {"every two-byte command", "\xff\xf1\xff\xf2\xff\xf3\xff\xf4\xff\xf5\xff\xf6\xff\xf7\xff\xf8x", "x",
         {{241, kNone}, {242, kNone}, {243, kNone}, {244, kNone}, {245, kNone}, {246, kNone}, {247, kNone},
          {248, kNone}}},
        {"WILL EOR first, text kept", "\xff\xfb\x19Welcome", "Welcome", {{251, 25}}},
        {"WILL, WONT, DO, DONT", "a\xff\xfb\x01" "b\xff\xfc\x01" "c\xff\xfd\x1f" "d\xff\xfe\x03" "e", "abcde",
         {{251, 1}, {252, 1}, {253, 31}, {254, 3}}},
        {"second DO is removed too", "x\xff\xfd\x18y\xff\xfd\x56z\xff\xfd\x5b", "xyz",
         {{253, 24}, {253, 86}, {253, 91}}},
        {"option 0 and option 255", "\xff\xfd\x00" "a\xff\xfb\xff" "b"s, "ab", {{253, 0}, {251, 255}}},
        {"option byte that looks like a command", "\xff\xfd\xf9z", "z", {{253, 249}}},
        {"subnegotiation", "a\xff\xfa\x18\x01\xff\xf0" "b", "ab", {{250, 24, "\x01"}}},
        {"doubled IAC inside a subnegotiation is data", "a\xff\xfa\x2a\xff\xff\xf0\x01\xff\xf0" "b", "ab",
         {{250, 42, "\xff\xf0\x01"}}},
        {"empty subnegotiation", "\xff\xfa\xff\xf0t", "t", {{250, kNone}}},
        {"subnegotiation data with text-like bytes", "\xff\xfa\x2a\x01;UTF-8;ISO-8859-1\r\n\xff\xf0ok", "ok",
         {{250, 42, "\x01;UTF-8;ISO-8859-1\r\n"}}},
        {"subnegotiation cut short by a command", "\xff\xfa\x18" "abc\xff\xfb\x01text", "text",
         {{250, 24, "abc"}, {251, 1}}},
        {"subnegotiation cut short by a bare IAC", "\xff\xfa\x18" "ab\xff" "x rest", "\xff" "x rest",
         {{250, 24, "ab"}}},
        {"bare IAC before a text byte is kept", "caf\xff text", "caf\xff text", {}},
        {"bare IAC before a control byte is kept", "\xff\r\n", "\xff\r\n", {}},
        {"command as the last bytes", "abc\xff\xf9", "abc", {{249, kNone}}},
        {"TinyMUX prompt", "\x1b[1m>\x1b[0m \xff\xf9", "\x1b[1m>\x1b[0m ", {{249, kNone}}},
    };
    return cases;
}

class TelnetDecoderCase : public testing::TestWithParam<Case>
{
};

TEST_P(TelnetDecoderCase, WholeInOneRead)
{
    const Case& c = GetParam();
    const Decoded out = DecodeInReads(c.input, {});
    EXPECT_EQ(out.text, c.text);
    EXPECT_EQ(out.commands, c.commands);
}

TEST_P(TelnetDecoderCase, AnySplitIntoTwoOrThreeReads)
{
    const Case& c = GetParam();
    const std::size_t n = c.input.size();
    // Both ends are included and j starts at i, so some reads are empty. An input of 3 bytes gives
    // 10 pairs. The assertions are fatal, so a broken case reports its first bad split instead of
    // hundreds.
    for (std::size_t i = 0; i <= n; ++i) {
        for (std::size_t j = i; j <= n; ++j) {
            const Decoded out = DecodeInReads(c.input, {i, j});
            ASSERT_EQ(out.text, c.text) << "reads end at " << i << " and " << j;
            ASSERT_EQ(out.commands, c.commands) << "reads end at " << i << " and " << j;
        }
    }
}

TEST_P(TelnetDecoderCase, OneBytePerRead)
{
    const Case& c = GetParam();
    std::vector<std::size_t> cuts;
    // Cuts stop at size - 1 because the last byte is delivered by the final read of DecodeInReads.
    for (std::size_t i = 1; i < c.input.size(); ++i) cuts.push_back(i);
    const Decoded out = DecodeInReads(c.input, cuts);
    EXPECT_EQ(out.text, c.text);
    EXPECT_EQ(out.commands, c.commands);
}

INSTANTIATE_TEST_SUITE_P(Table, TelnetDecoderCase, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             std::string name;
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // names must be unique, so two cases may not differ in punctuation
                             // alone. "WILL EOR first, text kept" becomes
                             // WILL_EOR_first__text_kept. The cast matters because isalnum is
                             // undefined for negative char values.
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(TelnetDecoder, AppendsToTheCallersBuffers)
{
    TelnetDecoder decoder;
    // Both buffers start filled, so a Feed that cleared or overwrote them would fail here.
    std::string text = "held";
    std::vector<TelnetCommand> commands = {{249, kNone}};
    const std::string input = "\xff\xfd\x18more";
    decoder.Feed(input.data(), input.size(), text, commands);
    EXPECT_EQ(text, "heldmore");
    EXPECT_EQ(commands, (std::vector<TelnetCommand>{{249, kNone}, {253, 24}}));
}

TEST(TelnetDecoder, ResetForgetsACommandInProgress)
{
    TelnetDecoder decoder;
    std::string text;
    std::vector<TelnetCommand> commands;
    // Four bytes: one of text, then a subnegotiation left open after its option. Without the
    // Reset, the "b" would be taken as its data.
    decoder.Feed("a\xff\xfa\x18", 4, text, commands);
    decoder.Reset();
    decoder.Feed("b", 1, text, commands);
    EXPECT_EQ(text, "ab");
    EXPECT_TRUE(commands.empty());
}

TEST(TelnetDecoder, SubnegotiationUpToTheLimitIsRemovedWhole)
{
    // The limit counts decoded bytes: doubling puts almost twice the limit on the wire, yet the
    // data must still arrive as one command.
    const std::string data(TelnetDecoder::kMaxSubnegotiation - 1, '\xff');   // doubled below
    std::string input = "a\xff\xfa\x18";
    for (char c : data) input += std::string(2, c);
    input += "\xff\xf0" "b";
    const Decoded out = DecodeInReads(input, {});
    EXPECT_EQ(out.text, "ab");
    EXPECT_EQ(out.commands, (std::vector<TelnetCommand>{{250, 24, data}}));
}

// However long a subnegotiation is, none of it is text: past the limit it comes in pieces of the
// limit's size, the same wherever the reads cut it, and the text after its end is text again.
TEST(TelnetDecoder, AnOverlongSubnegotiationComesInPiecesAndNoneOfItIsText)
{
    using Piece = TelnetCommand::Piece;
    const std::size_t limit = TelnetDecoder::kMaxSubnegotiation;
    // Builds an expected command for option 24 with its place in the sequence, which the
    // three-argument constructor does not take.
    const auto piece = [](std::string data, Piece kind) {
        TelnetCommand command(250, 24, std::move(data));
        command.piece = kind;
        return command;
    };
    // Data of 2.5 pieces with doubled IACs across the first cut, then a GA that ends it early.
    std::string data = std::string(limit - 1, 'x') + "\xff\xff" + std::string(limit + limit / 2, 'y');
    // Worked with a limit of 8: 7 x, two 255s and 12 y make 21 data bytes, cut into 8, 8 and 5.
    // The first 255 ends the first piece and the second starts the next. The z run is one byte
    // over the limit, so its last piece is a single z, and the GA that ends it is still reported.
    std::string input = "a\xff\xfa\x18";
    for (char c : data) input += c == '\xff' ? "\xff\xff" : std::string(1, c);
    input += "\xff\xf0" "b\xff\xfa\x18" + std::string(limit + 1, 'z') + "\xff\xf9" "c";
    const std::vector<TelnetCommand> commands = {
        piece(std::string(limit - 1, 'x') + "\xff", Piece::First),
        piece("\xff" + std::string(limit - 1, 'y'), Piece::Middle),
        piece(std::string(limit / 2 + 1, 'y'), Piece::Last),
        piece(std::string(limit, 'z'), Piece::First),
        piece("z", Piece::Last),
        {249, kNone},
    };
    EXPECT_EQ(DecodeInReads(input, {}).text, "abc");
    EXPECT_EQ(DecodeInReads(input, {}).commands, commands);
    // Data starts at offset 4. The cuts fall before the option byte, before the first doubled IAC,
    // inside it, between the two pairs, inside the second, and where the z run has just reached
    // the limit.
    for (std::size_t cut : {std::size_t(3), limit + 3, limit + 4, limit + 5, limit + 6, input.size() - 4}) {
        const Decoded out = DecodeInReads(input, {cut});
        EXPECT_EQ(out.text, "abc") << "read ends at " << cut;
        EXPECT_EQ(out.commands, commands) << "read ends at " << cut;
    }
}

TEST(TelnetDecoder, StopsWhereTheCompressedStreamMayStart)
{
    const std::string input = "text\xff\xfa\x56\xff\xf0\x78\x9c compressed";
    TelnetDecoder decoder;
    std::string text;
    std::vector<TelnetCommand> commands;
    // Nine is 4 bytes of text plus the 5 of the subnegotiation. The count tells the caller where
    // the unread bytes begin, as they may be compressed and must not be decoded as telnet.
    EXPECT_EQ(decoder.Feed(input.data(), input.size(), text, commands), 9u);
    EXPECT_EQ(text, "text");
    EXPECT_EQ(commands, (std::vector<TelnetCommand>{{250, 86}}));
    // Any other subnegotiation is passed over.
    const std::string other = "\xff\xfa\x18\x01\xff\xf0rest";
    // The same decoder carries on after its stop, and this time consumes the whole input.
    EXPECT_EQ(decoder.Feed(other.data(), other.size(), text, commands), other.size());
}

TEST(TelnetDecoder, ReportsOnlyTheThreeRequests)
{
    EXPECT_STREQ(TelnetRequestMessage({253, 24}), "DO TERMINAL_TYPE");
    EXPECT_STREQ(TelnetRequestMessage({253, 86}), "DO MCCP2");
    EXPECT_STREQ(TelnetRequestMessage({253, 91}), "DO MXP");
    // Code and option must both match: the three options appear here with other codes, and code
    // 253 with other options.
    for (const TelnetCommand& other : std::vector<TelnetCommand>{
             {251, 24}, {252, 86}, {254, 91}, {250, 24}, {253, 1}, {253, 31}, {249, kNone}}) {
        EXPECT_EQ(TelnetRequestMessage(other), nullptr) << int(other.code) << " " << other.option;
    }
}

// What TinyMUX sent in one session: 24 bytes of requests in front of the welcome screen, and a 255 doubled.
class TinyMuxCapture : public testing::Test
{
protected:
    void SetUp() override
    {
        // Binary mode keeps line ends as they were recorded; translating them would change the
        // size checked below.
        std::ifstream file((testsupport::FixtureDir() + "tinymux-session.bin").utf8_string(),
                           std::ios::binary);
        ASSERT_TRUE(file) << "missing TinyMUX capture";
        capture.assign(std::istreambuf_iterator<char>(file), {});
        ASSERT_EQ(capture.size(), 852u);

        // The 24 bytes are the eight three-byte requests that CheckDecoded expects.
        expectedText = capture.substr(24);
        const std::size_t doubled = expectedText.find("255:\xff\xff");
        ASSERT_NE(doubled, std::string::npos);
        // Skips the four characters "255:" and drops one byte of the pair, as the decoder should.
        expectedText.erase(doubled + 4, 1);
    }

    void CheckDecoded(const Decoded& out)
    {
        EXPECT_EQ(out.text, expectedText);
        const std::vector<TelnetCommand> requests = {{251, 25}, {253, 25}, {253, 3},  {253, 24},
                                                     {253, 31}, {253, 39}, {251, 42}, {253, 42}};
        EXPECT_EQ(out.commands, requests);
        std::vector<std::string> messages;
        // Of the eight requests, just {253, 24} has a message; the others give null and are passed
        // over.
        for (const TelnetCommand& c : out.commands)
            if (const char* m = TelnetRequestMessage(c)) messages.push_back(m);
        EXPECT_EQ(messages, std::vector<std::string>{"DO TERMINAL_TYPE"});
    }

    std::string capture;
    std::string expectedText;
};

TEST_F(TinyMuxCapture, InReadsOf512Bytes)
{
    std::vector<std::size_t> cuts;
    // For 852 bytes this makes one cut, so the reads are 512 and 340 bytes long.
    for (std::size_t at = 512; at < capture.size(); at += 512) cuts.push_back(at);
    const Decoded out = DecodeInReads(capture, cuts);
    CheckDecoded(out);
    EXPECT_EQ(out.text.substr(0, 22), "Welcome to TinyMUX\r\n--");
    // The doubled 255 has become one, while 233, an ordinary high byte, is unchanged.
    EXPECT_NE(out.text.find("255:\xff 233:\xe9\r\n"), std::string::npos);
}

TEST_F(TinyMuxCapture, AnySplitIntoTwoReads)
{
    // Cuts at 0 and at the full size are included, where one of the two reads is empty.
    for (std::size_t cut = 0; cut <= capture.size(); ++cut) CheckDecoded(DecodeInReads(capture, {cut}));
}

TEST_F(TinyMuxCapture, OneBytePerRead)
{
    std::vector<std::size_t> cuts;
    // Each request and the doubled 255 are spread over several reads, so the decoder must carry
    // its state across all of them.
    for (std::size_t at = 1; at < capture.size(); ++at) cuts.push_back(at);
    CheckDecoded(DecodeInReads(capture, cuts));
}

} // namespace
