// Hostile streams played from a server process into the real main window, each through MCCP2 (so that
// about a megabyte on the wire stands for a gigabyte of text): zeros, escape sequence introducers
// (`ESC[` again and again: nothing to show, all to hold back), and line ends. For each it prints the
// peak RSS while the stream came, the RSS once the player pressed Disconnect after it, how long
// Disconnect took, and the longest time the event loop was held (the window could not answer a key
// for that long).
//
//   bench_bombs [zeros|escapes|line-ends ...] [--size BYTES] [--scripts]
//
// Each named stream (all three by default) runs in a process of its own, so that one's peak does not
// hide another's. --size sets the inflated size of each (default 1G, line ends 537M). --scripts plays
// them with a busy set of scripts (100 triggers, 20 highlights), which look at every line. Under
// xvfb-run when there is no display.
#include "app/OmbrelApp.h"
#include "bench/BenchProcess.h"
#include "bench/BenchServer.h"
#include "bench/bench_busy_scripts.h"
#include "output/OutputView.h"
#include "scripting/ScriptStore.h"
#include "settings/SettingsLocation.h"
#include "tests/support/Zlib.h"
#include "ui/Ids.h"
#include "ui/Ombrel.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/socket.h>
#include <wx/timer.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

class BenchApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

using Clock = std::chrono::steady_clock;

struct Bomb
{
    const char* name;
    std::string piece;
    unsigned long long size;
};

const std::vector<Bomb>& Bombs()
{
    static const std::vector<Bomb> bombs = {
        {"zeros", std::string(1, '\0'), 1000ull * 1000 * 1000},
        {"escapes", "\x1B[", 1000ull * 1000 * 1000},
        {"line-ends", "\n", 537ull * 1000 * 1000},
    };
    return bombs;
}

double RssMegabytes() { return bench::ResidentKiB() / 1024.0; }

bool SendAll(int fd, const std::string& bytes)
{
    for (size_t at = 0; at < bytes.size();) {
        const ssize_t n = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0) return false;
        at += static_cast<size_t>(n);
    }
    return true;
}

// Ends each stream, in plain text after the compressed stream ended: the client has read the whole
// stream once its history ends with this. A stream may add nothing to the history (escape sequences
// are dropped before it), so its size cannot tell.
const char kEndLine[] = "The stream is over.";

// A server process on a kernel-chosen port: it offers MCCP2, and once the client agreed sends the
// stream compressed and then kEndLine, and keeps the connection open (as an endless flood would)
// until the client closes it. Returns the port once the stream is compressed and ready.
int StartServer(const Bomb& bomb, pid_t* child, size_t* wireBytes)
{
    uint64_t size = 0;
    const int port = bench::ForkServer(child, [&](int listener, const std::function<void(uint64_t)>& ready) {
        const std::string compressed = testsupport::DeflateRepeated(bomb.piece, bomb.size);
        ready(compressed.size());
        const int client = accept(listener, nullptr, nullptr);
        std::string got;
        char buffer[4096];
        if (!SendAll(client, "\xff\xfb\x56")) _exit(1);
        while (got.find("\xff\xfd\x56") == std::string::npos) {
            const ssize_t n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) _exit(1);
            got.append(buffer, static_cast<size_t>(n));
        }
        const std::string end = std::string("\x1b[m\r\n") + kEndLine + "\r\n";
        if (!SendAll(client, "\xff\xfa\x56\xff\xf0") || !SendAll(client, compressed) || !SendAll(client, end))
            _exit(1);
        while (recv(client, buffer, sizeof buffer, 0) > 0) {
        }
    }, &size);
    *wireBytes = static_cast<size_t>(size);
    return port;
}

