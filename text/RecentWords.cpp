/*
 * Keeps words in a list ordered by when they were last seen, with a map from the lower-case key to
 * the list node. CatchUp feeds ended lines to Add, which cuts out words for AddWord to insert or
 * move to the front; Completions then walks the list from there. List and map must change
 * together, or the map would hold iterators to nodes that are gone.
 */
#include "text/RecentWords.h"

#include "text/TextUnits.h"

#include <algorithm>
#include <cwctype>

namespace {

// Quotes and dashes around a word are not part of it: 'the -> the.
bool Joins(wchar_t c) { return c == '\'' || c == '-'; }

} // namespace

void RecentWords::Add(const wxChar* text, size_t length)
{
    for (size_t i = 0; i < length;) {
        if (!IsWordCharacter(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < length && IsWordCharacter(text[end])) ++end;
        size_t from = i, to = end;
        while (from < to && Joins(text[from])) ++from;
        while (to > from && Joins(text[to - 1])) --to;
        // Measured after trimming, so 'of' in quotes counts as two characters and is left out.
        if (to - from >= kMinLength) AddWord(text + from, to - from);
        i = end;
    }
}

void RecentWords::AddWord(const wxChar* word, size_t length)
{
    m_key.assign(word, length);
    for (wchar_t& c : m_key) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    const auto found = m_index.find(m_key);
    if (found != m_index.end()) {
        // Splicing relinks the node without copying it, so the iterator in m_index stays valid.
        m_words.splice(m_words.begin(), m_words, found->second);
        found->second->spelling.assign(word, length);
        return;
    }
    m_words.push_front({m_key, wxString(word, length)});
    m_index.emplace(m_key, m_words.begin());
    if (m_words.size() > m_capacity) {
        // The map entry goes first, because its key is read from the node about to be removed.
        m_index.erase(m_words.back().key);
        m_words.pop_back();
    }
}

void RecentWords::CatchUp(const OutputBuffer& buffer)
{
    const uint64_t first = buffer.FirstLineNumber();
    const uint64_t open = first + buffer.LineCount() - 1;   // still growing: read once it is ended
    // A line taken away again (a line a script hides) leaves nothing to read until lines come again.
    uint64_t line = std::min(std::max(m_readEnd, first), open);
    // With 5000 ended lines and none read, reading starts at 3000; the lines skipped are not read
    // later either, as m_readEnd moves to open.
    if (open - line > kLinesToRead) line = open - kLinesToRead;
    std::wstring text;
    for (; line < open; ++line) {
        // Line numbers here are absolute, while Line counts from the oldest line held.
        const OutputLine held = buffer.Line(static_cast<size_t>(line - first));
        text.resize(held.length);
        for (size_t i = 0; i < held.length; ++i) text[i] = held.At(i);
        Add(text.data(), text.size());
    }
    m_readEnd = open;
}

std::vector<wxString> RecentWords::Completions(const wxString& prefix, size_t most) const
{
    std::wstring wanted = prefix.ToStdWstring();
    for (wchar_t& c : wanted) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    std::vector<wxString> found;
    for (const Word& word : m_words) {
        if (found.size() >= most) break;
        if (word.key.size() > wanted.size() && word.key.compare(0, wanted.size(), wanted) == 0)
            found.push_back(word.spelling);
    }
    return found;
}
