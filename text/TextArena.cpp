#include "text/TextArena.h"

#include <algorithm>
#include <cstring>

namespace {

// A pane that holds little text (a filter window with a few matches) takes little memory; one that
// fills grows its chunks to the size huge pages come in.
constexpr size_t kFirstChunk = 256 * 1024;
constexpr size_t kAlignment = 8;

} // namespace

TextArena::Span TextArena::Store(const void* bytes, size_t size)
{
    const size_t taken = std::max<size_t>((size + kAlignment - 1) / kAlignment * kAlignment, kAlignment);
    if (m_chunks.empty() || m_chunks.back().used + taken > m_chunks.back().memory.size()) {
        const size_t grown = m_chunks.empty() ? kFirstChunk : std::min(m_chunks.back().memory.size() * 8, PageBlock::kHugePage);
        m_chunks.push_back({PageBlock(std::max(grown, taken)), 0, 0});
    }
    Chunk& chunk = m_chunks.back();
    unsigned char* at = reinterpret_cast<unsigned char*>(chunk.memory.data()) + chunk.used;
    if (size > 0) std::memcpy(at, bytes, size);
    chunk.used += taken;
    ++chunk.spans;
    return {at, size, m_firstChunk + m_chunks.size() - 1};
}

void TextArena::Release(const Span& span)
{
    --m_chunks[span.chunk - m_firstChunk].spans;
    // The chunk being filled stays, so that text dropped and added in turn does not map and unmap one.
    while (m_chunks.size() > 1 && m_chunks.front().spans == 0) {
        m_chunks.pop_front();
        ++m_firstChunk;
    }
}

size_t TextArena::MemoryUsed() const
{
    // The part of the last chunk not yet written to has no memory behind it yet.
    size_t bytes = sizeof(*this);
    for (const Chunk& chunk : m_chunks) bytes += &chunk == &m_chunks.back() ? chunk.used : chunk.memory.size();
    return bytes;
}
