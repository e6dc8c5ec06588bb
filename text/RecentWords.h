#pragma once

#include "text/OutputBuffer.h"

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

// The words seen most recently in a game's text, for Tab in the command field: at most a set number of
// them, the one seen longest ago forgotten first. A word is a run of letters and digits (with the
// apostrophes and hyphens inside it) of at least a few characters; words that differ only in case are
// one, spelt as last seen. The lines are read when words are asked for, not as they arrive, so that a
// flood of text costs nothing here.
class RecentWords
{
public:
    static constexpr size_t kDefaultCapacity = 2000;
    static constexpr size_t kMinLength = 3;
    // How far back a first look reads: the words of older lines are not recent.
    static constexpr size_t kLinesToRead = 2000;

    explicit RecentWords(size_t capacity = kDefaultCapacity) : m_capacity(capacity) {}

    // Takes in the words of a text, those further on as the more recent.
    void Add(const wxChar* text, size_t length);
    // Takes in the ended lines of the buffer not read yet (at most its last kLinesToRead).
    void CatchUp(const OutputBuffer& buffer);

    // The words that start with prefix, case ignored, the most recent first; never the prefix itself.
    std::vector<wxString> Completions(const wxString& prefix, size_t most = 100) const;
    size_t Size() const { return m_words.size(); }

private:
    struct Word
    {
        std::wstring key;   // lower case
        wxString spelling;
    };
    void AddWord(const wxChar* word, size_t length);

    size_t m_capacity;
    std::list<Word> m_words;   // the most recent first
    std::unordered_map<std::wstring, std::list<Word>::iterator> m_index;
    std::wstring m_key;        // scratch
    uint64_t m_readEnd = 0;    // the buffer's lines before this one (as FirstLineNumber counts) were read
};
