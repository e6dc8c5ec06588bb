#include "text/TextArena.h"

#include <algorithm>
#include <cstring>

namespace {

// A pane that holds little text (a filter window with a few matches) takes little memory; one that
// fills grows its chunks to the size huge pages come in.
constexpr size_t kFirstChunk = 256 * 1024;
constexpr size_t kAlignment = 8;
// A span larger than this gets memory of its own: in a chunk it could leave up to its own size unused
// at the chunk's end (two lines of half a chunk each take a chunk each), doubling what is held. Below
// it, at most a quarter of a chunk is lost; the blocks of lines of an ordinary flood (tens of KB of
// text, a few hundred KB of runs) stay in chunks.
constexpr size_t kOwnMemoryFrom = PageBlock::kHugePage / 4;

} // namespace

TextArena::Span TextArena::Store(const void* bytes, size_t size)
{
    const size_t taken = std::max<size_t>((size + kAlignment - 1) / kAlignment * kAlignment, kAlignment);
    if (taken > kOwnMemoryFrom) {
        PageBlock memory(taken);
        auto* at = reinterpret_cast<unsigned char*>(memory.data());
        std::memcpy(at, bytes, size);
        m_ownBytes += memory.size();
        m_own.emplace(at, std::move(memory));
        return {at, size, kOwnMemory};
    }
    if (m_chunks.empty() || m_chunks.back().used + taken > m_chunks.back().memory.size()) {
        size_t grown = kFirstChunk;
        if (!m_chunks.empty()) {
            Chunk& full = m_chunks.back();
            full.unused = full.memory.size() - full.used;
            m_unused += full.unused;
            grown = std::min(full.memory.size() * 8, PageBlock::kHugePage);
        }
        m_chunks.push_back({PageBlock(std::max(grown, taken))});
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
    if (span.chunk == kOwnMemory) {
        const auto own = m_own.find(span.data);
        m_ownBytes -= own->second.size();
        m_own.erase(own);
        return;
    }
    --m_chunks[span.chunk - m_firstChunk].spans;
    // The chunk being filled stays, so that text dropped and added in turn does not map and unmap one.
    while (m_chunks.size() > 1 && m_chunks.front().spans == 0) {
        m_unused -= m_chunks.front().unused;
        m_chunks.pop_front();
        ++m_firstChunk;
    }
}

size_t TextArena::MemoryUsed() const
{
    // The part of the last chunk not yet written to has no memory behind it yet.
    size_t bytes = sizeof(*this) + m_ownBytes + m_own.size() * (sizeof(PageBlock) + 2 * sizeof(void*));
    for (const Chunk& chunk : m_chunks) bytes += &chunk == &m_chunks.back() ? chunk.used : chunk.memory.size();
    return bytes;
}
