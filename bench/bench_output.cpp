// Figures for the output pane: append speed over a 20 MB coloured stream, paint time of a full
// screen, and memory per byte of text held.
//   xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" build/bench/bench_output [CORPUS|SIZE] [MB]
//   (a SIZE such as 20M makes that corpus on demand; see bench/BenchCorpus.h)
#include "bench/BenchCorpus.h"
#include "bench/BenchProcess.h"
#include "output/OutputView.h"
#include "output/colourise.h"
#include "session/ReceivePath.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>
#include <wx/stopwatch.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using bench::CpuSeconds;
using bench::ResidentKiB;
using bench::XServerStat;

namespace {

class BenchApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

// One read of server bytes as the receive path hands it on: telnet commands taken out, bytes as
// characters, an escape sequence cut at the end held back for the next read; then written in its
// colours by the colour writer.
class ChunkWriter
{
public:
    explicit ChunkWriter(OutputView* view) : m_view(view) {}

    void Write(const unsigned char* data, size_t length)
    {
        m_receive.Read(data, length, m_read);
        Colourise(m_read.text, m_view);
    }

private:
    OutputView* m_view;
    ReceivePath m_receive;
    ReceivedRead m_read;
};

void PumpEvents()
{
    wxTheApp->Yield(true);
    wxTheApp->ProcessPendingEvents();
}

// Appends the corpus in 512-byte reads. With passPerRead, the event loop runs after every read, as
// when each read is a socket event; otherwise it runs once every 16 ms, so that the figures show
// the view's own cost (appending and painting at a screen's rate) without the loop's cost per pass.
int g_paints = 0;

void AppendCorpus(OutputView* view, const std::vector<unsigned char>& corpus, bool passPerRead,
                  const std::string& xserver)
{
    g_paints = 0;
    const size_t mb = 1 << 20, chunk = 512;
    ChunkWriter writer(view);
    std::vector<double> wallPerMb;
    double cpuStart = CpuSeconds("/proc/self/stat");
    double serverStart = xserver.empty() ? 0 : CpuSeconds(xserver);
    double inAppend = 0;
    wxStopWatch total, perMb, split, sincePump;
    for (size_t at = 0; at < corpus.size(); at += chunk) {
        split.Start();
        writer.Write(corpus.data() + at, std::min(chunk, corpus.size() - at));
        inAppend += split.TimeInMicro().ToDouble() / 1e6;
        if (passPerRead || sincePump.Time() >= 16) {
            PumpEvents();
            sincePump.Start();
        }
        if ((at + chunk) % mb == 0) {
            wallPerMb.push_back(perMb.TimeInMicro().ToDouble() / 1e6);
            perMb.Start();
        }
    }
    PumpEvents();
    double seconds = total.TimeInMicro().ToDouble() / 1e6;
    double cpu = CpuSeconds("/proc/self/stat") - cpuStart;
    double server = xserver.empty() ? 0 : CpuSeconds(xserver) - serverStart;
    double size = corpus.size() / double(mb);
    auto rate = [&](size_t i) { return i < wallPerMb.size() ? 1.0 / wallPerMb[i] : 0.0; };
    std::printf("append (%s): %.1f MB in %.2f s = %.1f MB/s; 1st MB %.1f MB/s, 5th MB %.1f MB/s, last full MB %.1f MB/s\n",
                passPerRead ? "an event-loop pass per read" : "event loop every 16 ms", size, seconds, size / seconds,
                rate(0), rate(4), rate(wallPerMb.size() - 1));
    std::printf("    %.2f s in AppendText calls (with the inserted event and its handler), %.2f s in the event loop "
                "(%d paints); CPU: %.2f s here + %.2f s X server = %.1f MB per CPU second\n",
                inAppend, seconds - inAppend, g_paints, cpu, server, size / (cpu + server));
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    const std::string path = bench::CorpusFile(argc > 1 ? argv[1] : nullptr);
    if (path.empty()) {
        std::fprintf(stderr, "usage: %s [CORPUS|SIZE] [MB]\n", argv[0]);
        return 2;
    }
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    std::vector<unsigned char> corpus(file ? static_cast<size_t>(file.tellg()) : 0);
    file.seekg(0);
    file.read(reinterpret_cast<char*>(corpus.data()), static_cast<std::streamsize>(corpus.size()));
    if (corpus.empty()) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 2;
    }
    if (argc > 2) corpus.resize(std::min(corpus.size(), static_cast<size_t>(std::atol(argv[2])) << 20));

