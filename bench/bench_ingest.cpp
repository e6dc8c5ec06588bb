// End-to-end ingest: a server process streams a corpus file over loopback, through a small send
// buffer, to the real main window shown on the display, as fast as the client reads.
// Prints MB/s, the client's CPU seconds and its peak RSS.
//
//   bench_ingest CORPUS [SEND_BUFFER_BYTES, default 65536]   (under xvfb-run when there is no display)
#include "mainframe/Ombrel.h"
#include "app/OmbrelApp.h"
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

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class BenchApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

// Listens on a kernel-chosen port; the child process sends the whole corpus to the first client.
int StartServer(const std::string& corpus, int sendBuffer, pid_t* child)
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
        const int client = accept(listener, nullptr, nullptr);
        setsockopt(client, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
        size_t sent = 0;
        while (sent < corpus.size()) {
            const ssize_t n = send(client, corpus.data() + sent, corpus.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) _exit(1);
            sent += static_cast<size_t>(n);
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
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS [SEND_BUFFER_BYTES]\n", argv[0]);
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    std::string corpus((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // 64 KB is small beside the kernel's own (megabytes), so a slow client is not hidden; a few KB
    // would measure loopback's delayed acknowledgements instead of the client.
    const int sendBuffer = argc > 2 ? std::atoi(argv[2]) : 64 * 1024;
    if (corpus.empty()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    pid_t child = 0;
    const int port = StartServer(corpus, sendBuffer, &child);   // before wx starts any thread
    if (port < 0) return 1;
    const size_t corpusSize = corpus.size();
    std::string().swap(corpus);   // the server process has its copy; the client's figures should not

    if (!wxEntryStart(argc, argv)) return 2;
    wxTheApp->CallOnInit();
    SetSettingsFolder(wxFileName::GetTempDir() + "/");
    SetUserSettingsFolder(wxFileName::GetTempDir() + "/");
    int rc = 0;
    {
        wxEventLoopGuarantor loopGuard;
        auto* frame = new Ombrel(nullptr, 10000, "Ombrel", wxDefaultPosition, wxSize(1280, 1000),
                                 wxDEFAULT_FRAME_STYLE);
        frame->Show();
        for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);

        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        const auto start = std::chrono::steady_clock::now();
        wxIPV4address address;
        address.Hostname("127.0.0.1");
        address.Service(static_cast<unsigned short>(port));
        frame->ConnectTo(address);

        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        wxTimer tick;   // wakes the loop now and then, so the end is seen without input
        tick.Start(20);
        while (frame->GetStatusBar()->GetStatusText(0) != "Disconnected!") loop->Dispatch();
        // The last text is painted before the clock stops.
        frame->Update();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rusage after{};
        getrusage(RUSAGE_SELF, &after);

        size_t received = 0;
        const ReceivedHistory& history = *frame->GetMudOutput();
        for (size_t i = 0; i < history.size(); ++i) received += history.Length(i);
        const double mb = corpusSize / 1e6;
        std::printf("ingest: %.1f MB in %.2f s = %.1f MB/s, client CPU %.2f s, peak RSS %.0f MB, "
                    "%zu history entries, %zu characters of text\n",
                    mb, seconds, mb / seconds, CpuSeconds(after) - CpuSeconds(before), after.ru_maxrss / 1024.0,
                    frame->GetMudOutput()->size(), received);
        if (received == 0) rc = 1;
        frame->Destroy();
        tick.Stop();
        wxTheApp->Yield(true);
    }
    waitpid(child, nullptr, 0);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
