#pragma once

#include "text/PageBlock.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>

// Where a pane keeps the text of lines that are complete: copied once into large chunks taken from the
// system (huge pages where it allows), so a flood of text costs a page fault every couple of MB, not
// every 4 KB. Text leaves in the order it came (the oldest lines are dropped first), so a chunk is
// given back once none of its text is held any more. A span too large to share a chunk well (a line of
// a million characters) gets memory of its own, given back as soon as it is released.
class TextArena
{
public:
    struct Span
    {
        const unsigned char* data = nullptr;
        size_t size = 0;      // bytes, as stored
        uint64_t chunk = 0;   // arena-wide number of the chunk that holds it, or kOwnMemory
    };

    TextArena() = default;
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;

    // A copy of `size` bytes, aligned for any array of numbers, held until Release.
    Span Store(const void* bytes, size_t size);
    void Release(const Span& span);

    // Bytes of memory the chunks held take.
    size_t MemoryUsed() const;
    // Room at the ends of chunks that no span will take: a span that did not fit in what was left of
    // a chunk went to the next one. It is memory held beside the spans' own bytes, until its chunk goes.
    size_t Unused() const { return m_unused; }

private:
    static constexpr uint64_t kOwnMemory = UINT64_MAX;

    struct Chunk
    {
        PageBlock memory;
        size_t used = 0;
        size_t spans = 0;    // still held
        size_t unused = 0;   // room left behind when the next chunk started
    };

    std::deque<Chunk> m_chunks;
    uint64_t m_firstChunk = 0;   // number of m_chunks.front()
    size_t m_unused = 0;         // of the chunks held
    std::unordered_map<const unsigned char*, PageBlock> m_own;   // spans with memory of their own
    size_t m_ownBytes = 0;
};
