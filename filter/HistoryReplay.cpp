/*
 * Widens each stored read byte by byte, so that every byte becomes one character from 0 to 255,
 * and feeds the filter in index order, leaving the last line unflushed.
 */
#include "filter/HistoryReplay.h"

#include "connection/ReceivedHistory.h"
#include "filter/LineFilter.h"

#include <string>

void Replay(const ReceivedHistory& history, LineFilter& filter)
{
    std::wstring entry;   // one buffer for all entries
    for (size_t i = 0; i < history.size(); ++i) {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(history.Data(i));
        entry.assign(bytes, bytes + history.Length(i));
        filter.Feed(entry.data(), entry.data() + entry.size());
    }
}
