// Finding text as the player does it, with real keys and clicks through the X server: Ctrl+F opens the
// bar over the output pane, typing marks every match on screen (read back from the screen) and selects
// the newest, Enter, Shift+Enter, F3 and Shift+F3 walk with "3 of 41" beside, a wrong expression is
// said, and Escape closes the bar and gives the keyboard back to the command field. The same bar serves a
// filter window.
#include "output/OutputView.h"
#include "output/colourise.h"
#include "tests/support/KeyboardFocus.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/PixelProbe.h"
#include "ui/FindBar.h"
#include "ui/GamePanel.h"
#include "ui/Ids.h"
#include "ui/filterwindow.h"

#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

using testsupport::Pump;
using testsupport::ScreenPixels;
using testsupport::WaitUntil;

namespace {

const wxColour kMatchColour(0xFF, 0xC8, 0x3C);

// 300 lines, 41 of them with a goblin (lines 3, 10, ... 283).
wxString GoblinText()
{
    wxString lines;
    int goblins = 0;
    for (int i = 0; i < 300; ++i) {
        if (i % 7 == 3 && goblins < 41) {
            lines += wxString::Format("line %03d: a goblin growls\r\n", i);
            ++goblins;
        } else {
            lines += wxString::Format("line %03d of the game\r\n", i);
        }
    }
    return lines + "the last line";
}

class FindBarTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_frame->SetSize(0, 0, 900, 600);
        Colourise(GoblinText(), Output());
        Pump(200);
    }

    OutputView* Output() { return Find<OutputView>(ID_OUTPUT); }
    wxTextCtrl* Input() { return Find<wxTextCtrl>(ID_INPUT); }
    wxWindow* Bar() { return m_frame->FindWindow(ID_FIND_BAR); }
    wxWindow* Field() { return m_frame->FindWindow(ID_FIND_FIELD); }
    wxString Status() { return static_cast<wxStaticText*>(m_frame->FindWindow(ID_FIND_STATUS))->GetLabel(); }
    bool StatusBecomes(const wxString& wanted) { return WaitUntil([&] { return Status() == wanted; }, 5000); }
    // The line that holds the selection's start.
    static wxString SelectedLine(OutputView* pane)
    {
        long from = 0, to = 0;
        pane->GetSelection(&from, &to);
        return pane->GetLineText(static_cast<long>(pane->GetRange(0, from).Freq('\n')));
    }
    static void Focus(wxWindow* window) { ASSERT_TRUE(testsupport::GiveFocus(window)); }
    void Click(wxWindow* window)
    {
        m_keys.MouseMove(window->GetScreenRect().GetPosition() + wxPoint(8, window->GetSize().y / 2));
        Pump(30);
        m_keys.MouseClick();
    }

    wxUIActionSimulator m_keys;
};

} // namespace

TEST_F(FindBarTest, TypingMarksEveryMatchAndKeysWalkThemRound)
{
    Focus(Input());
    ASSERT_FALSE(Bar()->IsShown());
    EXPECT_FALSE(testsupport::ShowsColour(Output(), kMatchColour, 1));
    m_keys.Char('f', wxMOD_CONTROL);
    ASSERT_TRUE(WaitUntil([&] { return Bar()->IsShown() && wxWindow::FindFocus() == Field(); }, 5000));

    // As it is typed, the newest goblin is found, on screen at the end.
    m_keys.Text("goblin");
    ASSERT_TRUE(StatusBecomes("41 of 41")) << Status();
    EXPECT_EQ(Output()->GetStringSelection(), "goblin");
    EXPECT_EQ(SelectedLine(Output()), "line 283: a goblin growls");

    // The one before is selected, the newest marked in the colour of matches.
    m_keys.Char(WXK_RETURN, wxMOD_SHIFT);
    ASSERT_TRUE(StatusBecomes("40 of 41")) << Status();
    EXPECT_EQ(SelectedLine(Output()), "line 276: a goblin growls");
    ASSERT_TRUE(WaitUntil([&] { return testsupport::ShowsColour(Output(), kMatchColour, 20); }));
    // Only the match is marked: the rows that hold the colour show a goblin, where it stands.
    const ScreenPixels shown = ScreenPixels::OfClientArea(Output());
    const std::vector<int> rows = shown.RowsWith(kMatchColour);
    ASSERT_FALSE(rows.empty());
    for (int y : {rows.front(), rows.back()}) {
        long position = 0;
        Output()->HitTest(wxPoint(5, y), &position);
        EXPECT_EQ(Output()->GetRange(position, position + 25), "line 283: a goblin growls") << y;
    }
    int left = shown.Width(), right = 0;
    for (int x = 0; x < shown.Width(); ++x)
        if (shown.At(x, rows.front()) == 0xFFC83C) left = std::min(left, x), right = std::max(right, x);
    long first = 0;
    Output()->HitTest(wxPoint(left + 1, rows.front()), &first);
    EXPECT_EQ(Output()->GetRange(first, first + 6), "goblin");
    EXPECT_NEAR(right - left + 1, 6 * Output()->GetCharWidth(), 2);

    m_keys.Char(WXK_RETURN);
    ASSERT_TRUE(StatusBecomes("41 of 41")) << Status();
    // Round from the last to the first, which is far above: the pane goes there.
    m_keys.Char(WXK_RETURN);
    ASSERT_TRUE(StatusBecomes("1 of 41")) << Status();
    EXPECT_EQ(SelectedLine(Output()), "line 003: a goblin growls");
    EXPECT_FALSE(Output()->IsFollowingEnd());
    long top = -1;
    Output()->HitTest(wxPoint(3, 3), &top);
    EXPECT_LT(top, 200);
    m_keys.Char(WXK_F3);
    ASSERT_TRUE(StatusBecomes("2 of 41")) << Status();
    m_keys.Char(WXK_F3, wxMOD_SHIFT);
    ASSERT_TRUE(StatusBecomes("1 of 41")) << Status();
    m_keys.Char(WXK_F3, wxMOD_SHIFT);
    ASSERT_TRUE(StatusBecomes("41 of 41")) << Status();

    // Text that comes while the bar is open is searched too.
    Colourise("\r\nanother goblin arrives", Output());
    ASSERT_TRUE(StatusBecomes("41 of 42")) << Status();

    // Escape closes the bar, takes the marks away and gives the keyboard back to the command field.
    m_keys.Char(WXK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !Bar()->IsShown() && wxWindow::FindFocus() == Input(); }, 5000));
    ASSERT_TRUE(WaitUntil([&] { return !testsupport::ShowsColour(Output(), kMatchColour, 1); }));
    m_keys.Text("look");
    ASSERT_TRUE(WaitUntil([&] { return Input()->GetValue() == "look"; }, 3000)) << Input()->GetValue();

    // Opened again, it searches again for what it held, its text selected to be typed over.
    m_keys.Char('f', wxMOD_CONTROL);
    ASSERT_TRUE(WaitUntil([&] { return Bar()->IsShown() && wxWindow::FindFocus() == Field(); }, 5000));
    ASSERT_TRUE(WaitUntil([&] { return Status().EndsWith("of 42"); }, 5000)) << Status();
    m_keys.Text("orc");
    ASSERT_TRUE(StatusBecomes("No matches")) << Status();
}

