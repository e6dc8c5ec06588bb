// What the player sees of received text: pixels read back from the virtual display, in the main window
// with a full pane and the command field focused (its caret blinking), as in play.
#include "colour/colourise.h"
#include "mainframe/Ids.h"
#include "output/OutputView.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/PixelProbe.h"

#include <wx/dialog.h>
#include <wx/popupwin.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <vector>

using testsupport::Pump;
using testsupport::ShowModalForReal;
using testsupport::ShowsColour;
using testsupport::WaitUntil;

namespace {

// Generous: a line drawn late on a loaded machine is not a fault; a line never drawn is.
constexpr int kShownWithinMs = 3000;

class OutputScreen : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_frame->SetSize(0, 0, 800, 600);
        Pump(100);
        wxString filler;
        for (int i = 0; i < 120; ++i) filler += wxString::Format("filler line %d of the game's text\r\n", i);
        Colourise(filler, Output());
        Input()->SetFocus();
        WaitUntil([] { return false; }, 300);
    }

    OutputView* Output() { return Find<OutputView>(ID_OUTPUT); }
    wxTextCtrl* Input() { return Find<wxTextCtrl>(ID_INPUT); }

    // A line whose background is a colour no other line uses, so that its pixels are unmistakable.
    static wxColour MarkerColour(int n) { return wxColour(200, 30 + n % 200, 90 + n / 200); }
    void ReceiveMarker(int n)
    {
        const wxColour c = MarkerColour(n);
        Colourise(wxString::Format("\x1b[48;2;%d;%d;%dm  marker %d  \x1b[0m after\r\n", c.Red(), c.Green(), c.Blue(), n),
                  Output());
    }
    bool MarkerShown(int n, int ms = kShownWithinMs)
    {
        return WaitUntil([&] { return ShowsColour(Output(), MarkerColour(n)); }, ms);
    }
};

// Asks for a repaint of a thin strip at the pane's right edge, as GTK's overlay scroll bar does at
// every frame of its fading in and out after the text scrolled.
void PaintStrip(wxWindow* pane)
{
    const wxSize size = pane->GetClientSize();
    pane->RefreshRect(wxRect(size.x - 6, 0, 6, size.y), false);
}

} // namespace

TEST_F(OutputScreen, ReceivedLineIsDrawnEvenWhileTheToolkitPaintsOnlyAStrip)
{
    for (int n = 0; n < 20; ++n) {
        // The line arrives just after a paint, so the pane's repaint for it is paced to come a little
        // later; a strip is painted meanwhile, and more strips follow.
        PaintStrip(Output());
        Output()->Update();
        ReceiveMarker(n);
        PaintStrip(Output());
        Output()->Update();
        const bool shown = WaitUntil(
            [&] {
                PaintStrip(Output());
                return ShowsColour(Output(), MarkerColour(n));
            },
            kShownWithinMs);
        EXPECT_TRUE(shown) << "line " << n << " was received but not drawn";
    }
}

TEST_F(OutputScreen, LineArrivingWhileIdleIsOnScreenEveryTime)
{
    int missed = 0;
    long worstMs = 0;
    for (int n = 0; n < 60; ++n) {
        // Lines arrive at every phase of the previous paint and of the caret's blinking.
        Pump(n % 7 * 9);
        wxStopWatch watch;
        ReceiveMarker(n);
        if (!MarkerShown(n)) ++missed;
        worstMs = std::max(worstMs, watch.Time());
    }
    EXPECT_EQ(missed, 0);
    EXPECT_EQ(wxWindow::FindFocus(), Input());
    RecordProperty("worst_ms_including_readback", static_cast<int>(worstMs));
}

TEST_F(OutputScreen, LineIsDrawnWhenAWindowOverThePaneCloses)
{
    const wxRect pane(Output()->ClientToScreen(wxPoint(0, 0)), Output()->GetClientSize());
    int n = 0;
    for (int round = 0; round < 5; ++round) {
        // A popup over the pane (a menu, a tool tip): a line arrives while it is up and another
        // just as it goes.
        auto* popup = new wxPopupWindow(m_frame);
        popup->SetBackgroundColour(*wxLIGHT_GREY);
        popup->SetSize(pane.x + 40, pane.y + pane.height - 200, 300, 180);
        popup->Show();
        Pump(60);
        const int whileUp = n++;
        ReceiveMarker(whileUp);
        Pump(round * 15);
        popup->Hide();
        const int asItWent = n++;
        ReceiveMarker(asItWent);
        EXPECT_TRUE(MarkerShown(whileUp)) << "round " << round;
        EXPECT_TRUE(MarkerShown(asItWent)) << "round " << round;
        popup->Destroy();
        Pump(20);

        // A modal dialog over the pane, closed right after a line arrived.
        auto* dialog = new wxDialog(m_frame, wxID_ANY, "over the pane", wxPoint(pane.x + 60, pane.y + 40),
                                    wxSize(400, 300));
        const int underDialog = n++;
        ShowModalForReal(dialog, [&] {
            Pump(80);
            ReceiveMarker(underDialog);
            Pump(round * 10);
            dialog->EndModal(wxID_OK);
        });
        dialog->Destroy();
        const int afterDialog = n++;
        ReceiveMarker(afterDialog);
        EXPECT_TRUE(MarkerShown(underDialog)) << "round " << round;
        EXPECT_TRUE(MarkerShown(afterDialog)) << "round " << round;
    }
}
