#pragma once

#include "text/OutputBuffer.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <unordered_map>
#include <vector>

// Pixel widths of characters in one font. Characters below 256 come from a table. Others, in a
// fixed-width font, take their character cells (CharCells), so that wide characters take two cells
// and box drawing lines up with the text whichever font the toolkit draws them from (the painting
// fits each to its cells); in a proportional font they are measured, each once and remembered.
class CharWidths
{
public:
    CharWidths();   // every character one unit wide: character cells
    void SetNarrow(unsigned char c, int width) { m_narrow[c] = static_cast<uint16_t>(width); }
    // cellWidth is the width of one cell of a fixed-width font, or 0 for a proportional one, whose
    // characters from 256 on are measured.
    void SetWideMeasure(std::function<int(wchar_t)> measure, int cellWidth = 0);
    int Width(wchar_t c) const { return static_cast<uint32_t>(c) < 256 ? m_narrow[c] : Wide(c); }
    // True when every character below 256 has the same width.
    bool Uniform() const;

private:
    int Wide(wchar_t c) const;

    uint16_t m_narrow[256];
    int m_cellWidth = 0;
    std::function<int(wchar_t)> m_measure;
    mutable std::unordered_map<wchar_t, uint16_t> m_wide;
};

// Where a line breaks into rows for a given width: after the last space before the row overflows,
// or, in a word longer than the row, just before the character that overflows. Spaces at the end of
// a row may hang past the width. Characters are fed one at a time, so a growing line continues
// where it stopped.
struct RowBreaker
{
    int limit = 1;
    uint32_t next = 0;          // index of the next character to feed
    uint32_t rowStart = 0;
    uint32_t rows = 1;
    uint64_t lineWidth = 0;
    int rowWidth = 0;
    uint32_t breakAt = 0;       // a break opportunity after rowStart, or rowStart when there is none
    int widthAtBreak = 0;
    uint32_t firstNewRow = 0;   // when one character starts two rows, where the first of them starts

    explicit RowBreaker(int width) : limit(width < 1 ? 1 : width) {}

    // Returns how many rows start at this character (0, 1, or 2 when a word breaks after a wrap).
    int Feed(wchar_t c, int width);
};

struct RowRef
{
    size_t line = 0;   // line of the buffer
    size_t row = 0;    // row within the line
};

// The rows an OutputBuffer's lines take when wrapped to a width, kept per line so that a change of
// width needs no re-reading of lines that fit, and summed per group of lines so that the row at the
// top of a view is found without walking the history.
class WrapLayout
{
public:
    explicit WrapLayout(const CharWidths& widths) : m_widths(widths) {}

    // Both take effect at the next Sync.
    void SetWrapWidth(int width);
    void Reset();   // the character widths changed, or the buffer was cleared
    // Lines from this one on changed or went away: they are measured again at the next Sync.
    void ForgetFrom(size_t line);

    // Brings the rows up to date with the buffer's lines: drops lines the buffer dropped, continues
    // the last line and measures new ones.
    void Sync(const OutputBuffer& buffer);

    int WrapWidth() const { return m_wrapWidth; }
    uint64_t TotalRows() const { return m_totalRows; }
    size_t RowsOfLine(size_t line) const { return m_lines[line].rows; }
    RowRef RowToLine(uint64_t row) const;
    uint64_t FirstRowOfLine(size_t line) const;

    size_t MemoryUsed() const
    {
        return m_lines.size() * sizeof(LineRows) + m_groupRows.size() * sizeof(uint64_t) +
               m_prefix.capacity() * sizeof(uint64_t);
    }

    // Offsets at which the rows of line number `line` (whose text is `text`) start; the first is 0. A
    // line of one row costs nothing; the rows of long lines are kept for the few lines asked for last,
    // and a growing last line is continued, so that a repaint never wraps a million characters again.
    // What is returned holds until the next call.
    const std::vector<uint32_t>& RowStarts(size_t line, const OutputLine& text) const;

private:
    struct LineRows
    {
        uint32_t width;   // of the whole line, saturated
        uint32_t rows;
    };

    void DropFront();
    void DropBack();
    void PushLine();
    void SetRows(size_t line, uint32_t rows, uint64_t width);
    void Measure(const OutputLine& line, RowBreaker& breaker) const;
    void Rewrap(const OutputBuffer& buffer);
    size_t GroupOf(size_t line) const;
    void EnsurePrefix() const;

    static constexpr unsigned kGroupShift = 10;
    // Lines up to this long are wrapped afresh when asked for; longer ones are kept.
    static constexpr size_t kShortLine = 1024;
    static constexpr size_t kKeptLines = 8;

    struct KeptRows
    {
        uint64_t number = UINT64_MAX;   // the buffer's number of the line, UINT64_MAX when none
        uint64_t used = 0;              // when last asked for
        RowBreaker breaker{1};
        std::vector<uint32_t> starts;
    };
    void ForgetKept(uint64_t fromNumber) const;   // the rows kept of lines from this number on
    void FeedRows(const OutputLine& text, RowBreaker& breaker, std::vector<uint32_t>& starts) const;

    const CharWidths& m_widths;
    int m_wrapWidth = 1;
    bool m_rewrap = false;
    uint64_t m_firstNumber = 0;          // buffer number of m_lines[0]
    std::deque<LineRows> m_lines;
    RowBreaker m_open{1};                // state of the last line, which may still grow
    std::deque<uint64_t> m_groupRows;    // rows per group of 1 << kGroupShift buffer numbers
    uint64_t m_firstGroup = 0;
    uint64_t m_totalRows = 0;
    mutable std::vector<uint64_t> m_prefix;   // rows before each group
    mutable size_t m_prefixValid = 0;
    mutable std::vector<uint32_t> m_starts;   // of the short line asked for last
    mutable KeptRows m_kept[kKeptLines];
    mutable uint64_t m_asked = 0;
};
