#pragma once

#include "filter/LineFilter.h"
#include "filter/OutputLineSink.h"

class OutputView;
class ReceivedHistory;

// Adds to a pane the received lines that contain a text, first from the history, then live as each
// read arrives. A line shows as soon as it matches, even before it ends.
class SubWindowCapture
{
public:
    SubWindowCapture(OutputView& pane, const wxString& filter, const ReceivedHistory& history);
    void Received(const wxString& text);

private:
    OutputLineSink m_sink;
    LineFilter m_filter;
};
