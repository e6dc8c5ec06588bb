// Prints the cost of a filter run over the received-text history (reads of 512 characters), with a
// filter that matches about 1% of the lines and one that matches all, on its own and into a shown
// output pane; and the cost per received line of live capture.
//   bench_filter [CORPUS|SIZE] [FILTER]   (under xvfb-run; FILTER defaults to "Dagny says", ~1% of the corpus lines)
#include "bench/bench_colour_support.h"
#include "filters/LineFilter.h"
#include "output/PaneFilter.h"
#include "session/ReceivedHistory.h"

#include <wx/arrstr.h>
#include <wx/evtloop.h>

#include <algorithm>

namespace {

class CountingSink : public LineFilterSink
{
public:
    void Run(const wxChar*, std::size_t length, const TextColours&) override { characters += length; }
    void LineEnd() override { ++lines; }
    std::size_t characters = 0, lines = 0;
};

template <typename Work>
double Timed(Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return bench::Seconds(start);
}

std::size_t CountLines(const ReceivedHistory& history, const wxString& filterText)
{
    CountingSink counted;
    LineFilter filter(filterText, counted);
    for (size_t i = 0; i < history.size(); ++i) filter.Feed(history[i]);
    filter.Finish();
    return counted.lines;
}

// A filter run as a filter window does it: clear the pane, replay the whole history. Once at a stretch,
// and once in slices on the event loop as the window runs it, with the longest time the loop was held.
void FilterRuns(ReceivedHistory& history, std::size_t historyChars, const wxString& filterText,
                std::size_t allLines, OutputView& pane)
{
    std::size_t shown = 0;
    const double alone = Timed([&] { shown = CountLines(history, filterText); });
    const double intoPane = Timed([&] {
        PaneFilter filter(pane, filterText);
        filter.Follow(history);
        filter.CatchUp();
        bench::Pump();
    });
    double longest = 0;
    std::size_t events = 0;
    const double sliced = Timed([&] {
        PaneFilter filter(pane, filterText);
        filter.Follow(history);
        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        while (filter.Replaying()) {
            const auto start = std::chrono::steady_clock::now();
            loop->Dispatch();
            longest = std::max(longest, bench::Seconds(start));
            ++events;
        }
        bench::Pump();
    });
    std::printf("filter \"%s\" over %.1f MB in %zu reads: %zu of %zu lines (%.2f%%); filter alone %.3f s, "
                "into a shown pane %.3f s; in slices %.3f s, %zu events, the loop held at most %.1f ms\n",
                static_cast<const char*>(filterText.utf8_str()), historyChars / bench::Megabyte, history.size(),
                shown, allLines, 100.0 * shown / allLines, alone, intoPane, sliced, events, longest * 1e3);
}

void PrintLiveCapture(const wxString& filterText, const char* into, double seconds, std::size_t allLines)
{
    std::printf("live capture \"%s\" into %s: %.3f s for %zu received lines = %.0f ns per line\n",
                static_cast<const char*>(filterText.utf8_str()), into, seconds, allLines, seconds * 1e9 / allLines);
}

// Live capture: each read is fed as it arrives and what matches is shown at once.
void LiveCapture(const ReceivedHistory& history, const wxString& filterText, std::size_t allLines, OutputView& pane)
{
    CountingSink counted;
    LineFilter filter(filterText, counted);
    PrintLiveCapture(filterText, "a counting sink", Timed([&] {
                         for (size_t i = 0; i < history.size(); ++i) {
                             filter.Feed(history[i]);
                             filter.Flush();
                         }
                     }),
                     allLines);
    ReceivedHistory live;
    PaneFilter capture(pane, filterText);
    capture.Follow(live);
    PrintLiveCapture(filterText, "a shown pane (adding to the history included)", Timed([&] {
                         for (size_t i = 0; i < history.size(); ++i) live.Add(history[i]);
                         bench::Pump();
                     }),
                     allLines);
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(bench::BenchApp);

int main(int argc, char** argv)
{
    const std::wstring corpus = bench::CorpusFromArguments(argc, argv, "[FILTER]");
    if (corpus.empty()) return 1;
    const wxString rare = argc > 2 ? wxString::FromUTF8(argv[2]) : wxString("Dagny says");
    bench::WxSession wx(argc, argv);
    if (!wx.Ok()) return 1;
    wxEventLoopGuarantor loop;

    ReceivedHistory history;
    for (const std::wstring& read : bench::Reads(corpus)) history.Add(wxString(read.data(), read.size()));
    const std::size_t allLines = CountLines(history, "");

    bench::ShownPane shown;
    FilterRuns(history, corpus.size(), rare, allLines, shown.Pane());
    FilterRuns(history, corpus.size(), "", allLines, shown.Pane());
    LiveCapture(history, rare, allLines, shown.Pane());
    return 0;
}