TEST_F(FindBarTest, ExpressionsAndCaseAreTicked)
{
    Focus(Input());
    m_keys.Char('f', wxMOD_CONTROL);
    ASSERT_TRUE(WaitUntil([&] { return Bar()->IsShown() && wxWindow::FindFocus() == Field(); }, 5000));
    Pump(100);
    auto* regex = static_cast<wxCheckBox*>(m_frame->FindWindow(ID_FIND_REGEX));
    auto* matchCase = static_cast<wxCheckBox*>(m_frame->FindWindow(ID_FIND_MATCH_CASE));
    Click(regex);
    ASSERT_TRUE(WaitUntil([&] { return regex->GetValue(); }, 3000));
    ASSERT_TRUE(testsupport::GiveFocus(Field()));

    // A wrong expression is said where it goes wrong, and marks nothing.
    m_keys.Text("line 0[0-4");
    ASSERT_TRUE(WaitUntil([&] { return Status().StartsWith("Error at character 11: "); }, 5000)) << Status();
    EXPECT_FALSE(testsupport::ShowsColour(Output(), kMatchColour, 1));
    m_keys.Text("]");
    // line 000 to line 049: fifty lines, of which lines 3, 10, ... 45 have a goblin.
    ASSERT_TRUE(StatusBecomes("50 of 50")) << Status();

    Field()->SetFocus();
    static_cast<wxTextCtrl*>(Field())->SelectAll();
    m_keys.Text("GOBLIN|Growls");
    // The newest at or above the end of what the pane shows, after the last search moved it.
    ASSERT_TRUE(WaitUntil([&] { return Status().EndsWith(" of 82"); }, 5000)) << Status();
    Click(matchCase);
    ASSERT_TRUE(WaitUntil([&] { return matchCase->GetValue(); }, 3000));
    ASSERT_TRUE(StatusBecomes("No matches")) << Status();
}

TEST_F(FindBarTest, AFilterWindowHasItsOwn)
{
    FilterWindow* window = m_frame->FilterWindowNamed("Goblins", *m_frame->CurrentGame());
    window->SetSize(900, 500);
    Colourise(GoblinText(), window->GetOutputWindow());
    ASSERT_TRUE(testsupport::WaitUntilDrawn(window->GetOutputWindow()));
    auto* field = testsupport::FindById<wxTextCtrl>(window, ID_FIND_FIELD);
    auto* status = testsupport::FindById<wxStaticText>(window, ID_FIND_STATUS);
    Focus(window->GetOutputWindow());
    m_keys.Char('f', wxMOD_CONTROL);
    ASSERT_TRUE(WaitUntil([&] { return field->IsShownOnScreen() && wxWindow::FindFocus() == field; }, 5000));
    m_keys.Text("growls");
    ASSERT_TRUE(WaitUntil([&] { return status->GetLabel() == "41 of 41"; }, 5000)) << status->GetLabel();
    m_keys.Char(WXK_RETURN, wxMOD_SHIFT);
    ASSERT_TRUE(WaitUntil([&] { return status->GetLabel() == "40 of 41"; }, 5000)) << status->GetLabel();
    ASSERT_TRUE(WaitUntil([&] { return testsupport::ShowsColour(window->GetOutputWindow(), kMatchColour, 20); }));
    // The main window's bar has nothing to do with it.
    EXPECT_FALSE(Bar()->IsShown());
    m_keys.Char(WXK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !field->IsShownOnScreen(); }, 5000));
    EXPECT_NE(wxWindow::FindFocus(), field);
}
