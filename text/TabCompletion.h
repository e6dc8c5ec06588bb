#pragma once

#include <wx/string.h>

#include <cstddef>
#include <vector>

class RecentWords;

// Tab in the command field: the word being typed (the one the caret ends) is completed from the words
// seen recently, the most recent first; each further Tab puts the next one in its place, and after the
// last the word as it was typed, round again. Shift+Tab goes the other way.
class TabCompletion
{
public:
    // Where the word that ends at caret starts (caret itself when there is none).
    static size_t WordStart(const wxString& text, size_t caret);
    // Starts on the word that ends at caret in text, at the most recent completion (or, direction -1, the
    // least recent); false when there is no word there or nothing completes it.
    bool Start(const wxString& text, size_t caret, const RecentWords& words, int direction = 1);
    // Whether the field still holds what the last step left, so that a Tab goes on cycling.
    bool Continues(const wxString& text, size_t caret) const;
    // To the next (+1) or previous (-1) completion.
    void Step(int direction);
    void Reset() { m_candidates.clear(); }

    // The field's text and caret after the last step.
    const wxString& Text() const { return m_text; }
    size_t Caret() const { return m_caret; }

private:
    void Show();

    wxString m_before, m_after, m_typed;
    std::vector<wxString> m_candidates;
    size_t m_index = 0;   // m_candidates.size(): the word as typed
    wxString m_text;
    size_t m_caret = 0;
};
