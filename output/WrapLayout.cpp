/*
 * Keeps the number of rows each line of a growing buffer takes and translates between rows and
 * lines. Sync drives it: lines the buffer dropped leave at the front, the open last line is fed on
 * from m_open, and new lines are pushed and measured. SetRows carries each measured count into the
 * line, its group and the total together, so the three agree. RowToLine and FirstRowOfLine read a
 * prefix sum over the groups, which EnsurePrefix completes only when asked. After SetWrapWidth or
 * ForgetFrom the counts are out of date until the next Sync.
 */
#include "output/WrapLayout.h"

#include "text/CharCells.h"

#include <algorithm>
#include <limits>

CharWidths::CharWidths()
{
    std::fill(std::begin(m_narrow), std::end(m_narrow), uint16_t(1));
}

void CharWidths::SetWideMeasure(std::function<int(wchar_t)> measure, int cellWidth)
{
    m_measure = std::move(measure);
    m_cellWidth = std::max(cellWidth, 0);
    // Widths remembered here came from the previous measure.
    m_wide.clear();
}

bool CharWidths::Uniform() const
{
    return std::all_of(std::begin(m_narrow), std::end(m_narrow), [this](uint16_t w) { return w == m_narrow[0]; });
}

int CharWidths::Wide(wchar_t c) const
{
    if (m_cellWidth > 0) return CharCells(static_cast<uint32_t>(c)) * m_cellWidth;
    auto found = m_wide.find(c);
    if (found != m_wide.end()) return found->second;
    // Clamped because the cache holds 16 bits. Without a measure function the character takes the
    // width of 'M'.
    const int measured = m_measure ? std::clamp(m_measure(c), 0, 0xFFFF) : m_narrow[static_cast<unsigned char>('M')];
    return m_wide.emplace(c, static_cast<uint16_t>(measured)).first->second;
}

// With limit 5 and unit widths, "ab cdef" overflows at 'e': the last break is at 3 with width 3,
// so the new row starts at 'c' with 5 - 3 = 2 already in it.
int RowBreaker::Feed(wchar_t c, int width)
{
    uint32_t i = next++;
    lineWidth += width;
    // A space is added without testing the limit, so it never starts a row.
    if (c == ' ') {
        rowWidth += width;
        breakAt = i + 1;
        widthAtBreak = rowWidth;
        return 0;
    }
    int started = 0;
    // The test on rowStart keeps a character wider than the limit in the row it begins; without it
    // that row would be left empty.
    if (rowWidth + width > limit && i > rowStart) {
        if (breakAt > rowStart) {
            rowWidth -= widthAtBreak;
            rowStart = breakAt;
        } else {
            rowWidth = 0;
            rowStart = i;
        }
        firstNewRow = rowStart;
        breakAt = rowStart;
        ++rows;
        started = 1;
        // The word carried down can still overflow. With limit 5, a space and four letters of
        // width 1, then a character of width 2: the first break leaves 4 in the row, 4 + 2 is too
        // much, and the character starts a second row. firstNewRow is then 1 and rowStart 5.
        if (rowWidth + width > limit && i > rowStart) {
            rowWidth = 0;
            rowStart = breakAt = i;
            ++rows;
            started = 2;
        }
    }
    rowWidth += width;
    return started;
}

void WrapLayout::SetWrapWidth(int width)
{
    width = std::max(width, 1);
    if (width == m_wrapWidth) return;
    m_wrapWidth = width;
    m_rewrap = true;
    ForgetKept(0);
}

void WrapLayout::Reset()
{
    ForgetKept(0);
    m_lines.clear();
    m_groupRows.clear();
    m_totalRows = 0;
    m_prefixValid = 0;
    m_rewrap = false;
    m_open = RowBreaker(m_wrapWidth);
}

void WrapLayout::Measure(const OutputLine& line, RowBreaker& breaker) const
{
    // Starts at breaker.next, so a breaker that has read part of the line reads only what was
    // added since.
    size_t i = breaker.next;
    if (line.narrow) {
        for (; i < line.length; ++i) breaker.Feed(line.narrow[i], m_widths.Width(line.narrow[i]));
    } else {
        for (; i < line.length; ++i) breaker.Feed(line.wide[i], m_widths.Width(line.wide[i]));
    }
}

size_t WrapLayout::GroupOf(size_t line) const
{
    return static_cast<size_t>(((m_firstNumber + line) >> kGroupShift) - m_firstGroup);
}

