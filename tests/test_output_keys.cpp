// Keys as the player presses them (through the X server): in the output pane, shortcuts and paging
// stay with the pane and only typed characters go on in the command field; in the command field,
// Page Up and Page Down page the pane, and sending a command brings the pane back to its end.
#include "output/OutputView.h"
#include "output/colourise.h"
#include "tests/support/MainWindowFixture.h"
#include "ui/Ids.h"

#include <wx/clipbrd.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

using testsupport::Pump;
using testsupport::WaitUntil;

namespace {

class OutputKeys : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_frame->SetSize(0, 0, 800, 600);
        wxString lines;
        for (int i = 0; i < 300; ++i) lines += wxString::Format("line %03d of the game\r\n", i);
        Colourise(lines + "the last line", Output());
        Pump(200);
    }

    OutputView* Output() { return Find<OutputView>(ID_OUTPUT); }
    wxTextCtrl* Input() { return Find<wxTextCtrl>(ID_INPUT); }
    void Focus(wxWindow* window)
    {
        window->SetFocus();
        WaitUntil([window] { return wxWindow::FindFocus() == window; }, 2000);
        Pump(50);
    }
    // The position shown at the top left of the pane.
    long TopPosition()
    {
        long position = -1;
        Output()->HitTest(wxPoint(3, 3), &position);
        return position;
    }
    static wxString Clipboard()
    {
        wxClipboardLocker lock;
        wxTextDataObject data;
        return !!lock && wxTheClipboard->GetData(data) ? data.GetText() : wxString();
    }

    wxUIActionSimulator m_keys;
};

} // namespace

TEST_F(OutputKeys, DraggedTextIsCopiedByCtrlC)
{
    Focus(Output());
    const int row = Output()->GetCharHeight(), column = Output()->GetCharWidth();
    const wxSize size = Output()->GetClientSize();
    // From the start of the second row from the bottom to the fourth character of the last.
    const int y = (size.y / row - 1) * row;
    const wxPoint from = Output()->ClientToScreen(wxPoint(2 + column / 3, y - row / 2));
    const wxPoint to = Output()->ClientToScreen(wxPoint(2 + 4 * column + column / 3, y + row / 2));
    m_keys.MouseMove(from);
    Pump(50);
    m_keys.MouseDown();
    Pump(50);
    m_keys.MouseMove(to);
    Pump(50);
    m_keys.MouseUp();
    Pump(100);
    const wxString selected = Output()->GetStringSelection();
    ASSERT_FALSE(selected.empty());
    {
        wxClipboardLocker lock;
        wxTheClipboard->Clear();
    }
    m_keys.Char('c', wxMOD_CONTROL);
    ASSERT_TRUE(WaitUntil([&] { return Clipboard() == selected; }, 3000)) << "clipboard: " << Clipboard();
    EXPECT_EQ(wxWindow::FindFocus(), Output());
    EXPECT_TRUE(Input()->IsEmpty());
}

TEST_F(OutputKeys, OnlyATypedCharacterMovesToTheCommandField)
{
    Focus(Output());
    // Modifiers on their own, shortcuts, paging and function keys stay with the pane.
    for (int key : {WXK_CONTROL, WXK_SHIFT, WXK_ALT}) {
        m_keys.KeyDown(key);
        m_keys.KeyUp(key);
    }
    m_keys.Char('a', wxMOD_CONTROL);
    m_keys.Char(WXK_PAGEUP);
    m_keys.Char(WXK_PAGEUP, wxMOD_SHIFT);
    m_keys.Char(WXK_HOME, wxMOD_CONTROL);
    m_keys.Char(WXK_F5);
    Pump(100);
    EXPECT_EQ(wxWindow::FindFocus(), Output());
    EXPECT_TRUE(Input()->IsEmpty());
    EXPECT_EQ(TopPosition(), 0);   // Ctrl+Home went to the start

    m_keys.Text("look");
    ASSERT_TRUE(WaitUntil([&] { return Input()->GetValue() == "look"; }, 3000)) << Input()->GetValue();
    EXPECT_EQ(wxWindow::FindFocus(), Input());
}

TEST_F(OutputKeys, PagingFromTheCommandFieldAndBackToTheEndOnSending)
{
    Focus(Input());
    ASSERT_TRUE(Output()->IsFollowingEnd());
    const long atEnd = TopPosition();
    m_keys.Char(WXK_PAGEUP);
    ASSERT_TRUE(WaitUntil([&] { return TopPosition() < atEnd; }, 3000));
    EXPECT_FALSE(Output()->IsFollowingEnd());
    const long onePage = TopPosition();
    m_keys.Char(WXK_PAGEUP, wxMOD_SHIFT);
    ASSERT_TRUE(WaitUntil([&] { return TopPosition() < onePage; }, 3000));
    m_keys.Char(WXK_PAGEDOWN);
    ASSERT_TRUE(WaitUntil([&] { return TopPosition() == onePage; }, 3000));
    EXPECT_EQ(wxWindow::FindFocus(), Input());

    // Scrolled back, new text does not pull the pane down; a command sent does.
    Colourise("\r\nthe game goes on", Output());
    Pump(50);
    EXPECT_EQ(TopPosition(), onePage);
    m_keys.Text("say hello");
    m_keys.Char(WXK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return Output()->IsFollowingEnd(); }, 3000));
    EXPECT_GT(TopPosition(), atEnd);
}
