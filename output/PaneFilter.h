#pragma once

#include "filters/LineFilter.h"
#include "output/OutputLineSink.h"
#include "session/ReceivedHistory.h"

#include <wx/timer.h>

#include <cstdint>
#include <functional>
#include <string>

// Shows in an output pane the received lines that pass a filter: first what the history holds, then
// each read as it arrives, for as long as it lives (a new filter is a new PaneFilter). The history
// starts where the session did, in white on black, whatever the pane's style was left at.
//
// A long history is replayed in slices of a few milliseconds on a timer, so that the window stays
// free for the player and the game meanwhile; reads that arrive during the replay are taken in turn
// from the history. Entries that the history drops under a slow replay are skipped. Once caught up, a
// read is shown as the session read it into its colours, not read again.
class PaneFilter final : private ReceivedHistory::Listener
{
public:
    // Told after each slice how far the replay has come (0 to 1), and 1 once it is done.
    using Progress = std::function<void(double done)>;

    // The palette colours what is shown; it must outlive the filter.
    PaneFilter(OutputView& pane, const wxString& filter, const AnsiPalette& palette = AnsiPalette::Standard());
    ~PaneFilter();
    PaneFilter(const PaneFilter&) = delete;
    PaneFilter& operator=(const PaneFilter&) = delete;

    void SetProgressHandler(Progress progress) { m_progress = std::move(progress); }
    // Clears the pane and follows the history: a first slice is shown at once, the rest on the timer.
    void Follow(ReceivedHistory& history);
    // Until the replay has caught up with the history.
    bool Replaying() const { return m_source && m_next < m_source->EndNumber(); }
    // Shows all that is left of the replay now (benchmarks and tests that measure the whole of it).
    void CatchUp();
    // The palette changed in place: what is shown from now on follows it.
    void PaletteChanged() { m_filter.PaletteChanged(); }

    static constexpr int kSliceMilliseconds = 8;

private:
    void ReadAdded(uint64_t first, const StyledText* styled) override;
    void HistoryGone() override;
    // Shows entries until the history's end or until the time budget is spent (none: no limit).
    void ShowEntries(long budgetMs);
    void ScheduleSlice();

    OutputView& m_pane;
    OutputLineSink m_sink;
    LineFilter m_filter;
    ReceivedHistory* m_source = nullptr;
    uint64_t m_next = 0;   // session-wide number of the next entry to show
    std::wstring m_entry;  // one buffer for all entries
    wxTimer m_slices;
    Progress m_progress;
    bool m_progressShown = false;   // the handler was told of a replay not yet done
};
