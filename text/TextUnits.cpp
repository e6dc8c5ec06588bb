#include "text/TextUnits.h"

#include "text/CharCells.h"

#include <algorithm>

// The same in every locale: letters and digits of any script are what is not space, punctuation or
// symbol, and a combining mark belongs to the letter it sits on. A run of ideographs, written without
// spaces, is one word here: finding the words within would take a dictionary.
bool IsWordCharacter(wchar_t c)
{
    const uint32_t u = static_cast<uint32_t>(c);
    if (u < 0x80)
        return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' ||
               u == '\'' || u == '-';
    if (u < 0xC0) return u == 0xAA || u == 0xB5 || u == 0xBA;   // controls and Latin-1 signs, but for letters
    if (u == 0xD7 || u == 0xF7) return false;                    // times and divide
    if (TakesNoCells(u)) return true;
    if (u >= 0x2000 && u <= 0x2BFF) return false;   // punctuation, arrows, maths, box drawing, shapes
    if (u >= 0x3000 && u <= 0x303F) return false;   // CJK punctuation and the ideographic space
    if (u >= 0xFF00 && u <= 0xFF65)                  // full-width forms: their letters and digits only
        return (u >= 0xFF10 && u <= 0xFF19) || (u >= 0xFF21 && u <= 0xFF3A) || (u >= 0xFF41 && u <= 0xFF5A);
    return true;
}

namespace {

// Offsets within a line; offset == line.length is its line end.
bool IsWordStart(const OutputLine& line, size_t i)
{
    return i < line.length && IsWordCharacter(line.At(i)) && (i == 0 || !IsWordCharacter(line.At(i - 1)));
}

bool IsWordEnd(const OutputLine& line, size_t i)
{
    return i > 0 && i <= line.length && IsWordCharacter(line.At(i - 1)) &&
           (i == line.length || !IsWordCharacter(line.At(i)));
}

using Boundary = bool (*)(const OutputLine&, size_t);

// The last boundary at or before position, if any.
bool FindAtOrBefore(const OutputBuffer& buffer, uint64_t position, Boundary boundary, uint64_t& found)
{
    size_t lineNo = buffer.LineOfPosition(position);
    size_t i = static_cast<size_t>(position - buffer.LineStart(lineNo));
    for (;;) {
        const OutputLine line = buffer.Line(lineNo);
        for (i = std::min(i, line.length) + 1; i-- > 0;) {
            if (boundary(line, i)) {
                found = buffer.LineStart(lineNo) + i;
                return true;
            }
        }
        if (lineNo == 0) return false;
        --lineNo;
        i = SIZE_MAX;
    }
}

// The first boundary after position, if any.
bool FindAfter(const OutputBuffer& buffer, uint64_t position, Boundary boundary, uint64_t& found)
{
    size_t lineNo = buffer.LineOfPosition(position);
    size_t i = static_cast<size_t>(position - buffer.LineStart(lineNo)) + 1;
    for (; lineNo < buffer.LineCount(); ++lineNo, i = 0) {
        const OutputLine line = buffer.Line(lineNo);
        for (; i <= line.length; ++i) {
            if (boundary(line, i)) {
                found = buffer.LineStart(lineNo) + i;
                return true;
            }
        }
    }
    return false;
}

uint64_t AtOrBefore(const OutputBuffer& buffer, uint64_t position, Boundary boundary)
{
    uint64_t found = 0;
    return FindAtOrBefore(buffer, position, boundary, found) ? found : 0;
}

uint64_t After(const OutputBuffer& buffer, uint64_t position, Boundary boundary)
{
    uint64_t found = buffer.LastPosition();
    return FindAfter(buffer, position, boundary, found) ? found : buffer.LastPosition();
}

} // namespace

TextSpan UnitAt(const OutputBuffer& buffer, uint64_t position, TextUnit unit)
{
    const uint64_t last = buffer.LastPosition();
    position = std::min(position, last);
    switch (unit) {
    case TextUnit::Character:
        return {position, std::min(position + 1, last)};
    case TextUnit::WordStart:
        return {AtOrBefore(buffer, position, IsWordStart), After(buffer, position, IsWordStart)};
    case TextUnit::WordEnd:
        return {AtOrBefore(buffer, position, IsWordEnd), After(buffer, position, IsWordEnd)};
    case TextUnit::LineStart: {
        const size_t lineNo = buffer.LineOfPosition(position);
        return {buffer.LineStart(lineNo), buffer.LineStart(lineNo + 1)};
    }
    case TextUnit::LineEnd: {
        // The caret at a line's end is on that line: its line end goes with it, not with the next.
        const size_t lineNo = buffer.LineOfPosition(position);
        const uint64_t start = buffer.LineStart(lineNo);
        return {start > 0 ? start - 1 : 0, start + buffer.Line(lineNo).length};
    }
    }
    return {position, position};
}

TextSpan UnitBefore(const OutputBuffer& buffer, uint64_t position, TextUnit unit)
{
    const uint64_t from = UnitAt(buffer, position, unit).from;
    if (from == 0) return {0, 0};
    // A line-end piece starts on the line end of the line before: that position is already in it.
    return UnitAt(buffer, unit == TextUnit::LineEnd ? from : from - 1, unit);
}

TextSpan UnitAfter(const OutputBuffer& buffer, uint64_t position, TextUnit unit)
{
    const uint64_t last = buffer.LastPosition();
    const uint64_t to = UnitAt(buffer, position, unit).to;
    if (to >= last) return {last, last};
    return UnitAt(buffer, unit == TextUnit::LineEnd ? to + 1 : to, unit);
}

uint64_t PreviousWordStart(const OutputBuffer& buffer, uint64_t position)
{
    position = std::min(position, buffer.LastPosition());
    return position == 0 ? 0 : AtOrBefore(buffer, position - 1, IsWordStart);
}

uint64_t NextWordStart(const OutputBuffer& buffer, uint64_t position)
{
    return After(buffer, std::min(position, buffer.LastPosition()), IsWordStart);
}
