// The escape-sequence parser on its own: hold-back of unfinished sequences and bounded work; the styled
// text a read is parsed into once.
#include "text/AnsiParser.h"
#include "text/StyledText.h"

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
        AnsiParser::Unfinished open;
        if (!last) open = AnsiParser::UnfinishedEscape(pending.data(), pending.data() + pending.size());
        // What is carried is never more than a sequence may be long, however long the open one is.
        EXPECT_LE(open.carryLength, AnsiParser::MaxSequenceLength);
        parser.Parse(pending.data(), pending.data() + pending.size() - open.length, sink);
        pending.assign(open.carry, open.carryLength);
    }
    return shown;
}

std::wstring Visible(const std::vector<Shown>& shown)
{
    std::wstring s;
    for (const Shown& c : shown) s += c.c;
    return s;
}

// What UnfinishedEscape cuts off a text, and what it carries to the next.
std::pair<size_t, std::wstring> Unfinished(const std::wstring& text)
{
    const AnsiParser::Unfinished open = AnsiParser::UnfinishedEscape(text.data(), text.data() + text.size());
    return {open.length, std::wstring(open.carry, open.carryLength)};
}

TEST(AnsiParserTest, OnlyAnOpenSequenceAtTheEndIsCarriedAndALongOneAsAShortOneOfItsKind)
{
    const std::wstring longest = L"\x1b[" + std::wstring(AnsiParser::MaxSequenceLength - 2, L'1');
    const std::wstring title = L"\x1b]0;" + std::wstring(5000, L't');
    const struct
    {
        std::wstring text;
        size_t length;
        std::wstring carry;   // the end of the text when empty
    } cases[] = {
        {L"", 0, L""},
        {L"abc", 0, L""},
        {L"abc\x1b", 1, L""},
        {L"abc\x1b[", 2, L""},
        {L"abc\x1b[31", 4, L""},
        {L"abc\x1b[1;3", 5, L""},
        {L"abc\x1b[38;2;1", 8, L""},
        {L"abc\x1b[31m", 0, L""},
        {L"abc\x1b[2J", 0, L""},
        {L"abc\x1b(", 2, L""},          // ESC ( waits for its final
        {L"abc\x1b(B", 0, L""},
        {L"abc\x1b[31\r\n", 0, L""},    // a line end cancels the sequence: nothing to wait for
        {L"\x1b[31mX\x1b[0", 3, L""},
        {L"\x1b[31\x1b[3", 3, L""},     // only the last ESC can be open
        {L"\x1b[ 3", 4, L""},           // broken grammar still waits for its final
        {longest, AnsiParser::MaxSequenceLength, L""},
        {longest + L"1", AnsiParser::MaxSequenceLength + 1, L"\x1b[<"},
        {L"a\x1b" + std::wstring(300, L' '), 301, L"\x1b "},
        {title, title.size(), L"\x1b]"},
        {title + L"\x1b", 1, L""},       // the first half of ST, or the start of what cancels the title
        {L"\x1b[" + std::wstring(100000, L'9'), 100002, L"\x1b[<"},
    };
    for (const auto& c : cases) {
        const std::wstring carry = c.carry.empty() ? c.text.substr(c.text.size() - c.length) : c.carry;
        EXPECT_EQ(Unfinished(c.text), std::make_pair(c.length, carry)) << std::string(c.text.begin(), c.text.begin() + std::min<size_t>(c.text.size(), 40));
    }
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

// A sequence longer than any real one is removed whole and has no effect, wherever the text is cut:
// none of it is shown, and the text after it is.
TEST(AnsiParserTest, OverlongSequencesAreRemovedWholeWithoutEffectWhereverTheTextIsCut)
{
    const std::wstring digits(1 << 20, L'7');
    const std::wstring justTooLong(AnsiParser::MaxSequenceLength - 3, L'1');   // with ESC [ and m: one too many
    const struct
    {
        const char* name;
        std::wstring text;
    } cases[] = {
        {"a megabyte of parameters", L"a\x1b[" + digits + L"mX"},
        {"colour one character too long", L"a\x1b[3" + justTooLong + L"mX"},
        {"parameters then intermediates", L"a\x1b[" + std::wstring(400, L';') + L"  " + digits.substr(0, 50) + L"qX"},
        {"escape with endless intermediates", L"a\x1b" + std::wstring(3000, L'(') + L"BX"},
        {"a title that never ends before its BEL", L"a\x1b]0;" + std::wstring(1 << 16, L'u') + L"\x07X"},
        {"a link ended by ST", L"a\x1b]8;;" + std::wstring(9000, L'u') + L"\x1b\\X"},
        {"a DCS cancelled by a line end", L"a\x1bP" + std::wstring(7000, L'd') + L"\nX"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Shown> whole = FeedInPieces(c.text, {});
        const std::wstring expected = c.text.back() == L'X' && c.text[c.text.size() - 2] == L'\n' ? L"a\nX" : L"aX";
        EXPECT_EQ(Visible(whole), expected);
        for (const Shown& shown : whole) EXPECT_EQ(shown.colours, ResetColours());
        const size_t size = c.text.size();
        for (const std::vector<size_t>& cuts : std::vector<std::vector<size_t>>{
                 {1, 2, 3}, {100, 257, 258, 259, 5000}, {size / 2}, {size - 3, size - 2, size - 1}}) {
            std::vector<size_t> inside;
            for (size_t cut : cuts) inside.push_back(std::min(cut, size));
            EXPECT_EQ(FeedInPieces(c.text, inside), whole);
        }
        std::vector<size_t> reads;
        for (size_t at = 512; at < size; at += 512) reads.push_back(at);
        EXPECT_EQ(FeedInPieces(c.text, reads), whole);
    }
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

// Reads parsed one by one into styled texts and put together, as the pane's held reads are, are the
// text parsed whole: the same characters, the same runs (one run for one colour however the reads fell,
// so no consumer sees a colour change that is none) and the same colours at the end.
TEST(StyledTextTest, ReadsParsedApartAndJoinedAreTheTextParsedWhole)
{
    const struct
    {
        const char* name;
        std::wstring text;
    } cases[] = {
        {"a colour over a line end", L"\x1b[31mred\nstill red\x1b[0m plain\r\n"},
        {"a sequence right before a line end", L"one\x1b[44m\r\ntwo\x1b[0m\n"},
        {"the same colour set again", L"\x1b[32ma\x1b[32mb\x1b[1;32m\x1b[22;32mc\x1b[0m"},
        {"a colour left on at the end", L"text\x1b[1;33m"},
        {"bold brightening a colour set before", L"\x1b[34mdim\x1b[1m bright\x1b[22m dim"},
        {"only sequences", L"\x1b[31m\x1b]0;title\x07\x1b[0m"},
        {"control characters stay", L"a\tb\x07c\x1b[35md\x1b[m"},
    };
    auto same = [](const StyledText& a, const StyledText& b) {
        EXPECT_EQ(a.Text(), b.Text());
        EXPECT_EQ(a.EndColours(), b.EndColours());
        ASSERT_EQ(a.Runs().size(), b.Runs().size());
        for (size_t i = 0; i < a.Runs().size(); ++i) {
            EXPECT_EQ(a.Runs()[i].end, b.Runs()[i].end) << i;
            EXPECT_EQ(a.Runs()[i].colours, b.Runs()[i].colours) << i;
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnsiParser whole;
        StyledText expected;
        expected.Parse(whole, c.text.data(), c.text.data() + c.text.size());
        // Cut at every place, the unfinished sequence held back as the receive path does.
        for (size_t cut = 0; cut <= c.text.size(); ++cut) {
            SCOPED_TRACE(cut);
            AnsiParser parser;
            StyledText joined, read;
            std::wstring first = c.text.substr(0, cut);
            const AnsiParser::Unfinished open = AnsiParser::UnfinishedEscape(first.data(), first.data() + first.size());
            const std::wstring second = std::wstring(open.carry, open.carryLength) + c.text.substr(cut);
            first.resize(first.size() - open.length);
            for (const std::wstring& piece : {first, second}) {
                read.Clear(parser.Colours());
                read.Parse(parser, piece.data(), piece.data() + piece.size());
                joined.Append(read);
            }
            same(joined, expected);
        }
    }
}

// A run covers the line ends inside it: a colour the game left on reaches the next line, and its line
// end, in the same colours.
TEST(StyledTextTest, AColourRunsOnOverLineEndsUntilChanged)
{
    AnsiParser parser;
    StyledText text;
    text.Parse(parser, L"\x1b[31mred\nstill red\r\n\x1b[0mplain\x1b[32m");
    EXPECT_EQ(text.Text(), L"red\nstill red\r\nplain");
    ASSERT_EQ(text.Runs().size(), 2u);
    EXPECT_EQ(text.Runs()[0].end, 15u);
    EXPECT_EQ(text.Runs()[0].colours.text, (Rgb{187, 0, 0}));
    EXPECT_EQ(text.Runs()[1].colours, ResetColours());
    EXPECT_EQ(text.EndColours().text, (Rgb{0, 187, 0}));
    // The next read starts in the colours this one left.
    StyledText next(parser.Colours());
    next.Parse(parser, L"more\n");
    ASSERT_EQ(next.Runs().size(), 1u);
    EXPECT_EQ(next.Runs()[0].colours.text, (Rgb{0, 187, 0}));
}

} // namespace
