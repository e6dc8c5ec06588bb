#pragma once

#include <cstddef>

// A large block of memory straight from the system, for stores that fill with received text for the
// whole session. Where the system allows, it is backed by huge pages: filling tens of megabytes a
// few kilobytes at a time otherwise costs a page fault every 4 KB, a large share of the time spent
// taking in a flood (more so on a virtual machine).
class PageBlock
{
public:
    // The size huge pages come in, and so the size worth asking for.
    static constexpr size_t kHugePage = size_t(2) << 20;

    PageBlock() = default;
    // At least `bytes`, in whole huge pages from kHugePage on; throws std::bad_alloc when the system
    // has no memory to give.
    explicit PageBlock(size_t bytes);
    ~PageBlock();
    PageBlock(PageBlock&& other) noexcept;
    PageBlock& operator=(PageBlock&& other) noexcept;
    PageBlock(const PageBlock&) = delete;
    PageBlock& operator=(const PageBlock&) = delete;

    char* data() const { return m_data; }
    size_t size() const { return m_size; }

private:
    char* m_data = nullptr;
    size_t m_size = 0;
};
