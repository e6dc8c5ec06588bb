// Latency of received text: from the last byte of a line leaving a loopback server to that line's
// pixels on the (virtual) screen, read back from the X server. The client is the real main window;
// each line carries a background colour of its own so that its pixels are unmistakable.
//   - idle: the pane full, the command field focused, nothing else arriving; a line every ~250 ms;
//   - flood: the same lines sent at the end of a burst of a steady stream of coloured text (about
//     2,500 lines a second), which waits until the line was seen, or would scroll it away unseen.
// Prints median and worst over the trials of each.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" build/bench/bench_latency [TRIALS, default 100]
#include "settings/SettingsLocation.h"
#include "tests/support/PixelProbe.h"
#include "ui/Ids.h"
#include "ui/Ombrel.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/socket.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class BenchApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

wxColour MarkerColour(int n) { return wxColour(200, 20 + n % 220, 40 + n / 220); }

std::string MarkerLine(int n)
{
    const wxColour c = MarkerColour(n);
    char line[128];
    std::snprintf(line, sizeof line, "\x1b[48;2;%d;%d;%dm  marker %d  \x1b[0m end of line\r\n", c.Red(), c.Green(),
                  c.Blue(), n);
    return line;
}

// A few lines of the kind a busy fight scrolls past, coloured every few words.
std::string FloodChunk(std::mt19937& random)
{
    static const char* words[] = {"The", "orc", "hits", "you", "hard.", "You", "parry", "and", "swing", "back!",
                                  "A", "goblin", "arrives", "from", "the", "north."};
    std::string chunk;
    for (int line = 0; line < 40; ++line) {
        for (int w = 0; w < 12; ++w) {
            if (w % 3 == 0) chunk += "\x1b[" + std::to_string(31 + random() % 7) + "m";
            chunk += words[random() % 16];
            chunk += ' ';
        }
        chunk += "\x1b[0m\r\n";
    }
    return chunk;
}

bool SendAll(int socket, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

struct Trial
{
    int marker;
    Clock::time_point sent;
    Clock::time_point seen;
    bool found = false;
};

// Sends filler, then the trials: idle ones first, then ones inside a flood.
class Server
{
public:
    explicit Server(int trials) : m_trials(trials)
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listener, 1);
        socklen_t length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~Server()
    {
        if (m_thread.joinable()) m_thread.join();
        close(m_listener);
    }
    int Port() const { return m_port; }

    // started: what to do once the client is connected and the pane full (before the first trial).
    void Run(std::atomic<bool>& ready, std::vector<Trial>& idle, std::vector<Trial>& flood, std::mutex& lock)
    {
        m_thread = std::thread([&, this] {
            const int client = accept(m_listener, nullptr, nullptr);
            std::string filler;
            for (int i = 0; i < 200; ++i) filler += "\x1b[32mfiller\x1b[0m line " + std::to_string(i) + " of the room\r\n";
            SendAll(client, filler);
            while (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::mt19937 random(11);
            int marker = 0;
            for (int i = 0; i < m_trials; ++i, ++marker) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200 + random() % 60));
                SendAll(client, MarkerLine(marker));
                std::lock_guard<std::mutex> guard(lock);
                idle.push_back({marker, Clock::now(), {}});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));   // the last idle line is looked for
            // The flood: chunks of 40 lines every 15 ms, a marker line every ~250 ms in it.
            for (int i = 0; i < m_trials; ++i, ++marker) {
                const auto next = Clock::now() + std::chrono::milliseconds(200 + random() % 60);
                while (Clock::now() < next) {
                    SendAll(client, FloodChunk(random));
                    std::this_thread::sleep_for(std::chrono::milliseconds(15));
                }
                SendAll(client, MarkerLine(marker));
                {
                    std::lock_guard<std::mutex> guard(lock);
                    flood.push_back({marker, Clock::now(), {}});
                }
                // More text at once would scroll the line away before any paint could show it.
                const auto giveUp = Clock::now() + std::chrono::seconds(2);
                for (bool seen = false; !seen && Clock::now() < giveUp;) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    std::lock_guard<std::mutex> guard(lock);
                    seen = flood.back().found;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            close(client);
        });
    }

private:
    int m_trials;
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
};

