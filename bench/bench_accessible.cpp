// What a screen reader's questions to the output pane cost with a full scroll-back: a pane holding
// 200,000 lines (the most it keeps) is asked for the line, the word and the character at an offset near
// the start, in the middle and at the end of its text, for the box of a character, and for its length.
//   xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" build/bench/bench_accessible [LINES]
// Prints the mean and the slowest time of each question, in microseconds.
#include "bench/bench_colour_support.h"
#include "output/OutputView.h"

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

void Time(const char* what, const std::function<void()>& question)
{
    constexpr int kRuns = 2000;
    double total = 0, slowest = 0;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        question();
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        total += us;
        slowest = std::max(slowest, us);
    }
    std::printf("  %-48s mean %8.2f us   slowest %8.2f us\n", what, total / kRuns, slowest);
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(bench::BenchApp);

int main(int argc, char** argv)
{
    const long lines = argc > 1 ? std::atol(argv[1]) : 200000;
    if (!wxEntryStart(argc, argv)) return 2;
    wxTheApp->CallOnInit();
    {
        wxEventLoopGuarantor loop;
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1920, 1080));
        auto* view = new OutputView(frame, wxID_ANY);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(view, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        for (int i = 0; i < 50; ++i) bench::Pump();

        view->SetMaxLines(static_cast<size_t>(lines));
        for (long i = 0; i < lines + 1000; ++i) {
            view->SetTextStyle(TextStyle(i % 3 ? 0xC0C0C0 : 0xBB0000, 0, i % 5 ? 0 : TextStyle::Bold));
            view->AppendText(wxString::Format("%ld: The goblin hits you with a rusty dagger, you bleed.\n", i));
        }
        bench::Pump();
        AtkText* text = ATK_TEXT(gtk_widget_get_accessible(view->m_wxwindow));
        const gint count = atk_text_get_character_count(text);
        std::printf("%d lines held, %d characters\n", view->GetNumberOfLines(), count);

        const struct
        {
            const char* name;
            gint offset;
        } places[] = {{"start", 5}, {"middle", count / 2}, {"end", count - 5}};
        for (const auto& place : places) {
            std::printf("at the %s of the text (offset %d):\n", place.name, place.offset);
            gint start = 0, end = 0;
            Time("line at offset (get_string_at_offset)", [&] {
                g_free(atk_text_get_string_at_offset(text, place.offset, ATK_TEXT_GRANULARITY_LINE, &start, &end));
            });
            Time("word at offset", [&] {
                g_free(atk_text_get_string_at_offset(text, place.offset, ATK_TEXT_GRANULARITY_WORD, &start, &end));
            });
            Time("character at offset", [&] { atk_text_get_character_at_offset(text, place.offset); });
            Time("character box", [&] {
                gint x, y, w, h;
                atk_text_get_character_extents(text, place.offset, &x, &y, &w, &h, ATK_XY_SCREEN);
            });
        }
        Time("character count", [&] { atk_text_get_character_count(text); });
        Time("caret offset", [&] { atk_text_get_caret_offset(text); });
        frame->Destroy();
        bench::Pump();
    }
    wxEntryCleanup();
    return 0;
}
