// The output pane's text store and its wrapping, without a window: text, styles and positions
// against a plain model, line ends, the line cap, wide characters and their cells, and rows for any
// width.
#include "output/WrapLayout.h"
#include "text/CharCells.h"
#include "text/OutputBuffer.h"
#include "text/PageBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// The same text kept naively: one character and its style per position, line ends as '\n'.
struct Model
{
    std::wstring text;
    std::vector<TextStyle> styles;
};

void Append(OutputBuffer& buffer, const std::wstring& text, TextStyle style)
{
    buffer.Append(text.data(), text.size(), style);
}

std::wstring Text(const OutputBuffer& buffer)
{
    return buffer.GetRange(0, buffer.LastPosition()).ToStdWstring();
}

std::wstring LineText(const OutputLine& line)
{
    std::wstring text;
    for (size_t i = 0; i < line.length; ++i) text += line.At(i);
    return text;
}

} // namespace

TEST(OutputBuffer, MatchesAPlainModelThroughRandomAppendsAndTheLineCap)
{
    std::mt19937 random(7);
    for (size_t cap : {size_t(1000000), size_t(50), size_t(1)}) {
        OutputBuffer buffer(cap);
        std::vector<TextStyle> ids;
        for (uint32_t i = 0; i < 6; ++i) ids.push_back(TextStyle(0x100000u * i, 0x10u * i, static_cast<uint8_t>(i)));
        Model model;
        const std::wstring pieces[] = {L"a", L"word ", L"\n", L"\r\n", L"x\u00e9\u00ff", L"\u4e16",
                                       std::wstring(300, L'z'), L"\u2192!", L"tail"};
        for (int step = 0; step < 4000; ++step) {
            const std::wstring& piece = pieces[random() % std::size(pieces)];
            TextStyle style = ids[random() % ids.size()];
            Append(buffer, piece, style);
            for (wchar_t c : piece) {
                if (c == '\r') continue;   // pieces hold CR only before LF
                model.text += c;
                model.styles.push_back(style);
            }
        }
        // The model keeps everything; the buffer the last `cap` lines.
        size_t dropped = 0, lines = 1;
        for (wchar_t c : model.text) lines += c == '\n';
        for (size_t toDrop = lines > cap ? lines - cap : 0; toDrop > 0; --toDrop) dropped = model.text.find('\n', dropped) + 1;
        std::wstring kept = model.text.substr(dropped);

        ASSERT_EQ(buffer.LineCount(), std::min(lines, cap)) << "cap " << cap;
        ASSERT_EQ(buffer.LastPosition(), kept.size()) << "cap " << cap;
        ASSERT_EQ(Text(buffer), kept) << "cap " << cap;
        for (int probe = 0; probe < 300 && !kept.empty(); ++probe) {
            uint64_t a = random() % kept.size(), b = random() % (kept.size() + 1);
            if (a > b) std::swap(a, b);
            ASSERT_EQ(buffer.GetRange(a, b).ToStdWstring(), kept.substr(a, b - a));
            TextStyle style;
            ASSERT_TRUE(buffer.StyleAt(a, style));
            EXPECT_EQ(style, model.styles[dropped + a]) << "at " << a << ", cap " << cap;
            size_t line = buffer.LineOfPosition(a);
            ASSERT_LE(buffer.LineStart(line), a);
            ASSERT_LE(a, buffer.LineStart(line) + buffer.Line(line).length);
        }
        size_t start = 0;
        for (size_t line = 0; line < buffer.LineCount(); ++line) {
            size_t end = kept.find('\n', start);
            if (end == std::wstring::npos) end = kept.size();
            ASSERT_EQ(buffer.LineStart(line), start);
            ASSERT_EQ(LineText(buffer.Line(line)), kept.substr(start, end - start));
            start = end + 1;
        }
    }
}

