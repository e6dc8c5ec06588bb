/*
 * Passes received text through a line filter whose sink writes to the pane; replaying and live
 * feeding both end in a flush, so that a matching line shows before its line end arrives.
 */
#include "filter/PaneFilter.h"

#include "connection/ReceivedHistory.h"
#include "output/OutputView.h"

#include <string>

PaneFilter::PaneFilter(OutputView& pane, const wxString& filter)
    : m_pane(pane), m_sink(pane), m_filter(filter, m_sink, ResetColours())
{
}

void PaneFilter::Replay(const ReceivedHistory& history)
{
    m_pane.Clear();
    std::wstring entry;   // one buffer for all entries
    for (size_t i = 0; i < history.size(); ++i) {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(history.Data(i));
        entry.assign(bytes, bytes + history.Length(i));
        m_filter.Feed(entry.data(), entry.data() + entry.size());
    }
    // Lines that ended within the history are out already; this shows the open one.
    m_filter.Flush();
}

void PaneFilter::Feed(const wxString& entry)
{
    m_filter.Feed(entry);
    m_filter.Flush();
}

void PaneFilter::Finish() { m_filter.Finish(); }
