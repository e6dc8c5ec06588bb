#pragma once
// What the colour and filter benchmarks share: the wx start-up, the corpus as the receive path would
// hand it on, and timing.

#include "bench/BenchCorpus.h"
#include "output/OutputView.h"
#include "text/AnsiParser.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace bench {

constexpr std::size_t ReadSize = 512;
constexpr double Megabyte = 1e6;

class BenchApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

// Starts wx on the display (GUI benchmarks run under xvfb-run) and stops it at the end of scope.
class WxSession
{
public:
    WxSession(int& argc, char** argv)
    {
        m_ok = wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
    }
    ~WxSession()
    {
        if (m_ok) wxTheApp->OnExit();
        wxEntryCleanup();
    }
    bool Ok() const { return m_ok; }

private:
    bool m_ok = false;
};

// Lets the pane paint, as the event loop does between socket events.
inline void Pump()
{
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
}

// An output pane in a shown frame, as the program's windows hold one.
class ShownPane
{
public:
    ShownPane() : m_frame(new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1000, 800)))
    {
        m_pane = new OutputView(m_frame, wxID_ANY);
        m_frame->Show();
        Pump();
    }
    ~ShownPane()
    {
        m_frame->Destroy();
        Pump();
    }
    ShownPane(const ShownPane&) = delete;
    ShownPane& operator=(const ShownPane&) = delete;
    OutputView& Pane() { return *m_pane; }

private:
    wxFrame* m_frame;
    OutputView* m_pane;
};

inline double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The corpus bytes as ISO-8859-1 text with telnet commands removed (IAC GA, IAC WILL/WONT/DO/DONT x),
// as the receive path keeps them.
inline std::wstring LoadCorpus(const char* path, std::size_t limit = std::string::npos)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return {};
    }
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::wstring text;
    text.reserve(std::min(bytes.size(), limit));
    for (std::size_t i = 0; i < bytes.size() && text.size() < limit; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == 0xFF && i + 1 < bytes.size()) {
            const auto command = static_cast<unsigned char>(bytes[i + 1]);
            i += command >= 251 && command <= 254 ? 2 : 1;
            continue;
        }
        text += static_cast<wchar_t>(c);
    }
    return text;
}

// The corpus named by the first argument (see CorpusFile), or nothing after printing how to call the program.
inline std::wstring CorpusFromArguments(int argc, char** argv, const char* moreArguments)
{
    const std::string path = CorpusFile(argc > 1 ? argv[1] : nullptr);
    if (path.empty()) {
        std::fprintf(stderr, "usage: %s [CORPUS|SIZE] %s\n", argv[0], moreArguments);
        return {};
    }
    return LoadCorpus(path.c_str());
}

// Cuts text into reads of ReadSize characters, each one holding back an escape sequence left open at its
// end for the next, as the receive path does: the pieces the history holds.
inline std::vector<std::wstring> Reads(const std::wstring& text)
{
    std::vector<std::wstring> reads;
    std::wstring pending;
    for (std::size_t at = 0; at < text.size(); at += ReadSize) {
        pending.append(text, at, ReadSize);
        const bool last = at + ReadSize >= text.size();
        AnsiParser::Unfinished open;
        if (!last) open = AnsiParser::UnfinishedEscape(pending.data(), pending.data() + pending.size());
        reads.push_back(pending.substr(0, pending.size() - open.length));
        pending.assign(open.carry, open.carryLength);
    }
    return reads;
}

} // namespace bench