// Past its byte cap the buffer keeps the newest whole lines, whatever their kind (long, wide, a
// colour on every character), through lines removed again and restyled; once no ended line is left,
// nothing is counted as held.
TEST(OutputBuffer, KeepsTheNewestLinesWithinItsByteCap)
{
    std::mt19937 random(11);
    const size_t cap = 16 * 1024;
    OutputBuffer buffer(1000000, cap);
    std::wstring model;
    std::wstring colourful;
    for (int i = 0; i < 40; ++i) colourful += L'#';
    const std::wstring pieces[] = {L"word ", L"\r\n", L"\n", std::wstring(3000, L'z'), L"\u4e16\u2192", L"x\u00e9"};
    for (int step = 0; step < 20000; ++step) {
        const unsigned kind = random() % 9;
        if (kind < 6) {
            Append(buffer, pieces[kind], TextStyle(random() % 4));
            for (wchar_t c : pieces[kind])
                if (c != '\r') model += c;
        } else if (kind == 6) {
            for (wchar_t c : colourful) buffer.Append(&c, 1, TextStyle(random() & 0xFFFFFF));
            model += colourful;
        } else if (kind == 7 && buffer.RemoveLastLine()) {
            model.pop_back();   // the line end, then the line
            model.erase(model.rfind('\n') == std::wstring::npos ? 0 : model.rfind('\n') + 1);
        } else if (kind == 8 && buffer.LineCount() > 1) {
            const size_t line = random() % buffer.LineCount();
            buffer.Restyle(line, 1, 3, [](TextStyle s) { return TextStyle(s.text ^ 0x123456); });
        }
        // Restyling may add a few runs to lines held, counted from then on, dropped at the next line end.
        ASSERT_LE(buffer.HeldBytes(), cap + 1024);
        const std::wstring kept = Text(buffer);
        ASSERT_GE(model.size(), kept.size());
        ASSERT_EQ(model.compare(model.size() - kept.size(), kept.size(), kept), 0) << "step " << step;
        ASSERT_TRUE(kept.size() == model.size() || model[model.size() - kept.size() - 1] == '\n');
    }
    // Beside what is held: the chunk of memory being filled, and the block of lines open.
    EXPECT_LE(buffer.MemoryUsed(), cap + 2 * PageBlock::kHugePage);
    buffer.SetMaxLines(1);
    EXPECT_EQ(buffer.HeldBytes(), 0u);
}

TEST(OutputBuffer, EndlessLinesAreBoundedByBytes)
{
    const size_t cap = 4u << 20;
    OutputBuffer buffer(OutputBuffer::kDefaultMaxLines, cap);
    std::wstring chunk(64 * 1024, L'x');
    for (int i = 0; i < 40 * 16; ++i) Append(buffer, chunk, TextStyle(i % 2));   // 40 lines of a million
    EXPECT_LE(buffer.LineCount(), 5u);
    EXPECT_LE(buffer.HeldBytes(), cap);
    EXPECT_LE(buffer.MemoryUsed(), cap + 3 * OutputBuffer::kMaxLineLength + (1u << 20));
    EXPECT_EQ(buffer.Line(buffer.LineCount() - 2).length, OutputBuffer::kMaxLineLength);
}

// What the byte cap bounds is the memory really held, whatever the lines' length: a line of half a
// chunk or more must not leave the rest of its chunk unused beside it, uncounted.
TEST(OutputBuffer, MemoryHeldStaysWithinTheByteCapForLongLines)
{
    const size_t cap = 24u << 20;
    const size_t lengths[] = {OutputBuffer::kMaxLineLength, 1100000, 700000, 530000, 400000, 100000};
    for (const size_t length : lengths) {
        SCOPED_TRACE(length);
        OutputBuffer buffer(OutputBuffer::kDefaultMaxLines, cap);
        const std::wstring line = std::wstring(length, L'\0') + L'\n';
        size_t most = 0;
        for (size_t written = 0; written < 4 * cap; written += length) {
            Append(buffer, line, TextStyle());
            most = std::max(most, buffer.MemoryUsed());
        }
        EXPECT_LE(buffer.HeldBytes(), cap);
        // Beside the cap: the line being written, and the chunk being filled.
        EXPECT_LE(most, cap + 2 * OutputBuffer::kMaxLineLength + PageBlock::kHugePage);
        // And the cap is not met by dropping more than it asks.
        EXPECT_GE(buffer.LastPosition(), cap * 3 / 4);
    }
}

