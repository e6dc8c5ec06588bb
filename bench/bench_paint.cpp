// Paint time of a full output pane of the worst text a game can send: a letter under a million
// combining marks, lines a million characters long, wide characters, and a colour of its own on every
// character. Each case fills a pane of a 1920x1080 window and repaints it whole, again and again.
//   xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" build/bench/bench_paint [MARKS [WORD]]
// MARKS (default 1000000) is how many combining marks follow the letter of each line in the first case;
// with WORD, only the cases whose names hold it are run.
#include "bench/BenchProcess.h"
#include "bench/bench_colour_support.h"
#include "output/OutputView.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>
#include <wx/stopwatch.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

// Writes characters in pieces of a few thousand, as reads of a flood would bring them.
void AppendRepeated(OutputView* view, const wxString& unit, size_t count)
{
    // count is in copies of unit, not characters, and unit must not be empty because its length is
    // a divisor. The 44-character words unit fits 93 times into 4096; 23831 copies then go out as
    // 256 full pieces and a last one of 23 copies. Pieces hold whole units, so a letter is not
    // parted from its marks.
    wxString piece;
    const size_t perPiece = std::max<size_t>(1, 4096 / unit.length());
    for (size_t i = 0; i < perPiece; ++i) piece += unit;
    for (size_t done = 0; done < count; done += perPiece) {
        const size_t n = std::min(perPiece, count - done);
        view->AppendLinePart(piece.wx_str(), n * unit.length());
    }
}

// Packs three bytes into one 24-bit value. Each byte steps by an odd number modulo 256, so
// neighbours differ in every channel and the sequence repeats after 256: 0 gives 0x0050A0, 1 gives
// 0x25ABD5.
uint32_t Rainbow(uint32_t i)
{
    return ((i * 37) & 0xFF) << 16 | ((i * 91 + 80) & 0xFF) << 8 | ((i * 53 + 160) & 0xFF);
}

// Characters each in a 24-bit colour of its own, on a background of its own, some bold or underlined.
void AppendColoured(OutputView* view, const wxString& text)
{
    for (size_t i = 0; i < text.length(); ++i) {
        // Bold is tested first, so a character at a multiple of both, such as 35, is bold and not
        // underlined.
        const uint8_t attributes = i % 5 == 0 ? TextStyle::Bold : i % 7 == 0 ? TextStyle::Underline : 0;
        // The mask holds each background channel to 63 at most, keeping it dark: character 0 is
        // 0x0050A0 on 0x080828.
        view->SetTextStyle(TextStyle(Rainbow(i), Rainbow(i + 1000) & 0x3F3F3F, attributes));
        view->AppendLinePart(text.wx_str() + i, 1);
    }
    // Text appended next would otherwise take the last character's colours, as the plain cells in
    // the mixed case would.
    view->SetTextStyle(TextStyle());
}

int g_paints = 0;

// The name is kept as a pointer, so it must outlive the case; string literals do. The fillers
// capture main's locals by reference and must run while those are in scope.
struct Case
{
    Case(const char* title, std::function<void(OutputView*)> filler, std::function<long(OutputView*)> shown = nullptr)
        : name(title), fill(std::move(filler)), show(std::move(shown))
    {
    }
    const char* name;
    std::function<void(OutputView*)> fill;
    // Where the view shows the text: the end (following) unless this gives a position.
    std::function<long(OutputView*)> show;
};