void WrapLayout::SetRows(size_t line, uint32_t rows, uint64_t width)
{
    LineRows& entry = m_lines[line];
    size_t group = GroupOf(line);
    m_groupRows[group] += rows;
    m_groupRows[group] -= entry.rows;
    m_totalRows += rows;
    m_totalRows -= entry.rows;
    entry.rows = rows;
    // A saturated width still exceeds any int wrap width, so Rewrap measures such a line again.
    entry.width = static_cast<uint32_t>(std::min<uint64_t>(width, std::numeric_limits<uint32_t>::max()));
    // The entry for a group sums the groups before it, so entries up to and including this group's
    // own still hold.
    m_prefixValid = std::min(m_prefixValid, group + 1);
}

void WrapLayout::PushLine()
{
    if (m_lines.empty()) m_firstGroup = m_firstNumber >> kGroupShift;
    if (GroupOf(m_lines.size()) == m_groupRows.size()) m_groupRows.push_back(0);
    // Zero rows, so that the SetRows that follows adds the full count.
    m_lines.push_back({0, 0});
}

void WrapLayout::DropFront()
{
    m_groupRows.front() -= m_lines.front().rows;
    m_totalRows -= m_lines.front().rows;
    m_lines.pop_front();
    ++m_firstNumber;
    // The front group goes when its last line has left, or when no line remains at all.
    if ((m_firstNumber >> kGroupShift) != m_firstGroup || m_lines.empty()) {
        m_groupRows.pop_front();
        ++m_firstGroup;
    }
    // Prefix sums count from the first line held, so dropping it shifts each later one.
    m_prefixValid = 0;
}

void WrapLayout::DropBack()
{
    const size_t group = GroupOf(m_lines.size() - 1);
    m_groupRows[group] -= m_lines.back().rows;
    m_totalRows -= m_lines.back().rows;
    m_lines.pop_back();
    // One past the group of the new last line, or none when the last line went.
    const size_t groups = m_lines.empty() ? 0 : GroupOf(m_lines.size() - 1) + 1;
    while (m_groupRows.size() > groups) m_groupRows.pop_back();
    m_prefixValid = std::min(m_prefixValid, group);
}

void WrapLayout::ForgetFrom(size_t line)
{
    ForgetKept(m_firstNumber + line);
    while (m_lines.size() > line) DropBack();
    // The last line kept is measured again from its start.
    m_open = RowBreaker(m_wrapWidth);
}

void WrapLayout::Rewrap(const OutputBuffer& buffer)
{
    m_rewrap = false;
    std::fill(m_groupRows.begin(), m_groupRows.end(), 0);
    m_totalRows = 0;
    m_prefixValid = 0;
    for (size_t i = 0; i + 1 < m_lines.size(); ++i) {
        LineRows& entry = m_lines[i];
        entry.rows = 1;
        // A line no wider than the limit cannot overflow, so its text is not read. At limit 80 a
        // width of 80 is one row; 81 is measured, and may still be one row if the excess is
        // trailing spaces.
        if (entry.width > static_cast<uint32_t>(m_wrapWidth)) {
            RowBreaker breaker(m_wrapWidth);
            Measure(buffer.Line(i), breaker);
            entry.rows = breaker.rows;
        }
        m_groupRows[GroupOf(i)] += entry.rows;
        m_totalRows += entry.rows;
    }
    if (!m_lines.empty()) {
        // The last line is measured afresh by Sync.
        m_lines.back().rows = 0;
        m_open = RowBreaker(m_wrapWidth);
    }
}

void WrapLayout::Sync(const OutputBuffer& buffer)
{
    while (!m_lines.empty() && m_firstNumber < buffer.FirstLineNumber()) DropFront();
    // With no lines held, numbering starts again at the buffer's first line and a pending rewrap
    // has nothing to work on.
    if (m_lines.empty()) {
        m_firstNumber = buffer.FirstLineNumber();
        m_groupRows.clear();
        m_totalRows = 0;
        m_prefixValid = 0;
        m_rewrap = false;
        m_open = RowBreaker(m_wrapWidth);
    }
    // Must follow the dropping of front lines: Rewrap passes positions in m_lines to buffer.Line,
    // so both have to begin at the same line.
    if (m_rewrap) Rewrap(buffer);
    if (!m_lines.empty()) {
        size_t last = m_lines.size() - 1;
        // If the last line has not grown, nothing is fed and SetRows writes the same count again.
        Measure(buffer.Line(last), m_open);
        SetRows(last, m_open.rows, m_open.lineWidth);
    }
    while (m_lines.size() < buffer.LineCount()) {
        size_t line = m_lines.size();
        PushLine();
        m_open = RowBreaker(m_wrapWidth);
        Measure(buffer.Line(line), m_open);
        SetRows(line, m_open.rows, m_open.lineWidth);
    }
}