TEST(OutputBuffer, LineEndsOfEveryKindAcrossAppends)
{
    struct Case { std::vector<std::wstring> appends; std::wstring text; };
    const std::vector<Case> cases = {
        {{L"a\nb"}, L"a\nb"},          {{L"a\r\nb"}, L"a\nb"},       {{L"a\rb"}, L"a\nb"},
        {{L"a\r", L"\nb"}, L"a\nb"},   {{L"a\r", L"", L"\nb"}, L"a\nb"}, {{L"a\r", L"\r\nb"}, L"a\n\nb"},
        {{L"\n\r"}, L"\n\n"},          {{L"a\r", L"b"}, L"a\nb"},
    };
    for (const Case& c : cases) {
        OutputBuffer buffer;
        for (const std::wstring& part : c.appends) Append(buffer, part, 0);
        EXPECT_EQ(Text(buffer), c.text) << c.appends[0];
    }
    // An explicit line end after a CR is a line end of its own.
    OutputBuffer buffer;
    Append(buffer, L"a\r", 0);
    buffer.EndLine(0);
    Append(buffer, L"\nb", 0);
    EXPECT_EQ(Text(buffer), L"a\n\n\nb");
    // So is an LF after a part of a line that came between.
    OutputBuffer parts;
    Append(parts, L"a\r", 0);
    const std::wstring wide = L"b\u4e16";
    parts.AppendLinePart(wide.data(), wide.size(), 0);
    Append(parts, L"\nc", 0);
    EXPECT_EQ(Text(parts), L"a\nb\u4e16\nc");
}

TEST(OutputBuffer, LineEndKeepsTheStyleItWasWrittenIn)
{
    OutputBuffer buffer;
    const TextStyle red(0xBB0000, 0, TextStyle::Bold, 1), green(0x00BB00, 0, TextStyle::Underline);
    Append(buffer, L"ab", red);
    Append(buffer, L"\n", green);
    Append(buffer, L"c", red);
    TextStyle style;
    ASSERT_TRUE(buffer.StyleAt(1, style));
    EXPECT_EQ(style, red);
    ASSERT_TRUE(buffer.StyleAt(2, style));
    EXPECT_EQ(style, green);
    ASSERT_TRUE(buffer.StyleAt(3, style));
    EXPECT_EQ(style, red);
    EXPECT_FALSE(buffer.StyleAt(4, style));
}

TEST(OutputBuffer, DroppingAndClearingKeepPositionsOfWhatIsHeld)
{
    OutputBuffer buffer(3);
    for (int i = 0; i < 10; ++i) Append(buffer, L"line" + std::to_wstring(i) + L"\n", 0);
    EXPECT_EQ(Text(buffer), L"line8\nline9\n");
    EXPECT_EQ(buffer.FirstLineNumber(), 8u);
    EXPECT_EQ(buffer.LineStart(1), 6u);
    buffer.SetMaxLines(1);
    EXPECT_EQ(Text(buffer), L"");
    EXPECT_EQ(buffer.LineCount(), 1u);
    buffer.SetMaxLines(100);
    Append(buffer, L"x\ny", 0);
    buffer.Clear();
    EXPECT_EQ(buffer.LastPosition(), 0u);
    EXPECT_EQ(buffer.LineCount(), 1u);
    Append(buffer, L"after", 0);
    EXPECT_EQ(Text(buffer), L"after");
}

