// Characters, words and lines found by position in the pane's text, as a screen reader asks for them
// and as the caret's word keys move: the pieces at, before and after a position, at the edges of
// lines and of the text, and with the oldest lines dropped.
#include "text/OutputBuffer.h"
#include "text/TextUnits.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void Append(OutputBuffer& buffer, const std::wstring& text)
{
    buffer.Append(text.data(), text.size(), TextStyle());
}

std::wstring Text(const OutputBuffer& buffer, TextSpan span)
{
    return buffer.GetRange(span.from, span.to).ToStdWstring();
}

struct Case
{
    TextUnit unit;
    uint64_t position;
    const wchar_t* at;
    const wchar_t* before;
    const wchar_t* after;
};

} // namespace

TEST(TextUnits, PiecesAtBeforeAndAfterAPosition)
{
    OutputBuffer buffer;
    // Positions: "You see: a well-known sign." 0-26, line end 27; "" 28; "\u4e16\u754c e\u0301t\u00e9!" 29-36, line end 37;
    // the open last line "> " 38-39.
    Append(buffer, L"You see: a well-known sign.\n\n\u4e16\u754c e\u0301t\u00e9!\n> ");
    ASSERT_EQ(buffer.LastPosition(), 40u);
    const Case cases[] = {
        {TextUnit::Character, 0, L"Y", L"", L"o"},
        {TextUnit::Character, 30, L"\u754c", L"\u4e16", L" "},
        {TextUnit::Character, 40, L"", L" ", L""},
        {TextUnit::WordStart, 0, L"You ", L"", L"see: "},
        {TextUnit::WordStart, 5, L"see: ", L"You ", L"a "},
        {TextUnit::WordStart, 7, L"see: ", L"You ", L"a "},   // in the spaces after a word
        {TextUnit::WordStart, 13, L"well-known ", L"a ", L"sign.\n\n"},
        {TextUnit::WordStart, 27, L"sign.\n\n", L"well-known ", L"\u4e16\u754c "},   // words never hold a line end
        {TextUnit::WordStart, 33, L"e\u0301t\u00e9!\n> ", L"\u4e16\u754c ", L""},   // a combining mark splits no word
        {TextUnit::WordEnd, 2, L"You", L"", L" see"},
        {TextUnit::WordEnd, 3, L" see", L"You", L": a"},
        {TextUnit::LineStart, 5, L"You see: a well-known sign.\n", L"", L"\n"},
        {TextUnit::LineStart, 27, L"You see: a well-known sign.\n", L"", L"\n"},   // on the line end
        {TextUnit::LineStart, 28, L"\n", L"You see: a well-known sign.\n", L"\u4e16\u754c e\u0301t\u00e9!\n"},
        {TextUnit::LineStart, 39, L"> ", L"\u4e16\u754c e\u0301t\u00e9!\n", L""},
        {TextUnit::LineStart, 40, L"> ", L"\u4e16\u754c e\u0301t\u00e9!\n", L""},   // the end of the text
        {TextUnit::LineEnd, 5, L"You see: a well-known sign.", L"", L"\n"},
        {TextUnit::LineEnd, 27, L"You see: a well-known sign.", L"", L"\n"},   // the caret at a line's end is on it
        {TextUnit::LineEnd, 30, L"\n\u4e16\u754c e\u0301t\u00e9!", L"\n", L"\n> "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << int(c.unit) << " at " << c.position);
        EXPECT_EQ(Text(buffer, UnitAt(buffer, c.position, c.unit)), c.at);
        EXPECT_EQ(Text(buffer, UnitBefore(buffer, c.position, c.unit)), c.before);
        EXPECT_EQ(Text(buffer, UnitAfter(buffer, c.position, c.unit)), c.after);
    }
}

TEST(TextUnits, WordKeysStopAtWordStartsAcrossLines)
{
    OutputBuffer buffer;
    Append(buffer, L"north  gate\n-- \n  east");
    const uint64_t north = 0, gate = 7, dashes = 12, east = 18, end = buffer.LastPosition();
    const uint64_t stops[] = {north, gate, dashes, east, end};
    uint64_t at = 0;
    for (size_t i = 1; i < std::size(stops); ++i) EXPECT_EQ(at = NextWordStart(buffer, at), stops[i]);
    for (size_t i = std::size(stops) - 1; i-- > 0;) EXPECT_EQ(at = PreviousWordStart(buffer, at), stops[i]);
    EXPECT_EQ(PreviousWordStart(buffer, 0), 0u);
    EXPECT_EQ(NextWordStart(buffer, end), end);
    EXPECT_EQ(PreviousWordStart(buffer, 9), gate);   // inside a word: its start
}

TEST(TextUnits, PositionsAreThoseOfTheTextStillHeld)
{
    OutputBuffer buffer(2);
    Append(buffer, L"first line\nsecond line\nthird line\n");
    // The first two lines are gone; the text now starts with "third line".
    ASSERT_EQ(buffer.GetRange(0, 5), "third");
    EXPECT_EQ(Text(buffer, UnitAt(buffer, 0, TextUnit::LineStart)), L"third line\n");
    EXPECT_EQ(Text(buffer, UnitAt(buffer, 7, TextUnit::WordStart)), L"line\n");
    EXPECT_EQ(Text(buffer, UnitBefore(buffer, 3, TextUnit::LineStart)), L"");
    EXPECT_EQ(Text(buffer, UnitAt(buffer, 0, TextUnit::LineEnd)), L"third line");
}

TEST(TextUnits, EmptyText)
{
    OutputBuffer buffer;
    for (TextUnit unit : {TextUnit::Character, TextUnit::WordStart, TextUnit::WordEnd, TextUnit::LineStart,
                          TextUnit::LineEnd}) {
        EXPECT_EQ(Text(buffer, UnitAt(buffer, 0, unit)), L"");
        EXPECT_EQ(Text(buffer, UnitBefore(buffer, 5, unit)), L"");
        EXPECT_EQ(Text(buffer, UnitAfter(buffer, 0, unit)), L"");
    }
    EXPECT_EQ(NextWordStart(buffer, 0), 0u);
}
