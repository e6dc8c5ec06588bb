#include "session/ReceivedHistory.h"

#include "text/Utf8.h"

#include <algorithm>

namespace {

// UTF-8 of any character a wxString can hold up to 21 bits, surrogates included, so that every entry
// reads back exactly as it was added; wider values (no character at all) become U+FFFD.
constexpr uint32_t kReplacement = 0xFFFD;

uint32_t Encodable(wxChar c)
{
    const uint32_t code = static_cast<uint32_t>(c);
    return code <= 0x1FFFFF ? code : kReplacement;
}

// Decodes UTF-8 that PutUtf8 wrote: no checks are needed, as nothing else writes it.
void DecodeUtf8(const unsigned char* in, const unsigned char* end, std::wstring& out)
{
    out.clear();
    while (in < end) {
        uint32_t c = *in++;
        if (c >= 0xF0) {
            c = ((c & 0x07) << 18) | ((in[0] & 0x3Fu) << 12) | ((in[1] & 0x3Fu) << 6) | (in[2] & 0x3Fu);
            in += 3;
        } else if (c >= 0xE0) {
            c = ((c & 0x0F) << 12) | ((in[0] & 0x3Fu) << 6) | (in[1] & 0x3Fu);
            in += 2;
        } else if (c >= 0xC0) {
            c = ((c & 0x1F) << 6) | (in[0] & 0x3Fu);
            in += 1;
        }
        out.push_back(static_cast<wchar_t>(c));
    }
}

} // namespace

ReceivedHistory::ReceivedHistory(size_t maxLines, size_t maxBytes)
    : m_maxLines(std::max<size_t>(maxLines, 1)), m_maxBytes(maxBytes)
{
}

ReceivedHistory::~ReceivedHistory()
{
    for (Listener* listener : m_listeners) listener->m_history = nullptr;
    for (Listener* listener : std::vector<Listener*>(m_listeners)) listener->HistoryGone();
}

ReceivedHistory::Listener::~Listener()
{
    if (m_history) m_history->RemoveListener(*this);
}

void ReceivedHistory::AddListener(Listener& listener)
{
    if (listener.m_history) listener.m_history->RemoveListener(listener);
    listener.m_history = this;
    m_listeners.push_back(&listener);
}

void ReceivedHistory::RemoveListener(Listener& listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), &listener), m_listeners.end());
    listener.m_history = nullptr;
}

void ReceivedHistory::Add(const wxString& text, const StyledText* styled)
{
    const uint64_t first = EndNumber();
    const wxChar* in = text.wc_str();
    const size_t length = text.length();
    size_t from = 0;
    do {
        size_t to = length;
        if (length - from > kEntryLength) {
            // After the last line end within the entry's length, else after the first one beyond it; a
            // CR LF stays whole.
            auto endsLine = [in, length](size_t at) {
                return in[at - 1] == '\n' || (in[at - 1] == '\r' && (at == length || in[at] != '\n'));
            };
            size_t at = from + kEntryLength;
            while (at > from && !endsLine(at)) --at;
            if (at == from) {
                at = from + kEntryLength + 1;
                while (at < length && !endsLine(at)) ++at;
            }
            to = at;
        }
        AddEntry(in + from, to - from);
        from = to;
    } while (from < length);
    DropOldEntries();
    for (size_t i = 0; i < m_listeners.size(); ++i) m_listeners[i]->ReadAdded(first, styled);
}

void ReceivedHistory::AddEntry(const wxChar* in, size_t length)
{
    // Nearly every read is all ISO-8859-1: it is copied a byte a character while its line ends are
    // counted, in one pass; a wider character found on the way makes it UTF-8 instead.
    char* out = Reserve(length);
    uint32_t bits = 0;   // of every character: above 0xFF when one does not fit a byte
    uint32_t lines = 0;
    size_t stretch = 0;   // where the characters since the last line end start
    for (size_t i = 0; i < length; ++i) {
        const uint32_t code = static_cast<uint32_t>(in[i]);   // wchar_t may be signed
        bits |= code;
        out[i] = static_cast<char>(code);
        if (code <= '\r' && (code == '\n' || code == '\r')) {
            lines += EndStretch(i - stretch) + EndLine(code == '\r');
            stretch = i + 1;
        }
    }
    lines += EndStretch(length - stretch);

    size_t bytes = length;
    const bool utf8 = bits > 0xFF;
    if (utf8) {
        m_blocks.back().size -= length;
        bytes = 0;
        for (size_t i = 0; i < length; ++i) bytes += Utf8Length(Encodable(in[i]));
        out = Reserve(bytes);
        for (size_t i = 0; i < length; ++i) out = PutUtf8(out, Encodable(in[i]));
    }
    const Block& block = m_blocks.back();
    m_entries.push_back({static_cast<uint32_t>(m_firstBlock + m_blocks.size() - 1),
                         static_cast<uint32_t>(block.size - bytes),
                         static_cast<uint32_t>(bytes) | (utf8 ? kUtf8Flag : 0), lines});
    m_lines += lines;
    m_addedLines += lines;
    m_heldBytes += bytes + sizeof(Entry);
    m_addedCharacters += length;
}