TEST(OutputBuffer, AnEndlessLineIsEndedAtTheLimit)
{
    OutputBuffer buffer;
    std::wstring chunk(1 << 20, L'x');
    for (size_t written = 0; written <= OutputBuffer::kMaxLineLength; written += chunk.size()) Append(buffer, chunk, 0);
    EXPECT_EQ(buffer.LineCount(), 2u);
    EXPECT_EQ(buffer.Line(0).length, OutputBuffer::kMaxLineLength);
    EXPECT_EQ(buffer.Line(1).length, chunk.size());
}

TEST(OutputBuffer, LatinTextTakesAboutOneByteACharacter)
{
    OutputBuffer buffer;
    std::wstring line = L"The orc hits you hard. You parry the orc's attack, and swing back!\r\n";
    for (int i = 0; i < 20000; ++i) {
        Append(buffer, line.substr(0, 30), TextStyle(i % 3));
        Append(buffer, line.substr(30), TextStyle(i % 5));
    }
    EXPECT_LT(buffer.MemoryUsed(), buffer.LastPosition() * 2);
}

TEST(OutputBuffer, AColourOnEveryCharacterCostsOnlyWhileItsTextIsHeld)
{
    // A server that gives each character a 24-bit colour of its own: the memory for those styles
    // goes with the lines that are dropped.
    OutputBuffer buffer(100);
    uint32_t colour = 0;
    size_t most = 0;
    for (int line = 0; line < 20000; ++line) {
        for (int i = 0; i < 40; ++i, ++colour) buffer.Append(L"#", 1, TextStyle(colour & 0xFFFFFF, ~colour & 0xFFFFFF));
        buffer.EndLine(TextStyle());
        if (line >= 1000) most = std::max(most, buffer.MemoryUsed());
    }
    // 800,000 styles were written; what is held is the last blocks of lines (freed a block at a time).
    EXPECT_LT(most, 4u * 1024 * 1024);
}

// Rows of a line with every character one unit wide.
std::vector<std::wstring> Rows(const std::wstring& text, int width)
{
    OutputBuffer buffer;
    Append(buffer, text, 0);
    CharWidths widths;
    WrapLayout layout(widths);
    layout.SetWrapWidth(width);
    layout.Sync(buffer);
    const std::vector<uint32_t> starts = layout.RowStarts(0, buffer.Line(0));
    EXPECT_EQ(layout.RowsOfLine(0), starts.size()) << "rows counted and rows broken differ";
    std::vector<std::wstring> rows;
    for (size_t i = 0; i < starts.size(); ++i)
        rows.push_back(text.substr(starts[i], (i + 1 < starts.size() ? starts[i + 1] : text.size()) - starts[i]));
    return rows;
}

TEST(WrapLayout, BreaksAfterSpacesAndInsideWordsLongerThanARow)
{
    using R = std::vector<std::wstring>;
    EXPECT_EQ(Rows(L"hello world", 20), R({L"hello world"}));
    EXPECT_EQ(Rows(L"hello world", 8), R({L"hello ", L"world"}));
    EXPECT_EQ(Rows(L"hello world", 5), R({L"hello ", L"world"}));   // the space hangs past the edge
    EXPECT_EQ(Rows(L"abcdefghij", 4), R({L"abcd", L"efgh", L"ij"}));
    EXPECT_EQ(Rows(L"a bcdefghij", 4), R({L"a ", L"bcde", L"fghi", L"j"}));
    EXPECT_EQ(Rows(L"one   two", 4), R({L"one   ", L"two"}));
    EXPECT_EQ(Rows(L"", 4), R({L""}));
    EXPECT_EQ(Rows(L"x", 1), R({L"x"}));
}

