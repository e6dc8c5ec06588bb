// Reading back while the game goes on, as the player sees it on the virtual display: paged up with the
// real keys, the pane's lower part goes on showing what arrives while the upper part holds still; the bar
// between them follows the mouse; paged back to the end, the pane is one part again.
#include "output/OutputView.h"
#include "output/colourise.h"
#include "tests/support/KeyboardFocus.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/Screenshot.h"
#include "ui/Ids.h"

#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

using testsupport::ScreenPixels;
using testsupport::WaitUntil;

namespace {

class SplitView : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_frame->SetSize(0, 0, 800, 600);
        wxString filler;
        for (int i = 0; i < 200; ++i) filler += wxString::Format("filler line %d of the game's text\r\n", i);
        Colourise(filler, Output());
        ASSERT_TRUE(testsupport::WaitUntilDrawn(Output()));
        ASSERT_TRUE(testsupport::GiveFocus(Input()));
    }

    OutputView* Output() { return Find<OutputView>(ID_OUTPUT); }
    wxTextCtrl* Input() { return Find<wxTextCtrl>(ID_INPUT); }

    // A line whose background no other line has, so that its pixels are unmistakable.
    static wxColour Marker(int n) { return wxColour(200, 40 + n * 20, 90); }
    void ReceiveMarker(int n)
    {
        const wxColour c = Marker(n);
        Colourise(wxString::Format("\x1b[48;2;%d;%d;%dm  marker %d  \x1b[0m\r\n", c.Red(), c.Green(), c.Blue(), n),
                  Output());
    }
    // The pane's parts on screen, without the strip at its right edge where the toolkit's scroll bar fades.
    wxRect Upper() { return wxRect(0, 0, Output()->GetClientSize().x - 20, Output()->GetLivePartTop() - 8); }
    wxRect Lower()
    {
        const wxSize size = Output()->GetClientSize();
        return wxRect(0, Output()->GetLivePartTop(), size.x - 20, size.y - Output()->GetLivePartTop());
    }
    int MarkerPixels(int n, const wxRect& part) { return ScreenPixels::OfClientArea(Output()).Count(Marker(n), part); }
    std::vector<uint32_t> PixelsOf(const wxRect& part)
    {
        const ScreenPixels pixels = ScreenPixels::OfClientArea(Output());
        std::vector<uint32_t> shown;
        for (int y = part.y; y < part.GetBottom(); ++y)
            for (int x = part.x; x < part.GetRight(); ++x) shown.push_back(pixels.At(x, y));
        return shown;
    }

    wxUIActionSimulator m_input;
};

} // namespace

TEST_F(SplitView, NewTextShowsBelowWhileTheTextReadBackHoldsStill)
{
    ReceiveMarker(0);
    ASSERT_TRUE(WaitUntil([&] { return MarkerPixels(0, wxRect(wxPoint(0, 0), Output()->GetClientSize())) > 20; }));
    m_input.Char(WXK_PAGEUP);
    ASSERT_TRUE(WaitUntil([&] { return Output()->GetLivePartTop() > 0; }));
    EXPECT_FALSE(Output()->IsFollowingEnd());
    const int rowHeight = Output()->GetCharHeight();
    EXPECT_EQ(Output()->GetLivePartTop(), Output()->GetClientSize().y - 5 * rowHeight);
    // The live part already shows the end, the marker with it; the part read back shows older lines.
    ASSERT_TRUE(WaitUntil([&] { return MarkerPixels(0, Lower()) > 20; }));
    EXPECT_EQ(MarkerPixels(0, Upper()), 0);
    // The bar between them, in the colour of the desktop's buttons.
    const wxColour bar = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const wxRect barArea(0, Output()->GetLivePartTop() - 5, Upper().width, 4);
    EXPECT_GT(ScreenPixels::OfClientArea(Output()).Count(bar, barArea), barArea.width * 3);

    const std::vector<uint32_t> readBack = PixelsOf(Upper());
    for (int n = 1; n <= 4; ++n) {
        ReceiveMarker(n);
        ASSERT_TRUE(WaitUntil([&] { return MarkerPixels(n, Lower()) > 20; })) << n;
    }
    EXPECT_TRUE(PixelsOf(Upper()) == readBack);
    EXPECT_EQ(MarkerPixels(4, Upper()), 0);
    // Four lines on, the first marker has left the live part (its last row is the line being written).
    ASSERT_TRUE(WaitUntil([&] { return MarkerPixels(0, Lower()) == 0; }));

    // Paged back to the end: one part, following the text again, the bar gone.
    for (int page = 0; page < 20 && !Output()->IsFollowingEnd(); ++page) {
        const int before = Output()->GetScrollPos(wxVERTICAL);
        m_input.Char(WXK_PAGEDOWN);
        ASSERT_TRUE(WaitUntil([&] { return Output()->GetScrollPos(wxVERTICAL) != before; })) << page;
    }
    ASSERT_TRUE(Output()->IsFollowingEnd());
    EXPECT_EQ(Output()->GetLivePartTop(), 0);
    ASSERT_TRUE(WaitUntil([&] { return ScreenPixels::OfClientArea(Output()).Count(bar, barArea) == 0; }));
    ReceiveMarker(5);
    ASSERT_TRUE(WaitUntil([&] { return MarkerPixels(5, wxRect(wxPoint(0, 0), Output()->GetClientSize())) > 20; }));
    EXPECT_EQ(Output()->GetLivePartTop(), 0);
}

