#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Bytes waiting to go to the server. Whole commands go in; the socket takes what it can without
// waiting, and the rest stays here, in order, until the socket can take more. A command that does
// not fit is refused whole, so the server never sees half of one.
class OutgoingQueue
{
public:
    static constexpr size_t kDefaultLimit = 1 << 20;

    explicit OutgoingQueue(size_t limit = kDefaultLimit) : m_limit(limit) {}

    // Queues the bytes unless they would take the queue past its limit.
    bool Append(const std::string& bytes);

    // Hands the waiting bytes to write, which returns how many it took (0 when the socket is full),
    // until it takes none or nothing is left.
    void Drain(const std::function<size_t(const char*, size_t)>& write);

    size_t Size() const { return m_bytes.size() - m_sent; }
    bool Empty() const { return Size() == 0; }
    void Clear();

private:
    size_t m_limit;
    std::string m_bytes;
    size_t m_sent = 0;   // bytes at the front already written
};