TEST(WrapLayout, GrowingLinesAndNewWidthsGiveTheRowsOfAFreshLayout)
{
    std::mt19937 random(11);
    OutputBuffer buffer(700);
    CharWidths widths;
    WrapLayout layout(widths);
    layout.SetWrapWidth(13);
    const std::wstring pieces[] = {L"a", L"word ", L"\n", L"longerword", L"  ", L"\r\n"};
    for (int step = 0; step < 3000; ++step) {
        const std::wstring& piece = pieces[random() % std::size(pieces)];
        Append(buffer, piece, 0);
        if (step % 7 == 0) layout.Sync(buffer);   // the last line grows between syncs
        if (step % 500 == 0) layout.SetWrapWidth(5 + step % 17);
    }
    layout.Sync(buffer);

    WrapLayout fresh(widths);
    fresh.SetWrapWidth(layout.WrapWidth());
    fresh.Sync(buffer);
    ASSERT_EQ(layout.TotalRows(), fresh.TotalRows());
    uint64_t row = 0;
    for (size_t line = 0; line < buffer.LineCount(); ++line) {
        ASSERT_EQ(layout.RowsOfLine(line), fresh.RowsOfLine(line)) << "line " << line;
        ASSERT_EQ(layout.FirstRowOfLine(line), row);
        for (size_t r = 0; r < layout.RowsOfLine(line); ++r, ++row) {
            RowRef at = layout.RowToLine(row);
            ASSERT_EQ(at.line, line);
            ASSERT_EQ(at.row, r);
        }
    }
    EXPECT_EQ(row, layout.TotalRows());
}

// Where the rows of a line start, wrapped from its first character.
std::vector<uint32_t> FreshRowStarts(const OutputLine& line, int width)
{
    std::vector<uint32_t> starts(1, 0);
    RowBreaker breaker(width);
    for (size_t i = 0; i < line.length; ++i) {
        const int started = breaker.Feed(line.At(i), 1);
        if (started == 2) starts.push_back(breaker.firstNewRow);
        if (started) starts.push_back(breaker.rowStart);
    }
    return starts;
}

TEST(WrapLayout, RowsOfLongLinesKeptForRepaintsFollowGrowthNewWidthsAndRemovedLines)
{
    std::mt19937 random(5);
    OutputBuffer buffer;
    CharWidths widths;
    WrapLayout layout(widths);
    layout.SetWrapWidth(37);
    const std::wstring pieces[] = {L"word ", L"longerwordthanmost", L"  ", L"x"};
    for (int step = 0; step < 6000; ++step) {
        // Long lines, more of them than are kept, and a last line that keeps growing.
        const int action = static_cast<int>(random() % 100);
        if (action == 0) {
            buffer.EndLine(TextStyle());
        } else if (action == 1 && buffer.LineCount() > 2) {
            buffer.EndLine(TextStyle());
            layout.Sync(buffer);
            const size_t lines = buffer.LineCount();
            ASSERT_TRUE(buffer.RemoveLastLine());
            layout.ForgetFrom(lines - 2);
        } else if (action == 2) {
            layout.SetWrapWidth(20 + static_cast<int>(random() % 40));
        } else {
            for (int i = 0; i < 40; ++i) Append(buffer, pieces[random() % std::size(pieces)], 0);
        }
        layout.Sync(buffer);
        for (size_t line : {buffer.LineCount() - 1, static_cast<size_t>(random() % buffer.LineCount())}) {
            const OutputLine text = buffer.Line(line);
            ASSERT_EQ(layout.RowStarts(line, text), FreshRowStarts(text, layout.WrapWidth())) << "step " << step;
            ASSERT_EQ(layout.RowsOfLine(line), FreshRowStarts(text, layout.WrapWidth()).size());
        }
    }
}

TEST(WrapLayout, WideCharactersAreMeasuredOnce)
{
    int measured = 0;
    CharWidths widths;
    widths.SetWideMeasure([&](wchar_t) {
        ++measured;
        return 2;
    });
    EXPECT_EQ(widths.Width(L'\u4e16'), 2);
    EXPECT_EQ(widths.Width(L'\u4e16'), 2);
    EXPECT_EQ(widths.Width(L'a'), 1);
    EXPECT_EQ(measured, 1);
    EXPECT_TRUE(widths.Uniform());
    widths.SetNarrow('i', 3);
    EXPECT_FALSE(widths.Uniform());
}