// Fills the pane, brings the wanted part into view, lets the resulting work settle, and only then
// times forced repaints.
void Measure(OutputView* view, const Case& c, const std::string& xserver)
{
    // Positions given by show count from the start of the pane's text, so what an earlier case
    // left would shift them.
    view->Clear();
    wxStopWatch filling;
    c.fill(view);
    const double fillSeconds = filling.Time() / 1000.0;
    if (c.show)
        view->ShowPosition(c.show(view));
    else
        view->ShowPosition(view->GetLastPosition());
    // Filling and scrolling can leave paints pending; they get a chance to run before the counter
    // and clocks start.
    for (int i = 0; i < 5; ++i) bench::Pump();

    g_paints = 0;
    const int rounds = 20;
    const double cpuBefore = bench::CpuSeconds("/proc/self/stat");
    const double serverBefore = xserver.empty() ? 0 : bench::CpuSeconds(xserver);
    wxStopWatch paint;
    for (int i = 0; i < rounds; ++i) {
        // Refresh only marks the window as needing paint; Update paints it at once. Without
        // Update, the rounds could merge into a single paint.
        view->Refresh(false);
        view->Update();
    }
    const double ms = paint.TimeInMicro().ToDouble() / 1000.0;
    const double cpuMs = (bench::CpuSeconds("/proc/self/stat") - cpuBefore) * 1000.0;
    const double serverMs = xserver.empty() ? 0 : (bench::CpuSeconds(xserver) - serverBefore) * 1000.0;
    const int paints = g_paints;
    // Times are divided by the paints counted, not by the rounds asked for. With no paint at all
    // the divisor is 1, and the printed count of 0 tells that the figures are not per paint.
    const int n = std::max(paints, 1);
    std::printf("%-58s %8.2f ms per full paint (wall, %d paints); CPU %.2f ms here + %.2f ms X server; "
                "filled in %.1f s, %d lines, %zu rows\n",
                c.name, ms / n, paints, cpuMs / n, serverMs / n, fillSeconds, view->GetNumberOfLines(),
                view->GetRowCount());
    std::fflush(stdout);
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(bench::BenchApp);

int main(int argc, char** argv)
{
    const size_t marks = argc > 1 ? static_cast<size_t>(std::atol(argv[1])) : 1000000;
    const std::string only = argc > 2 ? argv[2] : "";
    if (!wxEntryStart(argc, argv)) return 2;
    wxTheApp->CallOnInit();
    {
        // No main loop is run here, so this supplies the active one that event handling needs. The
        // frame has to be gone before it ends.
        wxEventLoopGuarantor loop;
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1920, 1080));
        auto* view = new OutputView(frame, wxID_ANY);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(view, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        view->Bind(wxEVT_PAINT, [](wxPaintEvent& event) {
            ++g_paints;
            // Passes the event on to the view's own handler; without this the paint would be
            // counted but not drawn.
            event.Skip();
        });
        for (int i = 0; i < 50; ++i) {
            bench::Pump();
            wxMilliSleep(2);
        }
        const std::string xserver = bench::XServerStat();
        if (xserver.empty()) std::printf("(X server process not found: its CPU time is not counted)\n");
        // The extra row covers a part row at the bottom: 1000 pixels at 18 a row give 55 + 1 = 56.
        const int rows = view->GetClientSize().y / std::max(view->GetCharHeight(), 1) + 1;
        const size_t million = size_t(1) << 20;
        const wxString words = "the quick brown fox jumps over the lazy dog ";
        const wxString wide = wxString::FromUTF8("漢字かなカナ한글🐉🏰⚔ ");
        const wxString box = wxString::FromUTF8("╔══╗║▓░▒║╚══╝ ");

        const Case cases[] = {
            {"combining marks: a letter under MARKS marks, every line",
             [&](OutputView* v) {
                 for (int line = 0; line < rows; ++line) {
                     v->AppendText("a");
                     AppendRepeated(v, wxString(wxUniChar(0x0301)), marks);
                     v->Newline();
                 }
             }},
            {"combining marks: 100 marks on every letter",
             [&](OutputView* v) {
                 wxString cell = "e";
                 // The 100 marks stay below the modulus of 112, so they all differ. A cell is 101
                 // characters, and 250 of them make a line of 25,250.
                 for (int m = 0; m < 100; ++m) cell += wxUniChar(0x0300 + m % 0x70);
                 for (int line = 0; line < rows; ++line) {
                     AppendRepeated(v, cell, 250);
                     v->Newline();
                 }
             }},
            {"1 M-character line of words, at its start",
             [&](OutputView* v) {
                 AppendRepeated(v, words, million / words.length());
                 v->Newline();
                 AppendRepeated(v, words, million / words.length());
                 v->Newline();
             },
             [](OutputView*) { return 0L; }},
            {"1 M-character line of words, in its middle",
             [&](OutputView* v) {
                 // 23831 copies of 44 characters make 1,048,564, so the position shown, 524,288,
                 // falls close to the middle.
                 AppendRepeated(v, words, million / words.length());
                 v->Newline();
             },
             [&](OutputView*) { return static_cast<long>(million / 2); }},
            {"1 M-character line without spaces, followed at its end",
             [&](OutputView* v) { AppendRepeated(v, "x", million - 1); }},
            {"1 M-character line of wide characters, at its end",
             [&](OutputView* v) { AppendRepeated(v, wide, million / wide.length()); }},
            {"1 M-character line, a colour on every character, at its end",
             [&](OutputView* v) {
                 wxString text;
                 while (text.length() < million / 4) text += words;
                 // No line end comes between the four parts, so they form one line of 4 x 262,152
                 // characters.
                 for (int i = 0; i < 4; ++i) AppendColoured(v, text);
             }},
            {"wide characters and box drawing, every line",
             [&](OutputView* v) {
                 for (int line = 0; line < rows; ++line) {
                     // Even lines are box drawing, odd ones wide characters. The division keeps a
                     // line to 300 characters at most: 21 copies of the 14-character box unit make
                     // 294.
                     AppendRepeated(v, line % 2 ? wide : box, 300 / (line % 2 ? wide : box).length());
                     v->Newline();
                 }
             }},
            {"a 24-bit colour on every character, every line",
             [&](OutputView* v) {
                 wxString line;
                 while (line.length() < 250) line += words;
                 for (int i = 0; i < rows; ++i) {
                     AppendColoured(v, line);
                     v->Newline();
                 }
             }},
            {"all of these mixed, every line",
             [&](OutputView* v) {
                 wxString cell = "o";
                 for (int m = 0; m < 40; ++m) cell += wxUniChar(0x0316 + m % 0x20);
                 for (int line = 0; line < rows; ++line) {
                     AppendColoured(v, words + wide + box);
                     AppendRepeated(v, cell, 20);
                     AppendColoured(v, wide + words);
                     v->Newline();
                 }
             }},
        };
        // The search is case-sensitive: "marks" picks both combining cases, "MARKS" only the
        // first.
        for (const Case& c : cases)
            if (std::string(c.name).find(only) != std::string::npos) Measure(view, c, xserver);
        frame->Destroy();
        // Destroying a top-level window is deferred to idle time, so these passes let the deletion
        // happen while the loop still exists.
        for (int i = 0; i < 10; ++i) bench::Pump();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
