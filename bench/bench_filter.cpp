// Prints the cost of a filter run over the received-text history (reads of 512 characters), with a
// filter that matches about 1% of the lines and one that matches all, on its own and into a shown
// output pane; and the cost per received line of live capture.
//   bench_filter CORPUS [FILTER]   (under xvfb-run; FILTER defaults to "innkeeper!", ~1% of the corpus lines)
#include "bench/bench_colour_support.h"
#include "filter/LineFilter.h"
#include "filter/OutputLineSink.h"

#include <wx/arrstr.h>

namespace {

class CountingSink : public LineFilterSink
{
public:
    void Run(const wxChar*, std::size_t length, const TextColours&) override { characters += length; }
    void LineEnd() override { ++lines; }
    std::size_t characters = 0, lines = 0;
};

// A filter run as a filter window does it: clear, replay the whole history, end the last line.
double Replay(const wxArrayString& history, const wxString& filterText, LineFilterSink& sink)
{
    const auto start = std::chrono::steady_clock::now();
    LineFilter filter(filterText, sink);
    for (const wxString& entry : history) filter.Feed(entry);
    filter.Finish();
    return bench::Seconds(start);
}

void FilterRuns(const wxArrayString& history, std::size_t historyChars, const wxString& filterText,
                std::size_t allLines, OutputView& pane)
{
    CountingSink counted;
    const double alone = Replay(history, filterText, counted);
    pane.Clear();
    const auto start = std::chrono::steady_clock::now();
    OutputLineSink paneSink(pane);
    Replay(history, filterText, paneSink);
    bench::Pump();
    const double intoPane = bench::Seconds(start);
    std::printf("filter \"%s\" over %.1f MB in %zu reads: %zu of %zu lines (%.2f%%); filter alone %.3f s, "
                "into a shown pane %.3f s\n",
                static_cast<const char*>(filterText.utf8_str()), historyChars / bench::Megabyte, history.size(),
                counted.lines, allLines, 100.0 * counted.lines / allLines, alone, intoPane);
}

// Live capture: each read is fed as it arrives and what matches is shown at once.
void LiveCapture(const wxArrayString& history, const wxString& filterText, std::size_t allLines, LineFilterSink& sink,
                 const char* what)
{
    LineFilter filter(filterText, sink);
    const auto start = std::chrono::steady_clock::now();
    for (const wxString& entry : history) {
        filter.Feed(entry);
        filter.Flush();
    }
    const double seconds = bench::Seconds(start);
    std::printf("live capture \"%s\" into %s: %.3f s for %zu received lines = %.0f ns per line\n",
                static_cast<const char*>(filterText.utf8_str()), what, seconds, allLines, seconds * 1e9 / allLines);
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(bench::BenchApp);

int main(int argc, char** argv)
{
    const std::wstring corpus = bench::CorpusFromArguments(argc, argv, "[FILTER]");
    if (corpus.empty()) return 1;
    const wxString rare = argc > 2 ? wxString::FromUTF8(argv[2]) : wxString("innkeeper!");
    bench::WxSession wx(argc, argv);
    if (!wx.Ok()) return 1;

    wxArrayString history;
    for (const std::wstring& read : bench::Reads(corpus)) history.Add(wxString(read.data(), read.size()));
    CountingSink everything;
    Replay(history, "", everything);

    bench::ShownPane shown;
    OutputView* pane = &shown.Pane();
    FilterRuns(history, corpus.size(), rare, everything.lines, *pane);
    FilterRuns(history, corpus.size(), "", everything.lines, *pane);

    CountingSink counted;
    LiveCapture(history, rare, everything.lines, counted, "a counting sink");
    pane->Clear();
    OutputLineSink paneSink(*pane);
    LiveCapture(history, rare, everything.lines, paneSink, "a shown pane");
    return 0;
}