    if (!wxEntryStart(argc, argv)) return 2;
    wxTheApp->CallOnInit();
    int rc = 0;
    {
        wxEventLoopGuarantor loop;
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1920, 1080));
        auto* view = new OutputView(frame, 10002);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(view, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        // What the main window does after each append.
        view->Bind(EVT_OUTPUT_CONTENT_INSERTED, [view](wxCommandEvent&) {
            if (view->IsFollowingEnd()) view->ShowPosition(view->GetInsertionPoint());
        });
        view->Bind(wxEVT_PAINT, [](wxPaintEvent& event) {
            ++g_paints;
            event.Skip();
        });
        for (int i = 0; i < 50; ++i) {
            PumpEvents();
            wxMilliSleep(2);
        }
        const std::string xserver = XServerStat();
        if (xserver.empty()) std::printf("(X server process not found: its CPU time is not counted)\n");

        // A first megabyte warms up what a new process does once (the toolkit's first paints, the
        // X server's glyph cache, the allocator's first growth); it is shown, then cleared away.
        std::printf("warm-up: ");
        AppendCorpus(view, std::vector<unsigned char>(corpus.begin(), corpus.begin() + std::min(corpus.size(), size_t(1) << 20)),
                     false, xserver);
        view->Clear();

        // (1) Append speed, and (3) memory after the first run.
        long rssBefore = ResidentKiB();
        AppendCorpus(view, corpus, false, xserver);
        long rssAfter = ResidentKiB();
        double held = static_cast<double>(view->GetLastPosition());
        std::printf("memory: %.0f characters held in %d lines; the buffer's own count %.2f bytes per character; "
                    "RSS grew %.1f MB = %.2f bytes per character (buffer, wrap layout, allocator)\n",
                    held, view->GetNumberOfLines(), view->GetMemoryUsed() / held,
                    (rssAfter - rssBefore) / 1024.0, (rssAfter - rssBefore) * 1024.0 / held);
        view->Clear();
        AppendCorpus(view, corpus, true, xserver);

        // (2) Paint: a full screen of coloured text, repainted at once.
        for (int i = 0; i < 20; ++i) PumpEvents();
        g_paints = 0;
        int& paints = g_paints;
        const int rounds = 100;
        double cpuBefore = CpuSeconds("/proc/self/stat");
        double serverBefore = xserver.empty() ? 0 : CpuSeconds(xserver);
        wxStopWatch paint;
        for (int i = 0; i < rounds; ++i) {
            view->Refresh(false);
            view->Update();
        }
        double ms = paint.TimeInMicro().ToDouble() / 1000.0;
        double cpuMs = (CpuSeconds("/proc/self/stat") - cpuBefore) * 1000.0;
        double serverMs = xserver.empty() ? 0 : (CpuSeconds(xserver) - serverBefore) * 1000.0;
        wxSize size = view->GetClientSize();
        std::printf("paint: %dx%d pixels, %d rows of coloured text: %.2f ms per full paint (wall clock, %d paints); "
                    "CPU per paint %.2f ms here + %.2f ms X server\n", size.x, size.y, size.y / view->GetCharHeight(),
                    paints ? ms / paints : 0.0, paints, paints ? cpuMs / paints : 0.0, paints ? serverMs / paints : 0.0);
        if (paints == 0) rc = 1;
        frame->Destroy();
        for (int i = 0; i < 10; ++i) PumpEvents();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
