/*
 * Maps private memory straight from the kernel and unmaps it on destruction. Requests below
 * kHugePage take whole system pages; larger ones take whole huge pages at an aligned address. Each
 * block owns one mapping, which a move hands over.
 */
#include "text/PageBlock.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>
#include <utility>

namespace {

size_t RoundUp(size_t bytes, size_t unit)
{
    // The division drops the remainder: 5000 bytes in units of 4096 give 9095 / 4096 = 2 units,
    // 8192 bytes.
    return (bytes + unit - 1) / unit * unit;
}

} // namespace

PageBlock::PageBlock(size_t bytes)
{
    if (bytes < kHugePage) {
        // mmap refuses a length of zero, so an empty request takes one page.
        m_size = RoundUp(bytes == 0 ? 1 : bytes, static_cast<size_t>(sysconf(_SC_PAGESIZE)));
        void* at = mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at == MAP_FAILED) throw std::bad_alloc();
        m_data = static_cast<char*>(at);
        return;
    }
    m_size = RoundUp(bytes, kHugePage);
    // Huge pages need an aligned range: map a huge page more and give back what lies outside it.
    const size_t mapped = m_size + kHugePage;
    void* at = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) throw std::bad_alloc();
    char* start = static_cast<char*>(at);
    // For a 2 MB block mapped at 3 MB, the 4 MB mapping ends at 7 MB: aligned is 4 MB, and 3 to 4
    // and 6 to 7 are given back.
    char* aligned = reinterpret_cast<char*>(RoundUp(reinterpret_cast<uintptr_t>(start), kHugePage));
    if (aligned > start) munmap(start, static_cast<size_t>(aligned - start));
    char* end = aligned + m_size;
    char* mappedEnd = start + mapped;
    if (mappedEnd > end) munmap(end, static_cast<size_t>(mappedEnd - end));
#ifdef MADV_HUGEPAGE
    // Only advice: without huge pages the block works the same, a page at a time.
    madvise(aligned, m_size, MADV_HUGEPAGE);
#endif
    m_data = aligned;
}

PageBlock::~PageBlock()
{
    if (m_data) munmap(m_data, m_size);
}

PageBlock::PageBlock(PageBlock&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
{
}

PageBlock& PageBlock::operator=(PageBlock&& other) noexcept
{
    // Without this test a self-move would unmap the memory and keep pointing to it.
    if (this != &other) {
        if (m_data) munmap(m_data, m_size);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}
