// Web addresses in the output pane as the player meets them, with the real pointer: the pointer on one
// shows its target in the status bar, Ctrl+click opens it (through a stand-in for the browser) and a
// plain click does not; the browser is never handed what is not a web or mail address.
#include "output/OutputView.h"
#include "output/colourise.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/PixelProbe.h"
#include "ui/Ids.h"
#include "ui/LinkOpener.h"

#include <wx/statusbr.h>
#include <wx/uiaction.h>

using testsupport::Pump;
using testsupport::ScreenPixels;
using testsupport::WaitUntil;

namespace {

class OutputLinks : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        SetLinkOpener([this](const wxString& target) {
            m_opened.push_back(target);
            return true;
        });
        Colourise("Visit https://example.org/map now.\r\nNothing here.\r\n", Output());
        ASSERT_TRUE(testsupport::WaitUntilDrawn(Output()));
    }
    void TearDown() override
    {
        SetLinkOpener(nullptr);
        MainWindowFixture::TearDown();
    }

    OutputView* Output() { return Find<OutputView>(ID_OUTPUT); }
    wxString Message() { return m_frame->GetStatusBar()->GetStatusText(1); }
    // The middle of a character of the pane's text, on screen.
    wxPoint Character(int row, int column)
    {
        return Output()->ClientToScreen(wxPoint(2 + column * Output()->GetCharWidth() + Output()->GetCharWidth() / 2,
                                                row * Output()->GetCharHeight() + Output()->GetCharHeight() / 2));
    }

    std::vector<wxString> m_opened;
    wxUIActionSimulator m_mouse;
};

} // namespace

TEST_F(OutputLinks, ThePointerShowsATargetAndCtrlClickOpensIt)
{
    // The lowest pixel rows of the first row of text, under the address's 23 characters.
    const int width = Output()->GetCharWidth(), height = Output()->GetCharHeight();
    const wxRect under(Output()->ClientToScreen(wxPoint(2 + 6 * width, height - 4)), wxSize(23 * width, 4));
    auto lit = [&] { return 4 * under.width - ScreenPixels::OfScreenRect(under).Count(*wxBLACK); };
    const int before = lit();
    m_mouse.MouseMove(Character(0, 10));
    ASSERT_TRUE(WaitUntil([&] { return Message() == "Ctrl+click to open https://example.org/map"; }, 5000))
        << Message();
    // Underlined: a line of pixels the whole width of the address.
    ASSERT_TRUE(WaitUntil([&] { return lit() >= before + under.width * 9 / 10; }, 5000)) << before << " " << lit();
    // A plain click selects as ever, and opens nothing.
    m_mouse.MouseClick();
    Pump(200);
    EXPECT_TRUE(m_opened.empty());

    // Elsewhere on it (not a double click).
    m_mouse.MouseMove(Character(0, 20));
    m_mouse.KeyDown(WXK_CONTROL);
    m_mouse.MouseClick();
    m_mouse.KeyUp(WXK_CONTROL);
    ASSERT_TRUE(WaitUntil([&] { return !m_opened.empty(); }, 5000));
    EXPECT_EQ(m_opened, std::vector<wxString>{"https://example.org/map"});

    // Off the address, the message field is the tab's own again.
    m_mouse.MouseMove(Character(1, 3));
    ASSERT_TRUE(WaitUntil([&] { return Message().empty(); }, 5000)) << Message();
    // The underline goes (the caret the click put there stays).
    ASSERT_TRUE(WaitUntil([&] { return lit() < before + under.width / 2; }, 5000)) << before << " " << lit();
    m_mouse.KeyDown(WXK_CONTROL);
    m_mouse.MouseClick();
    m_mouse.KeyUp(WXK_CONTROL);
    Pump(200);
    EXPECT_EQ(m_opened.size(), 1u);
}

TEST_F(OutputLinks, OnlyWebAndMailAddressesReachTheBrowser)
{
    EXPECT_FALSE(OpenLink("file:///etc/passwd"));
    EXPECT_FALSE(OpenLink("javascript:alert(1)"));
    EXPECT_TRUE(m_opened.empty());
    EXPECT_TRUE(OpenLink("mailto:wizard@example.org"));
    EXPECT_EQ(m_opened, std::vector<wxString>{"mailto:wizard@example.org"});
}
