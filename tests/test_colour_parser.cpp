// The escape-sequence parser on its own: hold-back of unfinished sequences and bounded work.
#include "text/AnsiParser.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// One visible character with its colours, so that runs cut differently still compare equal.
struct Shown
{
    wchar_t c;
    TextColours colours;
    bool operator==(const Shown& o) const { return c == o.c && colours == o.colours; }
};

// Feeds text in pieces cut at the given points, holding back unfinished sequences as the receive
// path does, and returns what is shown.
std::vector<Shown> FeedInPieces(const std::wstring& text, const std::vector<size_t>& cuts)
{
    std::vector<Shown> shown;
    AnsiParser parser;
    auto sink = [&shown](const wxChar* run, size_t length, const TextColours& colours) {
        for (size_t i = 0; i < length; ++i) shown.push_back({run[i], colours});
    };
    std::wstring pending;
    size_t from = 0;
    std::vector<size_t> ends = cuts;
    ends.push_back(text.size());
    for (size_t to : ends) {
        pending.append(text, from, to - from);
        from = to;
        const bool last = to == text.size();
        const size_t held = last ? 0 : AnsiParser::IncompleteEscapeLength(pending.data(), pending.data() + pending.size());
        parser.Parse(pending.data(), pending.data() + pending.size() - held, sink);
        pending.erase(0, pending.size() - held);
    }
    return shown;
}

std::wstring Visible(const std::vector<Shown>& shown)
{
    std::wstring s;
    for (const Shown& c : shown) s += c.c;
    return s;
}

size_t Incomplete(const std::wstring& text)
{
    return AnsiParser::IncompleteEscapeLength(text.data(), text.data() + text.size());
}

TEST(AnsiParserTest, IncompleteEscapeLengthCountsOnlyAnOpenSequenceAtTheEnd)
{
    const std::wstring longOpen = L"\x1b[" + std::wstring(AnsiParser::MaxSequenceLength - 3, L'1');
    const struct
    {
        std::wstring text;
        size_t expected;
    } cases[] = {
        {L"", 0},
        {L"abc", 0},
        {L"abc\x1b", 1},
        {L"abc\x1b[", 2},
        {L"abc\x1b[31", 4},
        {L"abc\x1b[1;3", 5},
        {L"abc\x1b[38;2;1", 8},
        {L"abc\x1b[31m", 0},
        {L"abc\x1b[2J", 0},
        {L"abc\x1b(", 2},          // ESC ( waits for its final
        {L"abc\x1b(B", 0},
        {L"abc\x1b[31\r\n", 0},    // a line end cancels the sequence: nothing to wait for
        {L"\x1b[31mX\x1b[0", 3},
        {L"\x1b[31\x1b[3", 3},     // only the last ESC can be open
        {L"\x1b[ 3", 4},           // broken grammar still waits for its final
        {longOpen, AnsiParser::MaxSequenceLength - 1},
        {longOpen + L"1", 0},      // as long as a sequence may be: given up, never held
    };
    for (const auto& c : cases) EXPECT_EQ(Incomplete(c.text), c.expected) << std::string(c.text.begin(), c.text.end());
}

TEST(AnsiParserTest, SplittingTheTextNeverChangesWhatIsShown)
{
    const std::wstring text = L"\x1b[1;33mgold\x1b[0m \x1b[38;5;196mred\x1b[48;2;1;2;3m on\r\n"
                              L"\x1b[2Jclear\x1b(Bx\x1b[?25l\x1b[31\nbroken\x1b[ 31mY\x1b[38:2::9:8:7mZ"
                              L"\x1b]8;;http://x/\x1b\\L\x1b]0;title\x07\x1bPdcs\x1b\\M\x1b]0;t\x1b[4mN\x1b";
    const std::vector<Shown> whole = FeedInPieces(text, {});
    EXPECT_EQ(Visible(whole), L"gold red on\r\nclearx\nbrokenYZLMN");
    for (size_t cut = 0; cut <= text.size(); ++cut) EXPECT_EQ(FeedInPieces(text, {cut}), whole) << "cut at " << cut;

    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::vector<size_t> cuts;
        for (size_t at = 0; at < text.size(); at += 1 + random() % 6) cuts.push_back(at);
        EXPECT_EQ(FeedInPieces(text, cuts), whole) << "round " << round;
    }
}

TEST(AnsiParserTest, OverlongSequencesAreGivenUpAfterTheLimitWithoutLosingLaterText)
{
    // A megabyte of parameters: the first MaxSequenceLength characters are dropped, the rest is text.
    const std::wstring digits(1 << 20, L'7');
    const std::wstring text = L"\x1b[" + digits + L"mX";
    const std::vector<Shown> shown = FeedInPieces(text, {100, 5000, 700000});
    EXPECT_EQ(shown.size(), text.size() - AnsiParser::MaxSequenceLength);
    EXPECT_EQ(Visible(shown).substr(shown.size() - 2), L"mX");
    EXPECT_EQ(FeedInPieces(text, {}), shown);
}

TEST(AnsiParserTest, OverlongControlStringIsGivenUpAfterItsLimit)
{
    // An OSC that never ends: MaxStringLength characters are dropped, the rest is text again.
    const std::wstring text = L"\x1b]8;;" + std::wstring(1 << 16, L'u') + L"X";
    const std::vector<Shown> shown = FeedInPieces(text, {3, 1000, 2047, 2048, 2049, 40000});
    EXPECT_EQ(shown.size(), text.size() - AnsiParser::MaxStringLength);
    EXPECT_EQ(FeedInPieces(text, {}), shown);
    EXPECT_LT(AnsiParser::IncompleteEscapeLength(text.data(), text.data() + text.size()), AnsiParser::MaxStringLength);
}

TEST(AnsiParserTest, ThousandsOfSequencesInARowLeaveTheTextAfterThem)
{
    std::wstring text;
    for (int i = 0; i < 20000; ++i) text += L"\x1b[3" + std::to_wstring(i % 8) + L"m";
    text += L"end";
    const std::vector<Shown> shown = FeedInPieces(text, {1, 10001, 10002, 50000});
    ASSERT_EQ(Visible(shown), L"end");
    EXPECT_EQ(shown[0].colours.text, (Rgb{255, 255, 255}));   // 19999 % 8 == 7: white
}

} // namespace
