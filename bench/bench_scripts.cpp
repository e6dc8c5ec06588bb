// What scripts cost per received line, without the socket: the corpus is read in reads of 16 KB as the
// receive path gives them and into its colours as the game session does (timed on its own), then written
// into an output pane once through Colourise alone, once through the scripted pane with no scripts (the
// cost must be the same) and once with the busy set of scripts. The scripted pane holds the reads of one
// turn of reading (16 reads) and writes them together, as the main window does.
// Prints nanoseconds of CPU time per line and MB/s for each.
//
//   bench_scripts CORPUS   (under xvfb-run when there is no display)
#include "bench/BenchCorpus.h"
#include "bench/bench_busy_scripts.h"
#include "output/OutputView.h"
#include "output/ScriptedOutput.h"
#include "output/colourise.h"
#include "scripting/ScriptEngine.h"
#include "session/ReceivePath.h"
#include "text/StyledText.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/arrstr.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class BenchApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

class QuietHost : public ScriptHost
{
public:
    void SendCommand(const wxString&) override { ++sent; }
    void Echo(const wxString&) override { ++echoed; }
    void ToFilterWindow(const wxString&, const wxString&) override { ++filtered; }
    void WakeTimersIn(uint64_t) override {}
    size_t sent = 0, echoed = 0, filtered = 0;
};

// CPU seconds of this process: on a busy machine the wall clock mostly measures the other processes.
template <typename Read, typename Write>
double Seconds(const std::vector<Read>& reads, Write&& write)
{
    const std::clock_t start = std::clock();
    for (const Read& read : reads) write(read);
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

constexpr size_t kReadSize = 16 * 1024;

} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    const std::string path = bench::CorpusFile(argc > 1 ? argv[1] : nullptr);
    if (path.empty()) {
        std::fprintf(stderr, "usage: %s [CORPUS|SIZE]\n", argv[0]);
        return 2;
    }
    std::ifstream file(path, std::ios::binary);
    const std::string corpus((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (corpus.empty()) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 2;
    }
    if (!wxEntryStart(argc, argv)) return 2;
    wxTheApp->CallOnInit();

    // The text of each read, as the receive path makes it.
    std::vector<wxString> reads;
    ReceivePath receive;
    ReceivedRead read;
    for (size_t offset = 0; offset < corpus.size(); offset += kReadSize) {
        receive.Read(reinterpret_cast<const unsigned char*>(corpus.data()) + offset,
                     std::min<size_t>(kReadSize, corpus.size() - offset), read);
        reads.push_back(read.text);
    }
    const size_t lines = static_cast<size_t>(std::count(corpus.begin(), corpus.end(), '\n'));
    const double mb = corpus.size() / 1e6;

    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1200, 900));
    auto* pane = new OutputView(frame);
    // Every line stays in the pane, so that the scripts alone see each line of the corpus once, as the
    // scripted pane did.
    pane->SetMaxLines(lines + 1);
    frame->Show();
    QuietHost host;
    // The corpus comes at memory speed: its triggers' commands, which play would spread over an evening,
    // come within a second here, and the guard against trigger loops would refuse them.
    ScriptLimits limits;
    limits.sendLoop = SendLoopLimits{0, 0, 0};
    ScriptEngine engine(host, limits);
    ScriptedOutput scripted(*pane, engine);
    auto report = [&](const char* what, double seconds) {
        std::printf("%-42s %6.0f ns/line  %6.1f MB/s (CPU time)\n", what, seconds * 1e9 / lines, mb / seconds);
    };

    // Timed as the session reads: into one StyledText that keeps its room from read to read.
    AnsiParser parser;
    StyledText reading;
    report("reading escape sequences", Seconds(reads, [&](const wxString& text) {
               reading.Clear(parser.Colours());
               reading.Parse(parser, text);
           }));
    std::vector<StyledText> styled(reads.size());
    AnsiParser again;
    for (size_t i = 0; i < reads.size(); ++i) {
        styled[i].Clear(again.Colours());
        styled[i].Parse(again, reads[i]);
    }
    report("Colourise alone", Seconds(styled, [&](const StyledText& text) { Colourise(text, pane); }));
    pane->Clear();
    size_t held = 0;
    auto scriptedRead = [&](const StyledText& text) {
        scripted.Hold(text);
        if (++held % 16 == 0) scripted.Flush();
    };
    report("scripted pane, no scripts", Seconds(styled, scriptedRead));
    scripted.Flush();
    pane->Clear();
    engine.Load(BusyScripts());
    report("scripted pane, 100 triggers 20 highlights", Seconds(styled, scriptedRead));
    scripted.Flush();
    // The scripts alone, on the visible text of each line.
    std::vector<wxString> visible;
    for (wxString line : wxSplit(pane->GetValue(), '\n', 0)) visible.push_back(line);
    const std::clock_t start = std::clock();
    for (const wxString& line : visible) {
        engine.OnLine(line);
        engine.DeliverQueued();
    }
    report("the scripts alone", static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
    std::printf("%zu lines; the scripts sent %zu commands, echoed %zu notes, filtered %zu lines\n", lines, host.sent,
                host.echoed, host.filtered);

    frame->Destroy();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