// Groups of 1500, 1200 and 900 rows give the prefixes 0, 1500 and 2700. Only entries from
// m_prefixValid on are computed.
void WrapLayout::EnsurePrefix() const
{
    if (m_prefixValid >= m_groupRows.size()) return;
    m_prefix.resize(m_groupRows.size());
    if (m_prefixValid == 0) {
        m_prefix[0] = 0;
        m_prefixValid = 1;
    }
    for (size_t g = m_prefixValid; g < m_groupRows.size(); ++g) m_prefix[g] = m_prefix[g - 1] + m_groupRows[g - 1];
    m_prefixValid = m_groupRows.size();
}

RowRef WrapLayout::RowToLine(uint64_t row) const
{
    if (m_lines.empty()) return {};
    // A row past the end gives the last row of the last line.
    if (row >= m_totalRows) return {m_lines.size() - 1, m_lines.back().rows ? m_lines.back().rows - 1u : 0u};
    EnsurePrefix();
    // The last prefix not above row names the group: with 0, 1500 and 2700, row 2000 is in group 1
    // with 500 rows left to walk. The search stops at the group count because m_prefix can stay
    // longer after DropBack.
    size_t group = static_cast<size_t>(std::upper_bound(m_prefix.begin(), m_prefix.begin() + m_groupRows.size(), row) -
                                       m_prefix.begin() - 1);
    uint64_t left = row - m_prefix[group];
    // The first group may have lost its leading lines, so it begins at m_firstNumber if that is
    // later.
    uint64_t firstInGroup = std::max((m_firstGroup + group) << kGroupShift, m_firstNumber);
    size_t line = static_cast<size_t>(firstInGroup - m_firstNumber);
    while (left >= m_lines[line].rows) left -= m_lines[line++].rows;
    return {line, static_cast<size_t>(left)};
}

uint64_t WrapLayout::FirstRowOfLine(size_t line) const
{
    if (line >= m_lines.size()) return m_totalRows;
    EnsurePrefix();
    size_t group = GroupOf(line);
    uint64_t row = m_prefix[group];
    uint64_t firstInGroup = std::max((m_firstGroup + group) << kGroupShift, m_firstNumber);
    for (size_t i = static_cast<size_t>(firstInGroup - m_firstNumber); i < line; ++i) row += m_lines[i].rows;
    return row;
}

void WrapLayout::FeedRows(const OutputLine& text, RowBreaker& breaker, std::vector<uint32_t>& starts) const
{
    for (size_t i = breaker.next; i < text.length; ++i) {
        const wchar_t c = text.At(i);
        const int started = breaker.Feed(c, m_widths.Width(c));
        // Pushed before rowStart to keep the offsets ascending.
        if (started == 2) starts.push_back(breaker.firstNewRow);
        if (started) starts.push_back(breaker.rowStart);
    }
}

const std::vector<uint32_t>& WrapLayout::RowStarts(size_t line, const OutputLine& text) const
{
    // The stored count can be used only if no rewrap is pending and, for the last line, m_open has
    // read as far as this text goes.
    const bool measured =
        !m_rewrap && line < m_lines.size() && (line + 1 < m_lines.size() || m_open.next == text.length);
    if ((measured && m_lines[line].rows == 1) || text.length <= kShortLine) {
        m_starts.assign(1, 0);
        if (measured && m_lines[line].rows == 1) return m_starts;
        RowBreaker breaker(m_wrapWidth);
        FeedRows(text, breaker, m_starts);
        return m_starts;
    }
    const uint64_t number = m_firstNumber + line;
    KeptRows* kept =
        std::find_if(std::begin(m_kept), std::end(m_kept), [number](const KeptRows& k) { return k.number == number; });
    // A breaker that has read past the end of text belongs to a longer version of the line, so
    // wrapping starts over.
    if (kept == std::end(m_kept) || kept->breaker.next > text.length) {
        // Takes the slot asked for longest ago; slots never asked for hold 0 and go first.
        kept = std::min_element(std::begin(m_kept), std::end(m_kept),
                                [](const KeptRows& a, const KeptRows& b) { return a.used < b.used; });
        kept->number = number;
        kept->breaker = RowBreaker(m_wrapWidth);
        kept->starts.assign(1, 0);
    }
    kept->used = ++m_asked;
    // Only the last line grows: what was wrapped of it holds, and the rest continues from there.
    FeedRows(text, kept->breaker, kept->starts);
    return kept->starts;
}

void WrapLayout::ForgetKept(uint64_t fromNumber) const
{
    for (KeptRows& kept : m_kept) {
        if (kept.number == UINT64_MAX || kept.number < fromNumber) continue;
        kept.number = UINT64_MAX;
        // Swapping with an empty vector gives the memory back, which clear() would not.
        std::vector<uint32_t>().swap(kept.starts);
    }
}
