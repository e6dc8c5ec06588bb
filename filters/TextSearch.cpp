/*
 * Counts the matches of a PCRE2 expression in the buffer's lines, a limited number of ended lines
 * per Continue call, and moves a current match among them. Lines are known by absolute numbers,
 * which stay valid when older lines are dropped. Sync runs first in the counting and selecting
 * methods: it discards counts of lines that are gone and recounts the open last line, which is
 * kept apart from m_lines. Lines, LineAt and LowerBound rely on their callers having done so. Only
 * counts are stored, so CurrentSpan runs the expression over its line again.
 */
#include "filters/TextSearch.h"

// Has to come before the include: it makes the unsuffixed PCRE2 names stand for the 32-bit
// functions and types.
#define PCRE2_CODE_UNIT_WIDTH 32
#include <pcre2.h>

#include <wx/intl.h>

#include <algorithm>

// The pane's wide lines are handed to the expression as they are held.
static_assert(sizeof(wchar_t) == sizeof(uint32_t), "wide text is UTF-32");

namespace {

// A match gives up after this much backtracking: (a+)+$ against a long line of a's would otherwise
// hold the window for ever. Ordinary expressions over lines of a few thousand characters stay far below.
constexpr uint32_t kMatchLimit = 1000000;
// Applies to the interpreter only; JIT matching ignores the depth limit and is held by the match
// limit.
constexpr uint32_t kDepthLimit = 10000;

wxString CompileError(int code, size_t offset)
{
    PCRE2_UCHAR message[256];
    const int length = pcre2_get_error_message(code, message, sizeof message / sizeof *message);
    wxString text;
    // A negative length means PCRE2 could not deliver the whole message, and the text then stays
    // empty.
    for (int i = 0; i < std::max(length, 0); ++i) text += static_cast<wxChar>(message[i]);
    return wxString::Format(_("Error at character %zu: %s"), offset + 1, text);
}

} // namespace

TextSearch::TextSearch(const OutputBuffer& buffer) : m_buffer(buffer) {}

// The buffer may have gone first (the pane and the find bar go with their window, in either order).
TextSearch::~TextSearch() { FreeExpression(); }

// Forget reads the buffer, so the destructor, which may run after the buffer has gone, calls
// FreeExpression alone.
void TextSearch::ClearQuery()
{
    Forget();
    m_error.clear();
    FreeExpression();
}

void TextSearch::FreeExpression()
{
    // PCRE2 accepts null in these calls, so this also works with no query set. Nulling the
    // pointers afterwards prevents a second free and makes HasQuery false.
    pcre2_match_data_free(m_matchData);
    pcre2_match_context_free(m_context);
    pcre2_code_free(m_code);
    m_matchData = nullptr;
    m_context = nullptr;
    m_code = nullptr;
}

void TextSearch::Forget()
{
    m_lines.clear();
    m_total = 0;
    m_searchedEnd = m_buffer.FirstLineNumber();
    // No line has this number, so the next Sync is sure to count the open line afresh.
    m_openLine = UINT64_MAX;
    m_openLength = 0;
    m_openCount = 0;
    m_tooComplex = false;
    m_hasCurrent = false;
}

bool TextSearch::SetQuery(const wxString& text, bool regex, bool matchCase)
{
    ClearQuery();
    if (text.empty()) return true;
    // A literal text may not be combined with UCP; its case still folds as Unicode says under UTF.
    uint32_t options = PCRE2_MATCH_INVALID_UTF | (regex ? PCRE2_UCP : PCRE2_LITERAL) | (matchCase ? 0 : PCRE2_CASELESS);
    int error = 0;
    PCRE2_SIZE offset = 0;
    m_code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.wx_str()), text.length(), options, &error, &offset,
                           nullptr);
    if (!m_code) {
        m_error = CompileError(error, offset);
        return false;
    }
    pcre2_jit_compile(m_code, PCRE2_JIT_COMPLETE);   // without JIT the interpreter matches the same
    m_matchData = pcre2_match_data_create_from_pattern(m_code, nullptr);
    m_context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(m_context, kMatchLimit);
    pcre2_set_depth_limit(m_context, kDepthLimit);
    Forget();
    return true;
}

