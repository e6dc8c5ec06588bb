// End-to-end ingest: a server process streams a corpus over loopback, through a small send buffer, to
// the real main window (1024x768) shown on the display, as fast as the client reads; the clock runs from
// the connection until the last text is painted and the client is idle again. Prints MB/s, the client's
// CPU seconds and its peak RSS.
//
//   bench_ingest [CORPUS|SIZE] [SEND_BUFFER_BYTES] [--total SIZE] [--truecolour | --utf8 | --gmcp]
//                [--mccp2] [--max-lines N] [--scripts] [--tls] [--tabs N] [--idle-tabs] [--accessible]
//
// CORPUS is a file, or SIZE (default 20M) a corpus made on demand (bench/BenchCorpus.h); --truecolour
// makes it with a 24-bit colour on every character, --utf8 with text heavy in UTF-8. --mccp2 offers
// compression and, once the client agreed, sends the stream compressed (made before the clock starts;
// MB/s counts the text before compression). --total sends the corpus again and again up to
// that many bytes (a flood, e.g. 2G) and prints the RSS once a second, to show whether memory stays
// bounded once the line cap is reached. --max-lines sets the main window's line cap first. --scripts
// loads 100 triggers (plain text, Lua patterns and regular expressions, some firing on most lines) and
// 20 highlights, as a player with a busy set of scripts would have. --gmcp offers GMCP and, once the client
// agreed, sends a corpus with a GMCP message after every 20th line (Char.Vitals mostly), to a script
// with a handler on Char.Vitals. --tls measures the same stream twice
// in one run, plain and then over TLS (a certificate made for the run, trusted as an authority), each
// into a fresh window, and prints the TLS figures as a share of the plain ones. --tabs N plays N games at once,
// each in a tab of its own streaming the corpus from a server of its own, and prints their figures together.
// --idle-tabs prints what an extra tab with nothing in it costs in memory, and nothing else. --accessible
// turns accessible mode on (each burst announced) and asks for the pane's accessible object as a screen
// reader's first question does, so that its text is told on the bus; run it under
// tools/with-accessibility-bus.sh with bench/bus_listener.py listening, as a screen reader would.
// Under xvfb-run when there is no display.
#include "app/OmbrelApp.h"
#include "bench/BenchCorpus.h"
#include "bench/BenchProcess.h"
#include "bench/BenchServer.h"
#include "bench/bench_busy_scripts.h"
#include "output/OutputView.h"
#include "scripting/ScriptStore.h"
#include "settings/SettingsLocation.h"
#include "telnet/TlsEngine.h"
#include "tests/support/TlsTestServer.h"
#include "ui/GamePanel.h"
#include "ui/Ids.h"
#include "ui/Ombrel.h"

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/socket.h>
#include <wx/statusbr.h>
#include <wx/timer.h>

#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <csignal>
#include <functional>
#include <memory>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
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

struct Options
{
    const char* corpus = nullptr;
    int sendBuffer = 64 * 1024;
    uint64_t total = 0;   // 0: the corpus once
    std::string variant;   // of the corpus made on demand
    bool mccp2 = false;
    bool gmcp = false;
    size_t maxLines = 0;  // 0: the window's own
    bool scripts = false;
    bool tls = false;
    int tabs = 1;
    bool idleTabs = false;
    bool accessible = false;
};

