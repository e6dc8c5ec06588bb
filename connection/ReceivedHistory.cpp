/*
 * Packs each read into byte blocks and finds it again by block, offset and length.
 */
#include "connection/ReceivedHistory.h"

#include <wx/strconv.h>

#include <algorithm>

void ReceivedHistory::Add(const wxString& text)
{
    const size_t length = text.length();
    // An entry never spans two blocks, so Data can return one contiguous run. Staying within the
    // reserved capacity keeps the block from reallocating.
    if (m_blocks.empty() || m_blocks.back().size() + length > m_blocks.back().capacity()) {
        m_blocks.emplace_back();
        // A text longer than kBlockSize gets a block of its own length.
        m_blocks.back().reserve(std::max(kBlockSize, length));
    }
    std::string& block = m_blocks.back();
    const size_t offset = block.size();
    block.resize(offset + length);
    const wxChar* in = text.wc_str();
    char* out = &block[offset];
    for (size_t i = 0; i < length; ++i) out[i] = in[i] <= 0xFF ? static_cast<char>(in[i]) : '?';
    m_entries.push_back({static_cast<uint32_t>(m_blocks.size() - 1), static_cast<uint32_t>(offset),
                         static_cast<uint32_t>(length)});
}

wxString ReceivedHistory::operator[](size_t index) const
{
    return wxString(Data(index), wxConvISO8859_1, Length(index));
}
