#pragma once

#include "text/PageBlock.h"

#include <cstddef>
#include <cstdint>
#include <deque>

// Where a pane keeps the text of lines that are complete: copied once into large chunks taken from the
// system (huge pages where it allows), so a flood of text costs a page fault every couple of MB, not
// every 4 KB. Text leaves in the order it came (the oldest lines are dropped first), so a chunk is
// given back once none of its text is held any more.
class TextArena
{
public:
    struct Span
    {
        const unsigned char* data = nullptr;
        size_t size = 0;      // bytes, as stored
        uint64_t chunk = 0;   // arena-wide number of the chunk that holds it
    };

    TextArena() = default;
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;

    // A copy of `size` bytes, aligned for any array of numbers, held until Release.
    Span Store(const void* bytes, size_t size);
    void Release(const Span& span);

    // Bytes of memory the chunks held take.
    size_t MemoryUsed() const;

private:
    struct Chunk
    {
        PageBlock memory;
        size_t used = 0;
        size_t spans = 0;   // still held
    };

    std::deque<Chunk> m_chunks;
    uint64_t m_firstChunk = 0;   // number of m_chunks.front()
};
