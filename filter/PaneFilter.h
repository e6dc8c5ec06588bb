#pragma once

#include "filter/LineFilter.h"
#include "filter/OutputLineSink.h"

class ReceivedHistory;

// Shows in an output pane the received lines that pass a filter: the whole history again, and then,
// for a live capture, each entry as it is received. The history starts where the session did, in
// white on black, whatever the pane's style was left at.
class PaneFilter
{
public:
    PaneFilter(OutputView& pane, const wxString& filter);
    PaneFilter(const PaneFilter&) = delete;
    PaneFilter& operator=(const PaneFilter&) = delete;

    // Clears the pane and shows the matching lines of the whole history, the unfinished last line
    // included; entries fed later continue that line.
    void Replay(const ReceivedHistory& history);
    // Adds an entry received after the replay: what matches is shown at once.
    void Feed(const wxString& entry);
    // Ends the unfinished last line, for a pane that shows a snapshot and not the game live.
    void Finish();

private:
    OutputView& m_pane;
    OutputLineSink m_sink;
    LineFilter m_filter;
};
