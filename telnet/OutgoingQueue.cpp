#include "telnet/OutgoingQueue.h"

bool OutgoingQueue::Append(const std::string& bytes)
{
    if (bytes.size() > m_limit - Size()) return false;
    m_bytes.append(bytes);
    return true;
}

void OutgoingQueue::Drain(const std::function<size_t(const char*, size_t)>& write)
{
    while (!Empty()) {
        const size_t taken = write(m_bytes.data() + m_sent, Size());
        if (taken == 0) break;
        m_sent += taken;
    }
    // Written bytes are dropped once they are the larger part, so the queue never copies much.
    if (m_sent > 0 && m_sent >= m_bytes.size() / 2) {
        m_bytes.erase(0, m_sent);
        m_sent = 0;
    }
}

void OutgoingQueue::Clear()
{
    m_bytes.clear();
    m_sent = 0;
}