TEST(CharCells, WideCharactersTakeTwoCellsAndCombiningMarksNone)
{
    const struct { uint32_t c; int cells; } cases[] = {
        {'a', 1},     {0xE9, 1},    {0x0416, 1},  {0x2500, 1},  {0x2588, 1},  {0x2192, 1},   // Latin, Cyrillic, box, arrow
        {0x4E16, 2},  {0xAC00, 2},  {0x3042, 2},  {0xFF21, 2},  {0x3000, 2},  {0x1F600, 2},  // CJK, Hangul, kana, emoji
        {0x20000, 2}, {0x2614, 2},  {0x0301, 0},  {0x200D, 0},  {0xFE0F, 0},  {0x303F, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(CharCells(c.c), c.cells) << std::hex << c.c;
}

TEST(OutputBuffer, KeepsAtMostEightMarksOnACharacterWhereverTheAppendsCut)
{
    const std::wstring acute = L"\u0301", marks8(8, L'\u0301'), marks20(20, L'\u0301');
    const struct
    {
        std::vector<std::wstring> appends;
        std::wstring held;
    } cases[] = {
        {{L"e" + marks20 + L"x"}, L"e" + marks8 + L"x"},
        {{L"e" + marks8, acute, acute, L"y"}, L"e" + marks8 + L"y"},                    // cut between appends
        {{L"\u4e16" + marks20, L"\u00e9" + marks20}, L"\u4e16" + marks8 + L"\u00e9" + marks8},  // each character its own
        {{marks20 + L"a"}, marks8 + L"a"},                                              // marks that start a line
        {{L"a" + marks20 + L"\n" + marks20}, L"a" + marks8 + L"\n" + marks8},           // a line end starts afresh
        {{L"a\u0301\u0308\u0323 \U0001F469\u200D\U0001F467\uFE0F"}, L"a\u0301\u0308\u0323 \U0001F469\u200D\U0001F467\uFE0F"},
    };
    for (const auto& c : cases) {
        OutputBuffer buffer;
        for (const std::wstring& append : c.appends) Append(buffer, append, TextStyle());
        EXPECT_EQ(Text(buffer), c.held);
        EXPECT_EQ(buffer.LastPosition(), c.held.size());
    }

    // A hostile game's letter under ten million marks holds as much as one under eight.
    OutputBuffer buffer;
    Append(buffer, L"a", TextStyle());
    const std::wstring flood(1 << 16, L'\u0301');
    for (int i = 0; i < 160; ++i) Append(buffer, flood, TextStyle());
    Append(buffer, L"b\n", TextStyle());
    EXPECT_EQ(LineText(buffer.Line(0)), L"a" + marks8 + L"b");
    EXPECT_LT(buffer.MemoryUsed(), size_t(1) << 20);
}

TEST(CharWidths, AFixedWidthFontGivesCellsAProportionalOneWhatItMeasures)
{
    CharWidths widths;
    for (int c = 0; c < 256; ++c) widths.SetNarrow(static_cast<unsigned char>(c), 7);
    // The font draws box drawing 8 wide (a fallback font), CJK 13, a combining mark 0: cells still.
    widths.SetWideMeasure([](wchar_t c) { return c == 0x2500 ? 8 : c == 0x0301 ? 0 : c >= 0x4E00 ? 13 : 7; }, 7);
    const struct { wchar_t c; int width; } cells[] = {{L'a', 7}, {0x2500, 7}, {0x4E16, 14}, {0x0416, 7}, {0x0301, 0}};
    for (const auto& c : cells) EXPECT_EQ(widths.Width(c.c), c.width) << std::hex << c.c;
    widths.SetWideMeasure([](wchar_t) { return 9; }, 0);
    EXPECT_EQ(widths.Width(0x4E16), 9);
}
