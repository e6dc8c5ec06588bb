#pragma once

#include "telnet/GameDataMessage.h"

#include <wx/string.h>

#include <cstddef>
#include <deque>
#include <memory>
#include <string>

// The last GMCP and MSDP messages of a game, as a script writer reads them: protocol, name and
// value in a line.
class GameDataLog
{
public:
    // A message as the log keeps it. Its value is written out only when someone looks: a game sends
    // thousands a minute that nobody may read.
    class Entry
    {
    public:
        explicit Entry(const GameDataMessage& message);
        wxString Protocol() const;
        wxString Name() const { return wxString::FromUTF8(m_name); }
        // The value in one line, cut short when long.
        const wxString& Value() const;

    private:
        GameDataProtocol m_protocol;
        std::string m_name;
        // The value until it is written out; a large one is written out at once, never kept whole.
        mutable std::shared_ptr<const nlohmann::json> m_value;
        mutable wxString m_line;
    };
    static constexpr size_t kMaxEntries = 1000;

    void Add(const GameDataMessage& message);
    const std::deque<Entry>& Entries() const { return m_entries; }

private:
    std::deque<Entry> m_entries;
};
