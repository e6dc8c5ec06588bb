#pragma once

#include <wx/string.h>

#include <cstdint>
#include <string>
#include <vector>

// The received-text history: one entry per read, in arrival order, exactly the text that was shown.
// Received text is ISO-8859-1, so each character is kept in one byte: an evening's flood of 20 MB costs
// 20 MB here, not the 80 MB and more of a wxString per entry. Entries live in large blocks, so
// growing never copies what is already held.
class ReceivedHistory
{
public:
    // Adds the text of one read. Every character must be one of ISO-8859-1 (0 to 255), as all
    // received text is; any other would be kept as "?".
    void Add(const wxString& text);

    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    wxString operator[](size_t index) const;

    // The text of an entry, one byte per character.
    const char* Data(size_t index) const { return m_blocks[m_entries[index].block].data() + m_entries[index].offset; }
    size_t Length(size_t index) const { return m_entries[index].length; }

private:
    struct Entry
    {
        uint32_t block;
        uint32_t offset;
        uint32_t length;
    };
    static constexpr size_t kBlockSize = 1 << 20;

    std::vector<std::string> m_blocks;
    std::vector<Entry> m_entries;
};
