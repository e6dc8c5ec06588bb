#pragma once

#include "telnet/GameDataMessage.h"

#include <wx/string.h>

#include <cstddef>
#include <deque>

// The last GMCP and MSDP messages of a game, as a script writer reads them: protocol, name and
// value in a line.
class GameDataLog
{
public:
    struct Entry
    {
        wxString protocol;
        wxString name;
        wxString value;
    };
    static constexpr size_t kMaxEntries = 1000;

    void Add(const GameDataMessage& message);
    const std::deque<Entry>& Entries() const { return m_entries; }

private:
    std::deque<Entry> m_entries;
};
