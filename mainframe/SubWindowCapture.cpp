/*
 * Feeds the replayed history, then each later read, through one and the same filter, flushing
 * after every feed.
 */
#include "mainframe/SubWindowCapture.h"

#include "filter/HistoryReplay.h"

SubWindowCapture::SubWindowCapture(OutputView& pane, const wxString& filter, const ReceivedHistory& history)
    : m_sink(pane), m_filter(filter, m_sink)
{
    Replay(history, m_filter);
    m_filter.Flush();
}

void SubWindowCapture::Received(const wxString& text)
{
    m_filter.Feed(text);
    m_filter.Flush();
}
