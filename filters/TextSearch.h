#pragma once

#include "text/OutputBuffer.h"
#include "text/TextUnits.h"

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

struct pcre2_real_code_32;
struct pcre2_real_match_data_32;
struct pcre2_real_match_context_32;

// Finds a text or a regular expression in the lines of an OutputBuffer, for the find bar of a pane.
// It looks through the lines a slice at a time (Continue), so that a long scroll-back is searched
// without holding the event loop, and keeps up as lines come and go: what it found in lines since
// dropped is forgotten, lines added are searched by the next slices. It keeps only how many matches
// each matching line holds, so that its memory follows the lines held, not the matches; the matches of a
// line are found again when they are shown.
//
// Matches never overlap and are never empty (an expression that matches nothing but the empty
// text finds nothing). A match that would take too long (an expression that backtracks without end)
// is given up on, counted as no match, and said (TooComplex).
class TextSearch
{
public:
    // The buffer may go before the search does: the search reads it while it is used, never as it goes.
    explicit TextSearch(const OutputBuffer& buffer);
    ~TextSearch();
    TextSearch(const TextSearch&) = delete;
    TextSearch& operator=(const TextSearch&) = delete;

    // What to look for: the text as it stands, or a PCRE2 regular expression; without matchCase, case
    // is ignored (as Unicode folds it). False, with the reason in Error(), when the expression is not
    // valid; then nothing is found. What was found before is forgotten either way.
    bool SetQuery(const wxString& text, bool regex, bool matchCase);
    // Stops looking: nothing is found until the next query.
    void ClearQuery();
    bool HasQuery() const { return m_code != nullptr; }
    const wxString& Error() const { return m_error; }
    bool TooComplex() const { return m_tooComplex; }

    // Searches up to maxLines more lines; true once every line held has been searched.
    bool Continue(size_t maxLines);
    bool CaughtUp() const;

    // Matches in the lines searched so far.
    uint64_t Count() const;
    // The matches of one line, as characters of the line.
    void MatchesIn(const OutputLine& line, std::vector<TextSpan>& spans) const;

    // The match the player is at: none until one is chosen. SelectNear chooses the last match in the
    // lines up to line (a line number of the buffer), or the first match when none is there.
    bool HasCurrent() const { return m_hasCurrent; }
    bool SelectNear(size_t line);
    // The next and previous match, round from the last to the first and back; false when there is none.
    bool Next();
    bool Previous();
    // Where the current match is, as positions of the buffer (as OutputBuffer::GetRange counts); false
    // when there is none (or its line has gone).
    bool CurrentSpan(uint64_t& from, uint64_t& to) const;
    // The current match counted from the first, from 1; 0 when there is none.
    uint64_t CurrentNumber() const;
    // The line of the current match, as a line number of the buffer.
    size_t CurrentLine() const;

private:
    struct MatchingLine
    {
        uint64_t line;    // as OutputBuffer::FirstLineNumber counts
        uint32_t count;
    };

    void Forget();
    void FreeExpression();
    // Catches up with lines dropped, removed or still open since the last look.
    void Sync() const;
    uint32_t CountIn(const OutputLine& line) const;
    // The code units of a line as the expression reads them.
    const uint32_t* Subject(const OutputLine& line) const;
    // Runs the expression from offset; false when there is no (further) match.
    bool MatchAt(const uint32_t* subject, size_t length, size_t offset, TextSpan& span) const;
    // The matching lines with the open line (the last, still without a line end) after them.
    size_t Lines() const;
    MatchingLine LineAt(size_t index) const;
    // The first of Lines() whose line is at least line.
    size_t LowerBound(uint64_t line) const;
    bool SelectIndex(size_t index, uint32_t match);

    const OutputBuffer& m_buffer;
    pcre2_real_code_32* m_code = nullptr;
    pcre2_real_match_data_32* m_matchData = nullptr;
    pcre2_real_match_context_32* m_context = nullptr;
    wxString m_error;

    // Ended lines searched, in order; those before m_searchedEnd have been looked through.
    mutable std::deque<MatchingLine> m_lines;
    mutable uint64_t m_searchedEnd = 0;
    mutable uint64_t m_total = 0;   // of m_lines
    // The open line is looked through again whenever it has grown.
    mutable uint64_t m_openLine = UINT64_MAX;
    mutable size_t m_openLength = 0;
    mutable uint32_t m_openCount = 0;
    mutable bool m_tooComplex = false;
    mutable std::vector<uint32_t> m_widened;   // a narrow line as the expression reads it

    bool m_hasCurrent = false;
    uint64_t m_currentLine = 0;
    uint32_t m_currentMatch = 0;   // within its line
};