// The bar is dragged a row at a time; the part read back always keeps a few rows. The live part's text
// is text like any other to the mouse.
TEST_F(SplitView, TheBarFollowsTheMouse)
{
    m_input.Char(WXK_PAGEUP);
    // The bar is on screen where the pane says it is: the window has its size, which the pointer needs.
    int top = 0;
    ASSERT_TRUE(WaitUntil([&] {
        top = Output()->GetLivePartTop();
        return top > 0 && ScreenPixels::OfClientArea(Output()).Count(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE),
                                                                      wxRect(0, top - 3, 200, 1)) == 200;
    }));
    const int rowHeight = Output()->GetCharHeight();
    m_input.MouseMove(Output()->ClientToScreen(wxPoint(200, top - 3)));
    m_input.MouseDown();
    // The pane holds the pointer from the press on; a move the toolkit had queued before is not a drag.
    ASSERT_TRUE(WaitUntil([&] { return Output()->HasCapture(); }));
    m_input.MouseMove(Output()->ClientToScreen(wxPoint(200, top - 3 - 3 * rowHeight)));
    ASSERT_TRUE(WaitUntil([&] { return Output()->GetLiveRows() == 8; }))
        << Output()->GetLiveRows() << " rows, the bar at " << Output()->GetLivePartTop() << " was at " << top;
    m_input.MouseMove(Output()->ClientToScreen(wxPoint(200, 0)));
    m_input.MouseUp();
    const int most = (Output()->GetClientSize().y - 6) / rowHeight - 3;
    ASSERT_TRUE(WaitUntil([&] { return Output()->GetLiveRows() == most; })) << Output()->GetLiveRows();
    EXPECT_EQ(Output()->GetLivePartTop(), Output()->GetClientSize().y - most * rowHeight);
    EXPECT_FALSE(Output()->IsFollowingEnd());
    // Released, a click in the live part is a click in the text: it puts the caret on that row's text
    // (the last line ended; the row below it is the line to come).
    m_input.MouseMove(Output()->ClientToScreen(wxPoint(2, Output()->GetClientSize().y - rowHeight * 3 / 2)));
    m_input.MouseClick();
    ASSERT_TRUE(WaitUntil([&] {
        long from = -1, to = -1;
        Output()->GetSelection(&from, &to);
        return from == to && from == Output()->XYToPosition(0, Output()->GetNumberOfLines() - 2);
    }));
    EXPECT_EQ(Output()->GetLiveRows(), most);
    // Last: a photograph takes the keyboard for a moment.
    if (!testsupport::ScreenshotFolder().empty())
        testsupport::SaveScreenshot(m_frame->GetScreenRect(), testsupport::ScreenshotFolder() + "split-view.png");
}
