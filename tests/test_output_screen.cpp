// What the player sees of received text: pixels read back from the virtual display, in the main window
// with a full pane and the command field focused (its caret blinking), as in play.
#include "output/OutputView.h"
#include "output/colourise.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/PixelProbe.h"
#include "ui/Ids.h"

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

TEST_F(OutputScreen, LastLineOfABurstIsDrawnWhileAFloodGoesOn)
{
    wxString burst;
    for (int i = 0; i < 40; ++i) burst += wxString::Format("\x1b[3%dmThe orc hits you\x1b[0m and you parry %d\r\n", i % 7 + 1, i);
    for (int n = 0; n < 20; ++n) {
        // Bursts a few milliseconds apart keep the pane's repaints paced; the line that ends the last
        // one arrives at every phase of that pace.
        for (int chunk = 0; chunk < 4; ++chunk) {
            Colourise(burst, Output());
            Pump(n % 5 * 4);
        }
        ReceiveMarker(n);
        EXPECT_TRUE(MarkerShown(n)) << "line " << n << " ended a burst but was not drawn";
    }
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

namespace {

// The pixels of the pane's row that shows the last line, and of the row above it.
wxRect LastRow(OutputView* pane, int rowsUp = 0)
{
    const int row = pane->GetCharHeight();
    const int rows = pane->GetClientSize().y / row;
    return wxRect(0, (rows - 1 - rowsUp) * row, pane->GetClientSize().x, row);
}

} // namespace

TEST_F(OutputScreen, AttributesAreDrawnInTheirColoursWithoutChangingTheFont)
{
    const wxFont font = Output()->GetFont();
    const int charWidth = Output()->GetCharWidth();
    const struct
    {
        const char* name;
        const char* text;      // shown as the last line
        wxColour colour;       // that must fill at least `pixels` pixels of its row
        int pixels;
    } cases[] = {
        // TinyMUX's ansi(hr,...) and ansi(hx,...): bold and the colour in lists of their own.
        {"bold red, underlined", "\x1b[1m\x1b[31m\x1b[4mBOLD RED\x1b[0m", wxColour(255, 85, 85), 8 * charWidth},
        {"bold black is grey", "\x1b[1m\x1b[30m\x1b[9mHX TEXT\x1b[0m", wxColour(85, 85, 85), 7 * charWidth},
        {"inverse", "\x1b[32;7m  INVERSE  \x1b[0m", wxColour(0, 187, 0), 11 * charWidth * 10},
        {"bold yellow keeps 221,221,0", "\x1b[33;1;4mGOLD\x1b[0m", wxColour(221, 221, 0), 4 * charWidth},
    };
    for (const auto& c : cases) {
        Colourise(wxString("\r\n") + c.text, Output());
        const bool shown = WaitUntil(
            [&] { return testsupport::ScreenPixels::OfClientArea(Output()).Count(c.colour, LastRow(Output())) >= c.pixels; },
            kShownWithinMs);
        EXPECT_TRUE(shown) << c.name;
    }
    EXPECT_EQ(Output()->GetFont(), font);
    EXPECT_EQ(Output()->GetCharWidth(), charWidth);

    // Concealed text is drawn in its background colour: its row shows nothing but the background.
    Colourise("\r\n\x1b[8;41mSECRET\x1b[0m", Output());
    const wxRect secret(2, LastRow(Output()).y, 6 * charWidth, Output()->GetCharHeight());
    EXPECT_TRUE(WaitUntil(
        [&] {
            return testsupport::ScreenPixels::OfClientArea(Output()).Count(wxColour(187, 0, 0), secret) ==
                   secret.width * secret.height;
        },
        kShownWithinMs));
}

TEST_F(OutputScreen, BoxDrawingAndWideCharactersKeepToTheirCells)
{
    const int cell = Output()->GetCharWidth();
    // A frame twelve cells wide, drawn in a colour of its own.
    Colourise(wxString::FromUTF8("\r\n\x1b[38;2;10;250;10m\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80"
                                 "\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x90"
                                 "\x1b[0m\r\n|\xe4\xb8\x96\xe7\x95\x8c ab ok|"),
              Output());
    const wxColour frame(10, 250, 10);
    ASSERT_TRUE(WaitUntil([&] { return ShowsColour(Output(), frame, 5 * cell); }, kShownWithinMs));
    const testsupport::ScreenPixels pixels = testsupport::ScreenPixels::OfClientArea(Output());
    const wxRect row = LastRow(Output(), 1);
    int left = pixels.Width(), right = -1;
    for (int y = row.y; y < row.GetBottom(); ++y)
        for (int x = 0; x < pixels.Width(); ++x)
            if (pixels.At(x, y) == 0x0AFA0A) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // The corners' strokes stand in the middle of the first and the twelfth cell.
    EXPECT_NEAR(left, 2 + cell / 2, 2);
    EXPECT_NEAR(right - left, 11 * cell, 1);

    // Below it, "|世界 ab ok|": two wide characters take two cells each, so the closing bar is in the
    // frame's last column (11) and "a" in column 6.
    const long lastLine = Output()->GetNumberOfLines() - 1;
    const long lineStart = Output()->GetLastPosition() - static_cast<long>(Output()->GetLineText(lastLine).length());
    long position = -1;
    const int y = LastRow(Output()).y + Output()->GetCharHeight() / 2;
    Output()->HitTest(wxPoint(2 + 11 * cell + cell / 4, y), &position);
    EXPECT_EQ(position - lineStart, 9);
    Output()->HitTest(wxPoint(2 + 6 * cell + cell / 4, y), &position);
    EXPECT_EQ(position - lineStart, 4);
}

namespace {

// The leftmost x at which the colour shows in the pane's last row, or -1.
int LeftmostInLastRow(OutputView* pane, uint32_t rgb)
{
    const testsupport::ScreenPixels pixels = testsupport::ScreenPixels::OfClientArea(pane);
    const wxRect row = LastRow(pane);
    int left = -1;
    for (int y = row.y; y < row.GetBottom() && y < pixels.Height(); ++y)
        for (int x = 0; x < pixels.Width(); ++x)
            if (pixels.At(x, y) == rgb && (left < 0 || x < left)) left = x;
    return left;
}

} // namespace

TEST_F(OutputScreen, TextAfterWideCharactersMarksAndColoursStaysInItsColumn)
{
    // Each line puts four cells of text before an "M" in a colour of its own: the M stands where it
    // stands after four plain letters, whatever fonts and colours drew the cells before it.
    const wxString marker = "\x1b[38;2;250;20;200mM\x1b[0m";
    const std::string marks20 = [] {
        std::string m;
        for (int i = 0; i < 20; ++i) m += "\xcc\x81";   // U+0301
        return m;
    }();
    const struct
    {
        const char* name;
        std::string before;
    } cases[] = {
        {"plain letters", "abcd"},
        {"two wide characters", "\xe4\xb8\x96\xe7\x95\x8c"},
        {"a letter under twenty marks", "e" + marks20 + "abc"},
        {"a colour on every letter", "\x1b[31ma\x1b[32mb\x1b[1;33mc\x1b[0;34md\x1b[0m"},
        {"box drawing", "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\xe2\x95\x91"},
        {"an emoji and letters", "\xf0\x9f\x90\x89" "ab"},
    };
    int expected = -1;
    for (const auto& c : cases) {
        Colourise("\r\n" + wxString::FromUTF8(c.before) + marker, Output());
        int left = -1;
        WaitUntil([&] { return (left = LeftmostInLastRow(Output(), 0xFA14C8)) >= 0; }, kShownWithinMs);
        if (expected < 0) expected = left;
        EXPECT_GE(left, 0) << c.name;
        EXPECT_NEAR(left, expected, 1) << c.name;
    }
}

TEST_F(OutputScreen, ALetterUnderAMillionMarksLeavesThePaneDrawingAtOnce)
{
    wxString attack = "\r\na";
    attack.append(size_t(1) << 20, wxUniChar(0x0301));
    for (int i = 0; i < 4; ++i) Colourise(attack, Output());
    // A repaint that shaped the marks would take minutes; the line after them shows as any line does.
    ReceiveMarker(1);
    EXPECT_TRUE(MarkerShown(1));
}
