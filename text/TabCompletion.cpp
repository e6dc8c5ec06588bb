/*
 * Start splits the field into the text before the word, the word and the text after the caret, and
 * fetches the candidates; Step moves the index and Show rebuilds the field from the pieces.
 * Continues tells whether the field is still as Show left it, so that a caller can choose between
 * Step and Start.
 */
#include "text/TabCompletion.h"

#include "text/RecentWords.h"
#include "text/TextUnits.h"

size_t TabCompletion::WordStart(const wxString& text, size_t caret)
{
    if (caret > text.length()) return caret;
    size_t start = caret;
    while (start > 0 && IsWordCharacter(text[start - 1])) --start;
    // A quote or dash before a word is not part of it: say 'gob -> say 'goblin.
    while (start < caret && (text[start] == '\'' || text[start] == '-')) ++start;
    return start;
}

bool TabCompletion::Start(const wxString& text, size_t caret, const RecentWords& words, int direction)
{
    Reset();
    const size_t start = WordStart(text, caret);
    // Reset has already run, so after a failure Continues is false and Step does nothing.
    if (start == caret) return false;
    m_typed = text.substr(start, caret - start);
    m_candidates = words.Completions(m_typed);
    if (m_candidates.empty()) return false;
    m_before = text.substr(0, start);
    m_after = text.substr(caret);
    m_index = direction < 0 ? m_candidates.size() - 1 : 0;
    Show();
    return true;
}

bool TabCompletion::Continues(const wxString& text, size_t caret) const
{
    return !m_candidates.empty() && text == m_text && caret == m_caret;
}

void TabCompletion::Step(int direction)
{
    if (m_candidates.empty()) return;
    const size_t stops = m_candidates.size() + 1;
    // Adding stops - 1 steps back without going below zero: with three candidates, index 0 becomes
    // 3, the typed word.
    m_index = (m_index + (direction < 0 ? stops - 1 : 1)) % stops;
    Show();
}

void TabCompletion::Show()
{
    const wxString& word = m_index < m_candidates.size() ? m_candidates[m_index] : m_typed;
    m_text = m_before + word + m_after;
    m_caret = m_before.length() + word.length();
}