bool ParseOptions(int argc, char** argv, Options& options)
{
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--truecolour" || arg == "--utf8") {
            options.variant = arg.substr(2);
        } else if (arg == "--gmcp") {
            options.gmcp = true;
            options.variant = "gmcp";
        } else if (arg == "--mccp2") {
            options.mccp2 = true;
        } else if (arg == "--scripts") {
            options.scripts = true;
        } else if (arg == "--tls") {
            options.tls = true;
        } else if (arg == "--total" && i + 1 < argc) {
            options.total = bench::ParseSize(argv[++i]);
        } else if (arg == "--tabs" && i + 1 < argc) {
            options.tabs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--idle-tabs") {
            options.idleTabs = true;
        } else if (arg == "--accessible") {
            options.accessible = true;
        } else if (arg == "--max-lines" && i + 1 < argc) {
            options.maxLines = static_cast<size_t>(bench::ParseSize(argv[++i]));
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

// The text as one MCCP2 stream: `total` bytes of the corpus, again and again, compressed whole.
std::string Compress(const std::string& corpus, uint64_t total)
{
    z_stream stream{};
    deflateInit(&stream, Z_DEFAULT_COMPRESSION);
    std::string out;
    char buffer[1 << 16];
    for (uint64_t fed = 0; fed < total || stream.avail_in > 0;) {
        if (stream.avail_in == 0) {
            const size_t at = static_cast<size_t>(fed % corpus.size());
            const size_t take = static_cast<size_t>(std::min<uint64_t>(corpus.size() - at, total - fed));
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(corpus.data() + at));
            stream.avail_in = static_cast<uInt>(take);
            fed += take;
        }
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        deflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = deflate(&stream, Z_FINISH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    deflateEnd(&stream);
    return out;
}

// The server's end of the connection: plain, or TLS with the identity given.
class ServerStream
{
public:
    ServerStream(int fd, const testsupport::TestCertificates::Pair* identity) : m_fd(fd)
    {
        if (!identity) return;
        SSL_CTX* context = SSL_CTX_new(TLS_server_method());
        if (!context || SSL_CTX_use_certificate_chain_file(context, identity->certificate.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(context, identity->key.c_str(), SSL_FILETYPE_PEM) != 1) {
            std::fprintf(stderr, "bench server: the certificate made for the run cannot be used\n");
            _exit(1);
        }
        m_ssl = SSL_new(context);
        SSL_set_fd(m_ssl, fd);
        if (SSL_accept(m_ssl) != 1) {
            std::fprintf(stderr, "bench server: the TLS handshake failed\n");
            _exit(1);
        }
    }
    ssize_t Send(const char* data, size_t size)
    {
        if (!m_ssl) return send(m_fd, data, size, MSG_NOSIGNAL);
        size_t written = 0;
        return SSL_write_ex(m_ssl, data, size, &written) == 1 ? static_cast<ssize_t>(written) : -1;
    }
    ssize_t Receive(char* buffer, size_t size)
    {
        if (!m_ssl) return recv(m_fd, buffer, size, 0);
        size_t got = 0;
        return SSL_read_ex(m_ssl, buffer, size, &got) == 1 ? static_cast<ssize_t>(got) : -1;
    }
    // The end of the stream, said as each side speaks it; what the client still sends is read after.
    void Finish()
    {
        if (m_ssl) SSL_shutdown(m_ssl);
        shutdown(m_fd, SHUT_WR);
    }

private:
    int m_fd;
    SSL* m_ssl = nullptr;
};

bool SendAll(ServerStream& stream, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = stream.Send(data, size);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Reads what the client sends until `bytes` came (the client's DO for an offered option).
bool AwaitBytes(ServerStream& stream, const std::string& bytes)
{
    std::string got;
    char buffer[512];
    while (got.find(bytes) == std::string::npos) {
        const ssize_t n = stream.Receive(buffer, sizeof buffer);
        if (n <= 0) return false;
        got.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

// Listens on a kernel-chosen port; the child process reads the corpus file and sends it to the first
// client, again and again up to `total` bytes, compressed with MCCP2 when asked. Only the child ever
// holds the corpus, so that none of it counts in the client's memory; the call returns once the
// child is ready to send.
// With an identity, the client is served over TLS.
int StartServer(const std::string& path, const Options& options, uint64_t total, pid_t* child,
                const testsupport::TestCertificates::Pair* identity = nullptr)
{
    return bench::ForkServer(child, [&](int listener, const std::function<void(uint64_t)>& ready) {
        std::ifstream file(path, std::ios::binary);
        const std::string corpus((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const std::string compressed = options.mccp2 && !corpus.empty() ? Compress(corpus, total) : std::string();
        ready(0);
        const int client = accept(listener, nullptr, nullptr);
        setsockopt(client, SOL_SOCKET, SO_SNDBUF, &options.sendBuffer, sizeof options.sendBuffer);
        ServerStream stream(client, identity);
        if (options.gmcp && (!SendAll(stream, "\xff\xfb\xc9", 3) || !AwaitBytes(stream, "\xff\xfd\xc9"))) _exit(1);
        if (options.mccp2) {
            if (!SendAll(stream, "\xff\xfb\x56", 3) || !AwaitBytes(stream, "\xff\xfd\x56") ||
                !SendAll(stream, "\xff\xfa\x56\xff\xf0", 5) || !SendAll(stream, compressed.data(), compressed.size())) {
                _exit(1);
            }
        }
        uint64_t sent = options.mccp2 ? total : 0;
        while (sent < total && !corpus.empty()) {
            const size_t at = static_cast<size_t>(sent % corpus.size());
            const size_t want = static_cast<size_t>(std::min<uint64_t>(corpus.size() - at, total - sent));
            const ssize_t n = stream.Send(corpus.data() + at, want);
            if (n <= 0) _exit(1);
            sent += static_cast<uint64_t>(n);
        }
        // What the client sent (scripts answer the game) is read before closing: closing with unread
        // input would reset the connection and throw away text the client has not read yet.
        stream.Finish();
        char sink[4096];
        while (recv(client, sink, sizeof sink, 0) > 0) {
        }
        close(client);
    });
}

double Seconds(const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; }

double CpuSeconds(const rusage& usage) { return Seconds(usage.ru_utime) + Seconds(usage.ru_stime); }

struct Figures
{
    double seconds = 0;
    double cpuSeconds = 0;
    double systemSeconds = 0;   // of cpuSeconds, in the kernel (socket reads, the display's connection)
    uint64_t received = 0;   // characters of text that reached the history
};

Ombrel* ShowMainWindow(const Options& options)
{
    auto* frame = new Ombrel(nullptr, 10000, "Ombrel", wxDefaultPosition, wxSize(1024, 768), wxDEFAULT_FRAME_STYLE);
    if (options.maxLines) frame->SetMaxLines(options.maxLines);
    frame->Show();
    for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
    return frame;
}

void NewTab(Ombrel& frame)
{
    wxCommandEvent command(wxEVT_MENU, ID_MENU_NEW_TAB);
    command.SetEventObject(&frame);
    frame.ProcessWindowEvent(command);
}

// What a tab that plays nothing costs: the memory of many, opened in a window already shown.
void MeasureIdleTabs(const Options& options)
{
    constexpr int kTabs = 20;
    Ombrel* frame = ShowMainWindow(options);
    NewTab(*frame);   // the first extra tab also makes the tab strip and its first label
    for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
    const double before = RssMegabytes();
    for (int i = 0; i < kTabs; ++i) NewTab(*frame);
    for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
    const double after = RssMegabytes();
    std::printf("idle tabs: %d more tabs took RSS from %.1f MB to %.1f MB, %.2f MB a tab\n", kTabs, before, after,
                (after - before) / kTabs);
    frame->Destroy();
    wxTheApp->Yield(true);
}

// Streams the corpus from the servers at ports, one tab each, into a fresh main window until every
// server has closed, and prints what it took. With tlsHost the connections are secured as a player's would be.
Figures Ingest(const Options& options, const std::vector<int>& ports, uint64_t total, const wxString& tlsHost)
{
    Ombrel* frame = ShowMainWindow(options);

    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const double rssAtStart = RssMegabytes();
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    for (size_t i = 0; i < ports.size(); ++i) {
        if (i > 0) NewTab(*frame);
        wxIPV4address address;
        address.Hostname("127.0.0.1");
        address.Service(static_cast<unsigned short>(ports[i]));
        frame->ConnectTo(address, tlsHost);
    }
    const std::vector<GamePanel*> games = frame->Games();

    // The first tab's, printed over time in a flood.
    const ReceivedHistory& history = games.front()->Game().History();
    const OutputView* pane = games.front()->Output();
    if (options.accessible) gtk_widget_get_accessible(games.front()->Output()->m_wxwindow);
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
    wxString connected;   // what the status bar said while connected
    auto playing = [&] {
        return std::any_of(games.begin(), games.end(), [](GamePanel* game) { return game->Game().IsOpen(); });
    };
    while (playing()) {
        const wxString status = games.front()->StatusText(0);
        if (status.StartsWith("Connected!")) connected = status;
        loop->Dispatch();
    }
    // The clock stops once the client is idle again, with what the read left for later handled and the
    // last text painted.
    tick.Stop();
    while (loop->Pending()) loop->Dispatch();
    wxTheApp->ProcessIdle();
    frame->Update();
    Figures figures;
    figures.seconds = elapsed();
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    report.Stop();

    for (GamePanel* game : games) figures.received += game->Game().History().AddedCharacters();
    figures.cpuSeconds = CpuSeconds(after) - CpuSeconds(before);
    figures.systemSeconds = Seconds(after.ru_stime) - Seconds(before.ru_stime);
    const double mb = total / 1e6 * static_cast<double>(games.size());
    const std::string over = tlsHost.empty() ? std::string() : " over TLS (" + connected.utf8_string() + ")";
    const std::string tabs = games.size() > 1 ? " in " + std::to_string(games.size()) + " tabs at once" : std::string();
    std::printf("ingest%s%s%s%s%s%s: %.1f MB in %.2f s = %.1f MB/s, client CPU %.2f s (%.2f s in the kernel) = %.1f MB per CPU-second, RSS at the "
                "start %.0f MB, peak %.0f MB, at the end %.0f MB, %zu history entries (%.1f MB), pane %.1f MB, "
                "%.1f M characters of text received, %ld page faults\n",
                options.scripts ? " with 100 triggers and 20 highlights" : "",
                options.gmcp ? " with a Char.Vitals handler" : "", options.mccp2 ? " MCCP2" : "",
                options.variant.empty() ? "" : (" " + options.variant).c_str(), over.c_str(), tabs.c_str(), mb, figures.seconds,
                mb / figures.seconds, figures.cpuSeconds, figures.systemSeconds, mb / figures.cpuSeconds, rssAtStart,
                after.ru_maxrss / 1024.0, RssMegabytes(), history.size(), history.MemoryUsed() / 1e6,
                pane->GetMemoryUsed() / 1e6, figures.received / 1e6, after.ru_minflt - before.ru_minflt);
    std::fflush(stdout);
    frame->Destroy();
    wxTheApp->Yield(true);
    return figures;
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    Options options;
    const bool parsed = ParseOptions(argc, argv, options);
    const std::string path = parsed ? bench::CorpusFile(options.corpus, options.variant) : std::string();
    if (path.empty()) {
        std::fprintf(stderr, "usage: %s [CORPUS|SIZE] [SEND_BUFFER_BYTES] [--total SIZE] [--truecolour | --utf8 | "
                             "--gmcp] [--mccp2] [--max-lines N] [--scripts] [--tls] [--tabs N] [--idle-tabs] "
                             "[--accessible]\n", argv[0]);
        return 2;
    }
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    const uint64_t corpusSize = file ? static_cast<uint64_t>(file.tellg()) : 0;
    if (corpusSize == 0) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 2;
    }
    const uint64_t total = options.total ? options.total : corpusSize;
    // A folder of its own, so that only the scripts asked for are loaded (and the run's certificates).
    const wxString folder = wxFileName::CreateTempFileName("ombrel-bench");
    wxRemoveFile(folder);
    wxFileName::Mkdir(folder);
    std::unique_ptr<testsupport::TestCertificates> certificates;
    testsupport::TestCertificates::Pair identity;
    if (options.tls) {
        certificates = std::make_unique<testsupport::TestCertificates>(folder.utf8_string());
        identity = certificates->Server("bench", "DNS:localhost");
    }
    std::vector<pid_t> children;
    std::vector<int> ports;
    pid_t tlsChild = 0;
    // 64 KB is small beside the kernel's own (megabytes), so a slow client is not hidden; a few KB
    // would measure loopback's delayed acknowledgements instead of the client.
    // The servers start before wx starts any thread.
    for (int i = 0; i < options.tabs && !options.idleTabs; ++i) {
        pid_t child = 0;
        ports.push_back(StartServer(path, options, total, &child));
        children.push_back(child);
    }
    const int tlsPort = options.tls ? StartServer(path, options, total, &tlsChild, &identity) : 0;
    if (std::count(ports.begin(), ports.end(), -1) > 0 || tlsPort < 0) return 1;

    PrepareToolkit();   // as the program starts
    if (!wxEntryStart(argc, argv)) return 2;
    wxTheApp->CallOnInit();
    SetSettingsFolder(folder + "/");
    SetUserSettingsFolder(folder + "/");
    ScriptSet scripts = options.scripts ? BusyScripts() : ScriptSet();
    if (options.gmcp) {
        Script vitals;
        vitals.name = "Vitals";
        vitals.body = "low = 0\non_gmcp('Char.Vitals', function(v) if tonumber(v.hp) < 50 then low = low + 1 end end)\n";
        scripts.scripts.push_back(vitals);
    }
    if (!scripts.scripts.empty()) ScriptStore(ScriptStore::PathBeside(SettingsFilePath())).Save(scripts);
    if (options.accessible) wxFFile(SettingsFilePath(), "w").Write("[Accessibility]\nAccessibleMode=1\n");
    int rc = 0;
    {
        wxEventLoopGuarantor loopGuard;
        const Figures plain = options.idleTabs ? Figures() : Ingest(options, ports, total, wxString());
        if (options.idleTabs) MeasureIdleTabs(options);
        else if (plain.received == 0) rc = 1;
        if (options.tls) {
            std::string error;
            if (!TlsEngine::TrustAuthorityFile(certificates->AuthorityFile(), &error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                rc = 1;
            } else {
                const Figures tls = Ingest(options, {tlsPort}, total, "localhost");
                if (tls.received != plain.received) rc = 1;
                std::printf("TLS beside plain: %.0f%% of the MB/s, %.0f%% of the MB per CPU-second%s\n",
                            100.0 * plain.seconds / tls.seconds, 100.0 * plain.cpuSeconds / tls.cpuSeconds,
                            tls.received == plain.received ? "" : " (but not the same text arrived!)");
            }
        }
    }
    for (pid_t child : children) waitpid(child, nullptr, 0);
    if (tlsChild) {
        if (rc != 0) kill(tlsChild, SIGTERM);   // it may still wait for a client that never came
        waitpid(tlsChild, nullptr, 0);
    }
    certificates.reset();
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