const uint32_t* TextSearch::Subject(const OutputLine& line) const
{
    // A wide line is read in place; a narrow one is copied to m_widened, so its pointer holds only
    // until the next narrow line.
    if (line.wide) return reinterpret_cast<const uint32_t*>(line.wide);
    m_widened.assign(line.narrow, line.narrow + line.length);
    return m_widened.data();
}

bool TextSearch::MatchAt(const uint32_t* subject, size_t length, size_t offset, TextSpan& span) const
{
    // Callers step on by at least one character and can pass the end; PCRE2 would report that as
    // an error, which would wrongly set m_tooComplex.
    if (offset > length) return false;
    const int result = pcre2_match(m_code, subject, length, offset, PCRE2_NOTEMPTY, m_matchData, m_context);
    if (result < 0) {
        if (result != PCRE2_ERROR_NOMATCH) m_tooComplex = true;
        return false;
    }
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(m_matchData);
    // \K in an assertion can put a match's end before its start: such a match counts as empty.
    span = {ovector[0], std::max(ovector[0], ovector[1])};
    return true;
}

void TextSearch::MatchesIn(const OutputLine& line, std::vector<TextSpan>& spans) const
{
    spans.clear();
    if (!m_code || line.length == 0) return;
    const uint32_t* subject = Subject(line);
    TextSpan span{};
    for (size_t at = 0; MatchAt(subject, line.length, at, span);) {
        if (span.to > span.from) spans.push_back(span);
        // Going on from the end of the match keeps matches apart: "aa" is found twice in "aaaa",
        // at 0 and 2. The at + 1 guarantees progress when the span is empty.
        at = std::max(span.to, at + 1);
    }
}

// Must step and skip exactly as MatchesIn does, since a match number chosen from this count later
// indexes the spans found there. Callers have checked m_code.
uint32_t TextSearch::CountIn(const OutputLine& line) const
{
    if (line.length == 0) return 0;
    const uint32_t* subject = Subject(line);
    uint32_t count = 0;
    TextSpan span{};
    for (size_t at = 0; MatchAt(subject, line.length, at, span);) {
        if (span.to > span.from) ++count;
        at = std::max(span.to, at + 1);
    }
    return count;
}

void TextSearch::Sync() const
{
    if (!m_code) return;
    const uint64_t first = m_buffer.FirstLineNumber();
    // Relies on the buffer holding at least the open line. With first 100 and 5 lines, the open
    // line is 104 and the ended ones are 100 to 103.
    const uint64_t open = first + m_buffer.LineCount() - 1;
    while (!m_lines.empty() && m_lines.front().line < first) {
        m_total -= m_lines.front().count;
        m_lines.pop_front();
    }
    // Lines dropped before they were searched are passed over.
    m_searchedEnd = std::max(m_searchedEnd, first);
    // A line taken away again (a line a script hides) is searched again once it is there.
    if (m_searchedEnd > open) {
        while (!m_lines.empty() && m_lines.back().line >= open) {
            m_total -= m_lines.back().count;
            m_lines.pop_back();
        }
        m_searchedEnd = open;
    }
    const OutputLine openLine = m_buffer.Line(m_buffer.LineCount() - 1);
    // Sync runs on nearly every query, so the open line is matched again only when its number or
    // length has changed.
    if (open != m_openLine || openLine.length != m_openLength) {
        m_openLine = open;
        m_openLength = openLine.length;
        m_openCount = CountIn(openLine);
    }
}

bool TextSearch::Continue(size_t maxLines)
{
    Sync();
    if (!m_code) return true;
    const uint64_t first = m_buffer.FirstLineNumber();
    const uint64_t open = first + m_buffer.LineCount() - 1;
    // Stops short of the open line, which Sync has counted. Lines without a match use up maxLines
    // too.
    for (size_t done = 0; m_searchedEnd < open && done < maxLines; ++done, ++m_searchedEnd) {
        const uint32_t count = CountIn(m_buffer.Line(static_cast<size_t>(m_searchedEnd - first)));
        if (count == 0) continue;
        m_lines.push_back({m_searchedEnd, count});
        m_total += count;
    }
    return CaughtUp();
}

bool TextSearch::CaughtUp() const
{
    Sync();
    // The same as m_searchedEnd having reached the open line: with first 100 and 5 lines, true
    // from 104 on.
    return !m_code || m_searchedEnd + 1 >= m_buffer.FirstLineNumber() + m_buffer.LineCount();
}

uint64_t TextSearch::Count() const
{
    Sync();
    return m_total + m_openCount;
}

