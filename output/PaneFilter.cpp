#include "output/PaneFilter.h"

#include "output/OutputView.h"

#include <wx/evtloop.h>

#include <chrono>

PaneFilter::PaneFilter(OutputView& pane, const wxString& filter, const AnsiPalette& palette)
    : m_pane(pane), m_sink(pane), m_filter(filter, m_sink, ResetColours(), palette)
{
    m_slices.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        ShowEntries(kSliceMilliseconds);
        ScheduleSlice();
    });
}

PaneFilter::~PaneFilter() { m_slices.Stop(); }

void PaneFilter::Follow(ReceivedHistory& history)
{
    m_slices.Stop();
    m_pane.Clear();
    history.AddListener(*this);
    m_source = &history;
    m_next = history.FirstNumber();
    ShowEntries(kSliceMilliseconds);
    ScheduleSlice();
}

void PaneFilter::CatchUp()
{
    m_slices.Stop();
    ShowEntries(-1);
}

// A read received while the replay goes on waits its turn in the history; once caught up, it is shown
// at once, as the main pane shows it.
void PaneFilter::ReadAdded(uint64_t first, const StyledText* styled)
{
    if (m_slices.IsRunning()) return;
    // Caught up with the game: the read is shown as the session read it.
    if (styled && m_source && m_next == first && first >= m_source->FirstNumber()) {
        OutputView::AppendBatch batch(m_pane);
        m_filter.Feed(*styled);
        m_filter.Flush();
        m_next = m_source->EndNumber();
        return;
    }
    ShowEntries(kSliceMilliseconds);
    ScheduleSlice();
}

void PaneFilter::HistoryGone()
{
    m_slices.Stop();
    m_source = nullptr;
}

void PaneFilter::ShowEntries(long budgetMs)
{
    if (!m_source) return;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(budgetMs);
    OutputView::AppendBatch batch(m_pane);
    const uint64_t first = m_source->FirstNumber();
    if (m_next < first) m_next = first;   // dropped by the history's cap before their turn
    wxEventLoopBase* loop = budgetMs >= 0 ? wxEventLoopBase::GetActive() : nullptr;
    for (unsigned shown = 1; m_next < m_source->EndNumber(); ++shown) {
        m_source->Text(static_cast<size_t>(m_next - first), m_entry);
        m_filter.Feed(m_entry.data(), m_entry.data() + m_entry.size());
        ++m_next;
        if (budgetMs < 0) continue;
        if (Clock::now() >= deadline) break;
        // A key press or the game's text waiting ends the slice early: the player comes first.
        if (shown % 16 == 0 && loop && loop->Pending()) break;
    }
    // A prompt or any unfinished line that matches shows now; what comes later continues it.
    m_filter.Flush();

    if (!m_progress) return;
    if (Replaying()) {
        const uint64_t end = m_source->EndNumber();
        m_progress(double(m_next - first) / double(end - first));
        m_progressShown = true;
    } else if (m_progressShown) {
        m_progress(1.0);
        m_progressShown = false;
    }
}

void PaneFilter::ScheduleSlice()
{
    if (Replaying() && !m_slices.IsRunning()) m_slices.StartOnce(1);
}
