#pragma once

#include <cstddef>
#include <list>
#include <unordered_map>
#include <utility>

// A map that holds at most `capacity` entries, dropping the least recently used one to make room:
// for things that are costly to make and cheap to make again, such as fonts and colours per style.
template <typename Key, typename Value>
class LruCache
{
public:
    explicit LruCache(std::size_t capacity) : m_capacity(capacity < 1 ? 1 : capacity) {}

    // The value for the key, made by make() when it is not held.
    template <typename Make>
    Value& Get(const Key& key, Make&& make)
    {
        auto found = m_index.find(key);
        if (found != m_index.end()) {
            m_order.splice(m_order.begin(), m_order, found->second);
            return found->second->second;
        }
        if (m_order.size() >= m_capacity) {
            m_index.erase(m_order.back().first);
            m_order.pop_back();
        }
        m_order.emplace_front(key, make());
        m_index.emplace(key, m_order.begin());
        return m_order.front().second;
    }

    void Clear()
    {
        m_index.clear();
        m_order.clear();
    }
    std::size_t Size() const { return m_order.size(); }
    std::size_t Capacity() const { return m_capacity; }

private:
    using Entry = std::pair<Key, Value>;
    std::size_t m_capacity;
    std::list<Entry> m_order;   // most recently used first
    std::unordered_map<Key, typename std::list<Entry>::iterator> m_index;
};
