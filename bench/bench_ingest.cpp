// End-to-end ingest: a server process streams a corpus over loopback, through a small send buffer, to
// the real main window shown on the display, as fast as the client reads. Prints MB/s, the client's
// CPU seconds and its peak RSS.
//
//   bench_ingest [CORPUS|SIZE] [SEND_BUFFER_BYTES] [--total SIZE] [--truecolour] [--max-lines N] [--scripts]
//
// CORPUS is a file, or SIZE (default 20M) a corpus made on demand (bench/BenchCorpus.h); --truecolour
// makes it with a 24-bit colour on every character. --total sends the corpus again and again up to
// that many bytes (a flood, e.g. 2G) and prints the RSS once a second, to show whether memory stays
// bounded once the line cap is reached. --max-lines sets the main window's line cap first. --scripts
// loads 100 triggers (plain text, Lua patterns and regular expressions, some firing on most lines) and
// 20 highlights, as a player with a busy set of scripts would have.
// Under xvfb-run when there is no display.
#include "bench/BenchCorpus.h"
#include "mainframe/Ids.h"
#include "mainframe/Ombrel.h"
#include "output/OutputView.h"
#include "app/OmbrelApp.h"
#include "bench/bench_busy_scripts.h"
#include "filter/ScriptStore.h"
#include "app/SettingsLocation.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/socket.h>
#include <wx/statusbr.h>
#include <wx/timer.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class BenchApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

struct Options
{
    const char* corpus = nullptr;
    int sendBuffer = 64 * 1024;
    uint64_t total = 0;   // 0: the corpus once
    bool truecolour = false;
    size_t maxLines = 0;  // 0: the window's own
    bool scripts = false;
};

uint64_t ParseSize(const char* text)
{
    char* end = nullptr;
    uint64_t n = std::strtoull(text, &end, 10);
    switch (*end) {
    case 'K': return n * 1000;
    case 'M': return n * 1000 * 1000;
    case 'G': return n * 1000 * 1000 * 1000;
    default: return n;
    }
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--truecolour") {
            options.truecolour = true;
        } else if (arg == "--scripts") {
            options.scripts = true;
        } else if (arg == "--total" && i + 1 < argc) {
            options.total = ParseSize(argv[++i]);
        } else if (arg == "--max-lines" && i + 1 < argc) {
            options.maxLines = static_cast<size_t>(ParseSize(argv[++i]));
        } else if (arg.rfind("--", 0) == 0) {
            return false;
        } else if (positional++ == 0) {
            options.corpus = argv[i];
        } else {
            options.sendBuffer = std::atoi(argv[i]);
        }
    }
    return true;
}