// Room for `bytes` more at the end of the last block, which a new block gives when it is full.
char* ReceivedHistory::Reserve(size_t bytes)
{
    if (m_blocks.empty() || m_blocks.back().size + bytes > m_blocks.back().memory.size())
        m_blocks.push_back({PageBlock(std::max(PageBlock::kHugePage, bytes)), 0});
    Block& block = m_blocks.back();
    char* at = block.memory.data() + block.size;
    block.size += bytes;
    return at;
}

// Line ends are counted as the output pane counts them: LF, CR LF and a lone CR, also when a CR ends
// one read and the LF starts the next; a line that grows too long for the pane is broken there.

// Characters that are no line end: the line breaks they make.
uint32_t ReceivedHistory::EndStretch(size_t characters)
{
    if (characters == 0) return 0;
    m_afterCR = false;
    m_lineLength += characters;
    const auto breaks = static_cast<uint32_t>(m_lineLength / kMaxLineLength);
    m_lineLength %= kMaxLineLength;
    return breaks;
}

// A CR, or an LF: the lines it ends (none for the LF of a CR LF).
uint32_t ReceivedHistory::EndLine(bool cr)
{
    const bool joined = !cr && m_afterCR;
    m_afterCR = cr;
    m_lineLength = 0;
    return joined ? 0 : 1;
}

void ReceivedHistory::SetMaxLines(size_t maxLines)
{
    m_maxLines = std::max<size_t>(maxLines, 1);
    DropOldEntries();
}

void ReceivedHistory::SetMaxBytes(size_t maxBytes)
{
    m_maxBytes = maxBytes;
    DropOldEntries();
}

void ReceivedHistory::DropOldEntries()
{
    while ((m_lines > m_maxLines || m_heldBytes > m_maxBytes) && !m_entries.empty()) {
        m_lines -= m_entries.front().lines;
        m_heldBytes -= (m_entries.front().bytes & ~kUtf8Flag) + sizeof(Entry);
        m_entries.pop_front();
        ++m_firstNumber;
        // A block goes once no entry is left in it.
        const uint32_t stillUsed = m_entries.empty() ? m_firstBlock + m_blocks.size() : m_entries.front().block;
        while (m_firstBlock < stillUsed) {
            m_blocks.pop_front();
            ++m_firstBlock;
        }
    }
}

wxString ReceivedHistory::operator[](size_t index) const
{
    std::wstring text;
    Text(index, text);
    return wxString(text);
}

void ReceivedHistory::Text(size_t index, std::wstring& out) const
{
    const Entry& entry = m_entries[index];
    const auto* bytes = reinterpret_cast<const unsigned char*>(Data(entry));
    const size_t size = entry.bytes & ~kUtf8Flag;
    if (entry.bytes & kUtf8Flag) {
        DecodeUtf8(bytes, bytes + size, out);
    } else {
        out.assign(bytes, bytes + size);
    }
}

size_t ReceivedHistory::Length(size_t index) const
{
    const Entry& entry = m_entries[index];
    const size_t size = entry.bytes & ~kUtf8Flag;
    if (!(entry.bytes & kUtf8Flag)) return size;
    const char* bytes = Data(entry);
    // Every character has exactly one byte that is not a continuation byte.
    return static_cast<size_t>(
        std::count_if(bytes, bytes + size, [](char b) { return (static_cast<unsigned char>(b) & 0xC0) != 0x80; }));
}

size_t ReceivedHistory::MemoryUsed() const
{
    size_t used = sizeof(*this) + m_entries.size() * sizeof(Entry);
    for (const Block& block : m_blocks) used += sizeof(Block) + block.memory.size();
    return used;
}