size_t TextSearch::Lines() const { return m_lines.size() + (m_openCount > 0 ? 1 : 0); }

TextSearch::MatchingLine TextSearch::LineAt(size_t index) const
{
    return index < m_lines.size() ? m_lines[index] : MatchingLine{m_openLine, m_openCount};
}

size_t TextSearch::LowerBound(uint64_t line) const
{
    const size_t ended = static_cast<size_t>(
        std::lower_bound(m_lines.begin(), m_lines.end(), line,
                         [](const MatchingLine& held, uint64_t wanted) { return held.line < wanted; }) -
        m_lines.begin());
    if (ended < m_lines.size() || m_openCount == 0) return ended;
    return m_openLine >= line ? ended : ended + 1;
}

bool TextSearch::SelectIndex(size_t index, uint32_t match)
{
    if (index >= Lines()) {
        m_hasCurrent = false;
        return false;
    }
    const MatchingLine found = LineAt(index);
    m_hasCurrent = true;
    m_currentLine = found.line;
    // Passing UINT32_MAX thus selects the last match. The count is at least 1, because lines
    // without matches are not among Lines().
    m_currentMatch = std::min(match, found.count - 1);
    return true;
}

bool TextSearch::SelectNear(size_t line)
{
    Sync();
    const size_t after = LowerBound(m_buffer.FirstLineNumber() + line + 1);
    if (after > 0) return SelectIndex(after - 1, UINT32_MAX);
    return SelectIndex(0, 0);
}

bool TextSearch::Next()
{
    Sync();
    if (Lines() == 0) return SelectIndex(0, 0);
    if (!m_hasCurrent) return SelectIndex(0, 0);
    const size_t at = LowerBound(m_currentLine);
    if (at < Lines() && LineAt(at).line == m_currentLine) {
        if (m_currentMatch + 1 < LineAt(at).count) return SelectIndex(at, m_currentMatch + 1);
        return SelectIndex(at + 1 < Lines() ? at + 1 : 0, 0);
    }
    // The current line holds no match any more: the next line that does.
    return SelectIndex(at < Lines() ? at : 0, 0);
}

bool TextSearch::Previous()
{
    Sync();
    // Subtracting the comparison gives the last index, or 0 when there are no lines, where a plain
    // - 1 would wrap round.
    if (Lines() == 0 || !m_hasCurrent) return SelectIndex(Lines() - (Lines() > 0), UINT32_MAX);
    const size_t at = LowerBound(m_currentLine);
    if (at < Lines() && LineAt(at).line == m_currentLine && m_currentMatch > 0)
        return SelectIndex(at, m_currentMatch - 1);
    // Whether or not the current line still matches, at - 1 is the nearest matching line before
    // it.
    return SelectIndex(at > 0 ? at - 1 : Lines() - 1, UINT32_MAX);
}

bool TextSearch::CurrentSpan(uint64_t& from, uint64_t& to) const
{
    Sync();
    const uint64_t first = m_buffer.FirstLineNumber();
    if (!m_hasCurrent || m_currentLine < first || m_currentLine - first >= m_buffer.LineCount()) return false;
    const size_t line = static_cast<size_t>(m_currentLine - first);
    std::vector<TextSpan> spans;
    MatchesIn(m_buffer.Line(line), spans);
    // The line may hold fewer matches now than when this one was chosen.
    if (m_currentMatch >= spans.size()) return false;
    const uint64_t start = m_buffer.LineStart(line);
    from = start + spans[m_currentMatch].from;
    to = start + spans[m_currentMatch].to;
    return true;
}

uint64_t TextSearch::CurrentNumber() const
{
    Sync();
    if (!m_hasCurrent) return 0;
    const size_t at = LowerBound(m_currentLine);
    if (at >= Lines() || LineAt(at).line != m_currentLine) return 0;
    uint64_t before = 0;
    // With counts 2, 1 and 3, the second match of the third line is number 3 + 1 + 1 = 5.
    for (size_t i = 0; i < at; ++i) before += LineAt(i).count;
    return before + m_currentMatch + 1;
}

size_t TextSearch::CurrentLine() const
{
    const uint64_t first = m_buffer.FirstLineNumber();
    // A line already dropped gives 0, as the unsigned subtraction would wrap.
    return m_currentLine > first ? static_cast<size_t>(m_currentLine - first) : 0;
}
