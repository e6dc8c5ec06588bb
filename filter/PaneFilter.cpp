#include "filter/PaneFilter.h"

#include "output/OutputView.h"

PaneFilter::PaneFilter(OutputView& pane, const wxString& filter)
    : m_pane(pane), m_sink(pane), m_filter(filter, m_sink, ResetColours())
{
}

void PaneFilter::Replay(const wxArrayString& history)
{
    m_pane.Clear();
    for (const wxString& entry : history) m_filter.Feed(entry);
    m_filter.Flush();
}

void PaneFilter::Feed(const wxString& entry)
{
    m_filter.Feed(entry);
    m_filter.Flush();
}