// Current resident memory, from /proc (the peak is in getrusage).
double RssMegabytes()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Listens on a kernel-chosen port; the child process reads the corpus file and sends it to the first
// client, again and again up to `total` bytes. Only the child ever holds the corpus, so that none of
// it counts in the client's memory.
int StartServer(const std::string& path, int sendBuffer, uint64_t total, pid_t* child)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 1) != 0) {
        std::perror("listen");
        return -1;
    }
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    *child = fork();
    if (*child == 0) {
        std::ifstream file(path, std::ios::binary);
        const std::string corpus((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const int client = accept(listener, nullptr, nullptr);
        setsockopt(client, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
        uint64_t sent = 0;
        if (total == 0) total = corpus.size();
        while (sent < total && !corpus.empty()) {
            const size_t at = static_cast<size_t>(sent % corpus.size());
            const size_t want = static_cast<size_t>(std::min<uint64_t>(corpus.size() - at, total - sent));
            const ssize_t n = send(client, corpus.data() + at, want, MSG_NOSIGNAL);
            if (n <= 0) _exit(1);
            sent += static_cast<uint64_t>(n);
        }
        // What the client sent (scripts answer the game) is read before closing: closing with unread
        // input would reset the connection and throw away text the client has not read yet.
        shutdown(client, SHUT_WR);
        char sink[4096];
        while (recv(client, sink, sizeof sink, 0) > 0) {
        }
        close(client);
        _exit(0);
    }
    close(listener);
    return ntohs(address.sin_port);
}

double CpuSeconds(const rusage& usage)
{
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    Options options;
    const bool parsed = ParseOptions(argc, argv, options);
    const std::string path = parsed ? bench::CorpusFile(options.corpus, options.truecolour) : std::string();
    if (path.empty()) {
        std::fprintf(stderr, "usage: %s [CORPUS|SIZE] [SEND_BUFFER_BYTES] [--total SIZE] [--truecolour] "
                             "[--max-lines N] [--scripts]\n", argv[0]);
        return 2;
    }
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    const uint64_t corpusSize = file ? static_cast<uint64_t>(file.tellg()) : 0;
    if (corpusSize == 0) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 2;
    }
    const uint64_t total = options.total ? options.total : corpusSize;
    pid_t child = 0;
    // 64 KB is small beside the kernel's own (megabytes), so a slow client is not hidden; a few KB
    // would measure loopback's delayed acknowledgements instead of the client.
    const int port = StartServer(path, options.sendBuffer, total, &child);   // before wx starts any thread
    if (port < 0) return 1;

    PrepareToolkit();   // as the program starts
    if (!wxEntryStart(argc, argv)) return 2;
    wxTheApp->CallOnInit();
    // A folder of its own, so that only the scripts asked for are loaded.
    const wxString folder = wxFileName::CreateTempFileName("ombrel-bench");
    wxRemoveFile(folder);
    wxFileName::Mkdir(folder);
    SetSettingsFolder(folder + "/");
    SetUserSettingsFolder(folder + "/");
    if (options.scripts) ScriptStore(ScriptStore::PathBeside(SettingsFilePath())).Save(BusyScripts());
    int rc = 0;
    {
        wxEventLoopGuarantor loopGuard;
        auto* frame = new Ombrel(nullptr, 10000, "Ombrel", wxDefaultPosition, wxSize(1280, 1000),
                                 wxDEFAULT_FRAME_STYLE);
        if (options.maxLines) frame->SetMaxLines(options.maxLines);
        frame->Show();
        for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);

        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        const double rssAtStart = RssMegabytes();
        const auto start = std::chrono::steady_clock::now();
        auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
        wxIPV4address address;
        address.Hostname("127.0.0.1");
        address.Service(static_cast<unsigned short>(port));
        frame->ConnectTo(address);

        const ReceivedHistory& history = *frame->GetMudOutput();
        const auto* pane = static_cast<OutputView*>(wxWindow::FindWindowById(ID_OUTPUT, frame));
        wxTimer report;   // RSS over time, for floods
        report.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            std::printf("%6.1f s  %8.1f MB received  RSS %6.1f MB  history %6.1f MB, %zu lines  pane %6.1f MB, "
                        "%d lines\n", elapsed(), history.AddedCharacters() / 1e6, RssMegabytes(),
                        history.MemoryUsed() / 1e6, history.LineCount(), pane->GetMemoryUsed() / 1e6,
                        pane->GetNumberOfLines());
            std::fflush(stdout);
        });
        if (options.total) report.Start(1000);

        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        wxTimer tick;   // wakes the loop now and then, so the end is seen without input
        tick.Start(20);
        while (frame->GetStatusBar()->GetStatusText(0) != "Disconnected!") loop->Dispatch();
        // The last text is painted before the clock stops.
        frame->Update();
        const double seconds = elapsed();
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        report.Stop();

        const uint64_t received = history.AddedCharacters();
        const double mb = total / 1e6;
        std::printf("ingest%s: %.1f MB in %.2f s = %.1f MB/s, client CPU %.2f s, RSS at the start %.0f MB, peak %.0f MB, "
                    "at the end %.0f MB, %zu history entries (%.1f MB), pane %.1f MB, %.1f M characters of text received\n",
                    options.scripts ? " with 100 triggers and 20 highlights" : "", mb, seconds, mb / seconds, CpuSeconds(after) - CpuSeconds(before), rssAtStart, after.ru_maxrss / 1024.0,
                    RssMegabytes(), history.size(), history.MemoryUsed() / 1e6, pane->GetMemoryUsed() / 1e6, received / 1e6);
        if (received == 0) rc = 1;
        frame->Destroy();
        tick.Stop();
        wxTheApp->Yield(true);
    }
    waitpid(child, nullptr, 0);
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