// Plays one stream from the server at port into a fresh main window and prints its figures.
int Play(const Bomb& bomb, int port, size_t wireBytes)
{
    auto* frame = new Ombrel(nullptr, 10000, "Ombrel", wxDefaultPosition, wxSize(1280, 1000), wxDEFAULT_FRAME_STYLE);
    frame->Show();
    for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
    const double rssAtStart = RssMegabytes();

    // The loop is probed every few milliseconds: the longest gap between two probes, less their
    // period, is the longest time the loop was held by one thing.
    constexpr int kProbeMs = 5;
    Clock::time_point lastProbe = Clock::now(), start = lastProbe;
    double longestHoldMs = 0, longestHoldAt = 0;
    double peakRss = rssAtStart;
    wxTimer probe;
    probe.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const Clock::time_point now = Clock::now();
        const double held = std::chrono::duration<double, std::milli>(now - lastProbe).count() - kProbeMs;
        if (held > longestHoldMs) {
            longestHoldMs = held;
            longestHoldAt = std::chrono::duration<double>(now - start).count();
        }
        lastProbe = now;
        peakRss = std::max(peakRss, RssMegabytes());
    });

    wxIPV4address address;
    address.Hostname("127.0.0.1");
    address.Service(static_cast<unsigned short>(port));
    start = Clock::now();
    frame->ConnectTo(address);
    const ReceivedHistory& history = *frame->GetMudOutput();
    const auto* pane = static_cast<OutputView*>(wxWindow::FindWindowById(ID_OUTPUT, frame));
    lastProbe = Clock::now();
    probe.Start(kProbeMs);
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    // The connection is made on the loop; the probe's timer keeps Dispatch from waiting for ever.
    while (!frame->IsConnected() && Clock::now() - start < std::chrono::seconds(30)) loop->Dispatch();
    // The end line is short: it is within the last two entries, however the history cut it.
    auto ended = [&history] {
        const size_t n = history.size();
        return n > 0 && ((n > 1 ? history[n - 2] : wxString()) + history[n - 1]).Contains(kEndLine);
    };
    while (!ended() && frame->IsConnected()) loop->Dispatch();
    if (!ended()) {
        std::fprintf(stderr, "%s: the connection ended after %.1f MB\n", bomb.name, history.AddedCharacters() / 1e6);
        return 1;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double historyMb = history.MemoryUsed() / 1e6, paneMb = pane->GetMemoryUsed() / 1e6;

    wxCommandEvent disconnect(wxEVT_MENU, ID_MENU_DISCONNECT);
    const Clock::time_point pressed = Clock::now();
    frame->GetEventHandler()->ProcessEvent(disconnect);
    while (frame->IsConnected()) loop->Dispatch();
    const double disconnectMs = std::chrono::duration<double, std::milli>(Clock::now() - pressed).count();
    // What the loop does next (repaints, what was queued) settles before the RSS is read.
    for (int i = 0; i < 50; ++i) wxTheApp->Yield(true);
    probe.Stop();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);

    std::printf("%-9s %7.1f MB from %.2f MB on the wire in %5.1f s: RSS at the start %3.0f MB, peak %3.0f MB "
                "(%3.0f MB by the kernel's count), after Disconnect %3.0f MB; Disconnect took %.0f ms; longest "
                "hold of the event loop %.0f ms (%.1f s in); history %.1f MB, pane %.1f MB\n",
                bomb.name, bomb.size / 1e6, wireBytes / 1e6, seconds, rssAtStart, peakRss, usage.ru_maxrss / 1024.0,
                RssMegabytes(), disconnectMs, longestHoldMs, longestHoldAt, historyMb, paneMb);
    std::fflush(stdout);
    frame->Destroy();
    wxTheApp->Yield(true);
    return 0;
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    std::vector<Bomb> chosen;
    unsigned long long size = 0;
    bool alone = false;   // this process plays one stream, for the process that runs them all
    bool scripts = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--size" && i + 1 < argc) {
            size = bench::ParseSize(argv[++i]);
        } else if (arg == "--scripts") {
            scripts = true;
        } else if (arg == "--alone") {
            alone = true;
        } else {
            const auto& bombs = Bombs();
            auto it = std::find_if(bombs.begin(), bombs.end(), [&](const Bomb& b) { return arg == b.name; });
            if (it == bombs.end()) {
                std::fprintf(stderr, "usage: %s [zeros|escapes|line-ends ...] [--size BYTES] [--scripts]\n", argv[0]);
                return 2;
            }
            chosen.push_back(*it);
        }
    }
    if (chosen.empty()) chosen = Bombs();
    if (size) {
        for (Bomb& bomb : chosen) bomb.size = size;
    }

    if (!alone || chosen.size() != 1) {
        int failures = 0;
        for (const Bomb& bomb : chosen) {
            const std::string sizeText = std::to_string(bomb.size);
            const pid_t child = fork();
            if (child == 0) {
                execl("/proc/self/exe", argv[0], bomb.name, "--size", sizeText.c_str(), "--alone",
                      scripts ? "--scripts" : nullptr, nullptr);
                _exit(127);
            }
            int status = 0;
            waitpid(child, &status, 0);
            failures += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        return failures ? 1 : 0;
    }

    // The server starts before wx starts any thread.
    pid_t server = 0;
    size_t wireBytes = 0;
    const int port = StartServer(chosen.front(), &server, &wireBytes);
    if (port < 0) return 1;
    // Settings and scripts of its own, so that no player's scripts run on the streams.
    const wxString folder = wxFileName::CreateTempFileName("ombrel-bench");
    wxRemoveFile(folder);
    wxFileName::Mkdir(folder);
    PrepareToolkit();   // as the program starts
    if (!wxEntryStart(argc, argv)) return 2;
    wxTheApp->CallOnInit();
    SetSettingsFolder(folder + "/");
    SetUserSettingsFolder(folder + "/");
    if (scripts) ScriptStore(ScriptStore::PathBeside(SettingsFilePath())).Save(BusyScripts());
    int result = 0;
    {
        wxEventLoopGuarantor loopGuard;
        result = Play(chosen.front(), port, wireBytes);
    }
    if (result != 0) kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