void Report(const char* name, std::vector<Trial>& trials)
{
    std::vector<double> ms;
    int missed = 0;
    for (const Trial& t : trials) {
        if (t.found)
            ms.push_back(std::chrono::duration<double, std::milli>(t.seen - t.sent).count());
        else
            ++missed;
    }
    if (ms.empty()) {
        std::printf("%-6s no line was seen on screen (%d trials)\n", name, missed);
        return;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-6s %zu trials: median %.1f ms, 90th %.1f ms, worst %.1f ms, best %.1f ms; never shown: %d\n", name,
                ms.size(), ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back(), ms.front(), missed);
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    Server server(trials);
    if (!wxEntryStart(argc, argv)) return 2;
    wxTheApp->CallOnInit();
    SetSettingsFolder(wxFileName::GetTempDir() + "/");
    std::vector<Trial> idle, flood;
    {
        wxEventLoopGuarantor loopGuard;
        auto* frame = new Ombrel(nullptr, 10000, "Ombrel", wxPoint(0, 0), wxSize(1024, 768), wxDEFAULT_FRAME_STYLE);
        frame->Show();
        for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
        wxWindow* pane = wxWindow::FindWindowById(ID_OUTPUT, frame);
        wxWindow::FindWindowById(ID_INPUT, frame)->SetFocus();   // its caret blinks, as in play

        std::atomic<bool> ready{false}, done{false};
        std::mutex lock;
        idle.reserve(trials);   // the probe holds on to entries while the server adds more
        flood.reserve(trials);
        server.Run(ready, idle, flood, lock);
        wxIPV4address address;
        address.Hostname("127.0.0.1");
        address.Service(static_cast<unsigned short>(server.Port()));
        frame->ConnectTo(address);
        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        const auto settle = Clock::now() + std::chrono::seconds(2);
        while (Clock::now() < settle) {
            loop->Dispatch();
            wxTheApp->ProcessIdle();
        }
        const wxRect area(pane->ClientToScreen(wxPoint(0, 0)), pane->GetClientSize());
        // An idle line shows at the bottom: reading back only the last rows keeps each look short.
        const int rows = 3 * pane->GetCharHeight();
        const wxRect bottom(area.x, area.GetBottom() - rows, area.width, rows);

        // Watches the screen from a thread of its own, so that the client's loop runs undisturbed.
        std::thread probe([&] {
            size_t next = 0;
            int total = 2 * trials;
            while (static_cast<int>(next) < total && !done) {
                Trial* waiting = nullptr;
                {
                    std::lock_guard<std::mutex> guard(lock);
                    std::vector<Trial>& list = static_cast<int>(next) < trials ? idle : flood;
                    const size_t index = static_cast<int>(next) < trials ? next : next - trials;
                    if (index < list.size()) waiting = &list[index];
                }
                if (!waiting) {
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                    continue;
                }
                const wxColour colour = MarkerColour(waiting->marker);
                // The line is the last one received in both cases: it shows in the bottom rows.
                const wxRect& watched = bottom;
                const auto giveUp = waiting->sent + std::chrono::seconds(2);
                for (;;) {
                    const bool seen = testsupport::ScreenPixels::OfScreenRect(watched).Count(colour) >= 20;
                    const auto now = Clock::now();
                    if (seen) {
                        std::lock_guard<std::mutex> guard(lock);
                        waiting->seen = now;
                        waiting->found = true;
                        break;
                    }
                    if (now > giveUp) {
                        std::fprintf(stderr, "line %d not seen within 2 s\n", waiting->marker);
                        break;
                    }
                }
                ++next;
            }
        });
        ready = true;
        wxTimer tick;   // wakes the loop now and then, as a player's desktop would
        tick.Start(20);
        const auto end = Clock::now() + std::chrono::seconds(trials) + std::chrono::seconds(30);
        while (Clock::now() < end) {
            loop->Dispatch();
            std::lock_guard<std::mutex> guard(lock);
            if (static_cast<int>(flood.size()) == trials && flood.back().sent + std::chrono::seconds(2) < Clock::now()) break;
        }
        done = true;
        probe.join();
        tick.Stop();
        frame->Destroy();
        wxTheApp->Yield(true);
    }
    std::printf("latency from the last byte of a line sent to its pixels on screen:\n");
    Report("idle", idle);
    Report("flood", flood);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
