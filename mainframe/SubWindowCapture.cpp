#include "mainframe/SubWindowCapture.h"

#include "output/OutputView.h"

SubWindowCapture::SubWindowCapture(OutputView& pane, const wxString& filter, const wxArrayString& history)
    : m_sink(pane), m_filter(filter, m_sink)
{
    for (const wxString& entry : history) m_filter.Feed(entry);
    m_filter.Flush();
}

void SubWindowCapture::Received(const wxString& text)
{
    m_filter.Feed(text);
    m_filter.Flush();
}
