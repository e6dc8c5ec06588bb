// The output pane in a shown frame: text, colours, line ends, wrapping, the line cap, selection and
// copy, following the end, and the events it raises.
#include "output/OutputView.h"
#include "tests/support/WxTestSupport.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <vector>

using testsupport::Pump;
using testsupport::WaitUntil;

namespace {

// All four differ from the white on black the pane starts with, so a position that lost its own
// style shows up as a wrong colour.
const wxColour kRed(187, 0, 0), kGreen(0, 187, 0), kBlue(0, 0, 187), kYellow(221, 221, 0);

// Gives each test a new frame with one pane filling it. The frame is really shown and laid out
// before the test body runs, because row counts, hit tests and scroll positions all depend on the
// size of the pane.
class OutputViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "output", wxPoint(0, 0), wxSize(640, 480));
        // The id is the one the content event test expects to find in the events the pane raises.
        view = new OutputView(frame, 10002);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(view, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        // The show and size events have to be handled before a test measures rows or points.
        Pump(200);
    }

    // The view is a child of the frame and is deleted with it, so it must not be deleted here as
    // well.
    void TearDown() override { frame->Destroy(); }

    // Sets both colours, so leaving out back gives black again even after a coloured background.
    // The style stays in force afterwards, and a plain AppendText that follows is shown in it too.
    void Write(const wxString& text, const wxColour& fore = *wxWHITE, const wxColour& back = *wxBLACK)
    {
        view->SetDefaultStyle(wxTextAttr(fore, back));
        view->AppendText(text);
    }

    wxColour TextColourAt(long pos)
    {
        wxTextAttr attr;
        // An EXPECT, since the fatal ASSERT macros cannot be used in a function that returns a
        // value. If the lookup fails, the test is marked as failed and goes on with the colour of
        // an empty style.
        EXPECT_TRUE(view->GetStyle(pos, attr)) << "at " << pos;
        return attr.GetTextColour();
    }

    wxColour BackgroundAt(long pos)
    {
        wxTextAttr attr;
        EXPECT_TRUE(view->GetStyle(pos, attr)) << "at " << pos;
        return attr.GetBackgroundColour();
    }

    // The position shown in the top left corner of the pane.
    long TopPosition()
    {
        // Stays -1 if the hit test sets no position, which no real position can be mistaken for.
        long pos = -1;
        view->HitTest(wxPoint(3, 2), &pos);
        return pos;
    }

    wxFrame* frame = nullptr;
    OutputView* view = nullptr;
};

wxString Lines(int from, int to)
{
    wxString text;
    for (int i = from; i < to; ++i) text << "line " << i << "\n";
    return text;
}

} // namespace

TEST_F(OutputViewTest, TextAndColoursAtPositionsAfterAppendsInSeveralStyles)
{
    EXPECT_EQ(view->GetDefaultStyle().GetTextColour(), *wxWHITE);
    EXPECT_EQ(view->GetDefaultStyle().GetBackgroundColour(), *wxBLACK);
    view->AppendText("plain ");                 // default style: white on black
    Write("red", kRed);
    Write(" green on blue\n", kGreen, kBlue);
    Write("yellow", kYellow);

    // Positions count from 0 through all the pieces: "plain " is 0 to 5, "red" 6 to 8, " green on
    // blue" with its line end 9 to 23, and "yellow" 24 to 29. That makes 30 the position after the
    // last character.
    EXPECT_EQ(view->GetValue(), "plain red green on blue\nyellow");
    EXPECT_EQ(view->GetLastPosition(), 30);
    EXPECT_EQ(view->GetInsertionPoint(), 30);
    EXPECT_EQ(view->GetRange(6, 9), "red");
    // The end of a range is left out and a line end takes one position: "blue" is 19 to 22, the
    // line end 23, and "ye" 24 and 25.
    EXPECT_EQ(view->GetRange(19, 26), "blue\nye");

    struct Case { long pos; wxColour text, background; };
    for (const Case& c : std::vector<Case>{{0, *wxWHITE, *wxBLACK},   {5, *wxWHITE, *wxBLACK},
                                           {6, kRed, *wxBLACK},       {8, kRed, *wxBLACK},
                                           {9, kGreen, kBlue},        {23, kGreen, kBlue},  // the line end
                                           {24, kYellow, *wxBLACK},   {29, kYellow, *wxBLACK}}) {
        EXPECT_EQ(TextColourAt(c.pos), c.text) << "at " << c.pos;
        EXPECT_EQ(BackgroundAt(c.pos), c.background) << "at " << c.pos;
    }
    wxTextAttr attr;
    EXPECT_FALSE(view->GetStyle(30, attr));   // the end holds no character
    EXPECT_FALSE(view->GetStyle(-1, attr));
}

TEST_F(OutputViewTest, DefaultStyleKeepsUnsetColoursAndAnEmptyStyleResets)
{
    Write("a", kRed, kBlue);
    wxTextAttr onlyText;
    onlyText.SetTextColour(kGreen);
    // Only the text colour is set here, so the blue background of the style before must carry over
    // to "b".
    view->SetDefaultStyle(onlyText);
    view->AppendText("b");
    EXPECT_EQ(TextColourAt(1), kGreen);
    EXPECT_EQ(BackgroundAt(1), kBlue);
    // A style with neither colour set is not merged like the one above: it brings back white on
    // black.
    view->SetDefaultStyle(wxTextAttr());
    view->AppendText("c");
    EXPECT_EQ(TextColourAt(2), *wxWHITE);
    EXPECT_EQ(BackgroundAt(2), *wxBLACK);
    // A font in the style is not taken: the pane has one font.
    wxFont font = view->GetFont();
    view->SetDefaultStyle(wxTextAttr(kRed, *wxBLACK, wxFontInfo(30).Family(wxFONTFAMILY_ROMAN)));
    EXPECT_EQ(view->GetFont(), font);
}

TEST_F(OutputViewTest, LineEndsOfEveryKind)
{
    // The appends are made in order into an empty pane. The value has each line end as a single
    // LF, and lines is one more than the number of line ends, so "end\n" counts two.
    struct Case { std::vector<wxString> appends; wxString value; int lines; };
    const std::vector<Case> cases = {
        {{"a\nb"}, "a\nb", 2},
        {{"a\r\nb"}, "a\nb", 2},
        {{"a\rb"}, "a\nb", 2},
        {{"a\r", "\nb"}, "a\nb", 2},          // CR LF split between two appends
        {{"a\r", "b"}, "a\nb", 2},
        {{"a\r", "", "\nb"}, "a\nb", 2},      // an empty append between does not part them
        {{"a\n\rb"}, "a\n\nb", 3},            // LF then a lone CR: two line ends
        {{"\r\n\r\n"}, "\n\n", 3},
        {{"a\r\r\nb"}, "a\n\nb", 3},
        {{"end\n"}, "end\n", 2},
    };
    for (const Case& c : cases) {
        view->Clear();
        for (const wxString& part : c.appends) view->AppendText(part);
        EXPECT_EQ(view->GetValue(), c.value) << c.appends[0];
        EXPECT_EQ(view->GetNumberOfLines(), c.lines) << c.appends[0];
        // Positions follow the stored text, not what was sent: "a\r\nb" has four characters but
        // ends at position 3.
        EXPECT_EQ(view->GetLastPosition(), static_cast<long>(c.value.length()));
    }
    view->Clear();
    view->AppendText("one");
    view->Newline();
    view->AppendText("two");
    EXPECT_EQ(view->GetValue(), "one\ntwo");
    EXPECT_EQ(view->GetLineText(0), "one");
    EXPECT_EQ(view->GetLineText(1), "two");
    // Asking for a line past the last one gives an empty string.
    EXPECT_EQ(view->GetLineText(2), "");
}

TEST_F(OutputViewTest, FastAppendTakesTheDefaultStyleAndWideCharacters)
{
    const wchar_t text[] = L"caf\u00e9 \u2192 \u4e16\u754c\nnext";
    view->SetDefaultStyle(wxTextAttr(kGreen, *wxBLACK));
    // This overload takes a pointer and a length instead of a wxString. The text still has to go
    // through the same line end and style handling.
    view->AppendText(text, wcslen(text));
    EXPECT_EQ(view->GetValue(), wxString(text));
    EXPECT_EQ(view->GetLineText(0), wxString(L"caf\u00e9 \u2192 \u4e16\u754c"));
    EXPECT_EQ(TextColourAt(6), kGreen);
    // Each character takes one position, accented or not: the arrow is at 5, a space at 6 and the
    // two wide characters at 7 and 8, with the line end at 9 left out.
    EXPECT_EQ(view->GetRange(5, 9), wxString(L"\u2192 \u4e16\u754c"));
}

TEST_F(OutputViewTest, WrappingAndRewrappingKeepTheText)
{
    wxString words;
    for (int i = 0; i < 200; ++i) words << "word" << i << " ";
    // There is no space in it to break at, so a pane too narrow for it has to break inside the
    // word.
    wxString longWord(wxT('x'), 500);
    view->AppendText(words + "\n" + longWord + "\nshort");
    const wxString value = view->GetValue();
    Pump(100);
    size_t wideRows = view->GetRowCount();
    // The text has three lines, so more than three rows proves that some of them were wrapped.
    EXPECT_GT(wideRows, 3u);

    frame->SetSize(300, 480);
    frame->Layout();
    Pump(100);
    size_t narrowRows = view->GetRowCount();
    EXPECT_GT(narrowRows, wideRows);
    EXPECT_EQ(view->GetValue(), value);

    // Every position maps to a point and back: no character is lost or doubled by the wrapping.
    view->SetFont(wxFontInfo(10).Family(wxFONTFAMILY_TELETYPE));
    Pump(100);
    EXPECT_EQ(view->GetValue(), value);
    // The new font may be wider or narrower than the first one, so the test asks only for a
    // different number of rows, not for more or fewer.
    EXPECT_NE(view->GetRowCount(), narrowRows);

    frame->SetSize(640, 480);
    frame->Layout();
    Pump(100);
    EXPECT_EQ(view->GetValue(), value);
}

TEST_F(OutputViewTest, WrappedRowsBreakAtSpacesAndHitTestFindsEveryCharacter)
{
    frame->SetSize(200, 300);
    frame->Layout();
    Pump(100);
    view->AppendText("alpha beta gamma delta epsilon zeta eta theta iota kappa lambda");
    Pump(50);
    // With a single row the loop below would check no break at all and still pass.
    ASSERT_GT(view->GetRowCount(), 1u);
    // Walk the rows: each starts right after a space (or at the start), never inside a word.
    int rowHeight = view->GetCharHeight();
    // Starts below 0 so that the first row, which begins at position 0, also passes the check for
    // rising positions.
    long previous = -1;
    for (size_t row = 0; row < view->GetRowCount(); ++row) {
        long pos = -1;
        // The row is turned into a height by multiplying, which holds only while the first row is
        // at the top of the pane. The text is kept short enough for all its rows to fit.
        view->HitTest(wxPoint(0, static_cast<int>(row) * rowHeight + 1), &pos);
        EXPECT_GT(pos, previous);
        if (pos > 0) {
            EXPECT_EQ(view->GetRange(pos - 1, pos), " ") << "row " << row << " starts at " << pos;
        }
        previous = pos;
    }
}

TEST_F(OutputViewTest, ClearEmptiesTheView)
{
    Write("some text\nmore", kRed);
    // Gives Clear a selection to drop, which the empty GetStringSelection below checks.
    view->SetSelection(2, 6);
    view->Clear();
    EXPECT_EQ(view->GetValue(), "");
    EXPECT_EQ(view->GetLastPosition(), 0);
    // An empty pane still counts one line, the empty one.
    EXPECT_EQ(view->GetNumberOfLines(), 1);
    EXPECT_EQ(view->GetStringSelection(), "");
    EXPECT_TRUE(view->IsFollowingEnd());
    wxTextAttr attr;
    EXPECT_FALSE(view->GetStyle(0, attr));
    // The default style outlives the clear.
    view->AppendText("x");
    EXPECT_EQ(TextColourAt(0), kRed);
}

TEST_F(OutputViewTest, LineCapDropsTheOldestLines)
{
    view->SetMaxLines(100);
    EXPECT_EQ(view->GetMaxLines(), 100u);
    Write(Lines(0, 100), kRed);
    Write(Lines(100, 250), kGreen);
    EXPECT_EQ(view->GetNumberOfLines(), 100);    // 99 full lines and the empty last one
    EXPECT_EQ(view->GetLineText(0), "line 151");
    EXPECT_EQ(view->GetLineText(98), "line 249");
    EXPECT_TRUE(view->GetValue().StartsWith("line 151\nline 152\n"));
    EXPECT_EQ(view->GetLastPosition(), static_cast<long>(view->GetValue().length()));
    // All the red lines are among those dropped. Green at position 0 shows that the colours move
    // along with the text when positions are counted anew from the first line kept.
    EXPECT_EQ(TextColourAt(0), kGreen);
    EXPECT_EQ(view->GetRange(0, 8), "line 151");
    Pump(50);
    // These lines are short enough to take one row each, so rows and lines must agree after the
    // drop.
    EXPECT_EQ(view->GetRowCount(), 100u);
}

TEST_F(OutputViewTest, SelectionAndCopyGiveTheExactText)
{
    view->AppendText("first line\nsecond line\nthird");
    // Position 6 is the "l" of "line", the line end is 10, and "second" takes 11 to 16, so the end
    // 17 is not part of the selection.
    view->SetSelection(6, 17);
    EXPECT_EQ(view->GetStringSelection(), "line\nsecond");
    long from, to;
    view->GetSelection(&from, &to);
    EXPECT_EQ(from, 6);
    EXPECT_EQ(to, 17);

    view->Copy();
    wxString copied;
    {
        // Holds the clipboard open until the block ends, which releases it before the rest of the
        // test. The text is copied out first.
        wxClipboardLocker lock;
        // The locker offers only operator!, so it takes two of them to ask whether the clipboard
        // was opened.
        ASSERT_TRUE(!!lock);
        wxTextDataObject data;
        ASSERT_TRUE(wxTheClipboard->GetData(data));
        copied = data.GetText();
    }
    EXPECT_EQ(copied, "line\nsecond");

    view->SelectAll();
    EXPECT_EQ(view->GetStringSelection(), view->GetValue());
    view->SetSelection(11, -1);   // to the end
    EXPECT_EQ(view->GetStringSelection(), "second line\nthird");
    view->SetSelection(17, 6);   // backwards
    EXPECT_EQ(view->GetStringSelection(), "line\nsecond");
}

TEST_F(OutputViewTest, MouseDragSelectsAcrossLinesAndWrappedRows)
{
    frame->SetSize(300, 300);
    frame->Layout();
    Pump(100);
    wxString first = "the quick brown fox jumps over the lazy dog and keeps running far away";
    view->AppendText(first + "\nsecond line here\n");
    Pump(100);
    ASSERT_GT(view->GetRowCount(), 3u);
    int rowHeight = view->GetCharHeight();
    int charWidth = view->GetCharWidth();

    wxUIActionSimulator sim;
    // The 2 is the left margin and four characters are "the ". One pixel more puts the point just
    // inside the "q", nearer to its left edge than to its right.
    wxPoint start = view->ClientToScreen(wxPoint(2 + 4 * charWidth + 1, rowHeight / 2));   // before "quick"
    // The last row is the empty line after the final line end, so the row before it, number
    // GetRowCount() - 2, holds "second line here". Six characters in is the end of "second".
    wxPoint stop = view->ClientToScreen(wxPoint(2 + 6 * charWidth + 1, static_cast<int>(view->GetRowCount() - 2) * rowHeight + rowHeight / 2));
    // The simulator moves the real pointer and takes screen coordinates. The pumps between the
    // steps let the pane handle each one before the next arrives.
    sim.MouseMove(start);
    Pump(50);
    sim.MouseDown();
    Pump(50);
    sim.MouseMove(stop);
    Pump(50);
    sim.MouseUp();
    Pump(100);
    // Mid(4) leaves out "the ". The breaks made by wrapping must not show up in the selection;
    // only the real line end does.
    EXPECT_EQ(view->GetStringSelection(), first.Mid(4) + "\nsecond");

    // Ctrl+C copies what was dragged.
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = 'C';
    key.m_controlDown = true;
    view->GetEventHandler()->ProcessEvent(key);
    wxClipboardLocker lock;
    wxTextDataObject data;
    ASSERT_TRUE(wxTheClipboard->GetData(data));
    EXPECT_EQ(data.GetText(), first.Mid(4) + "\nsecond");
}

TEST_F(OutputViewTest, DoubleClickSelectsAWord)
{
    view->AppendText("kill the orc-chief now");
    Pump(50);
    wxMouseEvent click(wxEVT_LEFT_DCLICK);
    // Column 10 is the "r" of "orc-chief", which starts at column 9. The hyphen has to count as
    // part of the word for the whole name to be selected.
    click.SetPosition(wxPoint(2 + 10 * view->GetCharWidth(), view->GetCharHeight() / 2));
    view->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(view->GetStringSelection(), "orc-chief");
}

TEST_F(OutputViewTest, ContextMenuCommandsCopyAndSelectAll)
{
    view->AppendText("menu text");
    // The command is sent straight to the pane, so no menu has to be opened, which would wait for
    // the user.
    wxCommandEvent selectAll(wxEVT_MENU, wxID_SELECTALL);
    view->GetEventHandler()->ProcessEvent(selectAll);
    EXPECT_EQ(view->GetStringSelection(), "menu text");
    wxCommandEvent copy(wxEVT_MENU, wxID_COPY);
    view->GetEventHandler()->ProcessEvent(copy);
    wxClipboardLocker lock;
    wxTextDataObject data;
    ASSERT_TRUE(wxTheClipboard->GetData(data));
    EXPECT_EQ(data.GetText(), "menu text");
}

TEST_F(OutputViewTest, FollowsTheEndUnlessScrolledUp)
{
    view->AppendText(Lines(0, 500));
    Pump(100);
    EXPECT_TRUE(view->IsFollowingEnd());
    long bottomTop = TopPosition();
    // Makes sure the text is taller than the pane; otherwise there would be nothing to scroll up
    // to.
    EXPECT_GT(bottomTop, 0);

    wxKeyEvent pageUp(wxEVT_KEY_DOWN);
    pageUp.m_keyCode = WXK_PAGEUP;
    view->GetEventHandler()->ProcessEvent(pageUp);
    Pump(50);
    EXPECT_FALSE(view->IsFollowingEnd());
    long scrolledTop = TopPosition();
    EXPECT_LT(scrolledTop, bottomTop);

    // New text, and the main window's handler asking to show the end only while following.
    view->Bind(EVT_OUTPUT_CONTENT_INSERTED, [this](wxCommandEvent&) {
        if (view->IsFollowingEnd()) view->ShowPosition(view->GetInsertionPoint());
    });
    // The handler bound above runs for this append but must not scroll, as the pane has stopped
    // following.
    view->AppendText(Lines(500, 600));
    Pump(50);
    EXPECT_FALSE(view->IsFollowingEnd());
    EXPECT_EQ(TopPosition(), scrolledTop);

    // Scrolling back to the bottom follows again.
    wxScrollWinEvent bottom(wxEVT_SCROLLWIN_BOTTOM, 0, wxVERTICAL);
    view->GetEventHandler()->ProcessEvent(bottom);
    EXPECT_TRUE(view->IsFollowingEnd());
    view->AppendText(Lines(600, 700));
    Pump(50);
    EXPECT_TRUE(view->IsFollowingEnd());
    long pos = -1;
    // Aims one pixel into the last whole row. With a pane 470 high and rows of 16, 29 rows fit and
    // the last of them starts at 28 * 16 = 448, so the point is at 449.
    view->HitTest(wxPoint(3, (view->GetClientSize().y / view->GetCharHeight() - 1) * view->GetCharHeight() + 1), &pos);
    EXPECT_EQ(pos, view->GetLastPosition());   // the last row shows the (empty) last line

    // The wheel scrolls up too, and Ctrl+End comes back.
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    // One notch, as the rotation equals the delta. A positive rotation turns the wheel away from
    // the user, which scrolls up.
    wheel.m_wheelRotation = 120;
    wheel.m_wheelDelta = 120;
    wheel.m_linesPerAction = 3;
    view->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_FALSE(view->IsFollowingEnd());
    wxKeyEvent end(wxEVT_KEY_DOWN);
    end.m_keyCode = WXK_END;
    end.m_controlDown = true;
    view->GetEventHandler()->ProcessEvent(end);
    EXPECT_TRUE(view->IsFollowingEnd());
}

TEST_F(OutputViewTest, DroppedLinesMoveNeitherTheScrolledViewNorTheSelection)
{
    view->SetMaxLines(300);
    view->AppendText(Lines(0, 200));
    Pump(50);
    // The text is taken from position 0, so the offset Find returns is also a position in the
    // pane.
    view->ShowPosition(view->GetRange(0, view->GetLastPosition()).Find("line 150"));
    Pump(50);
    ASSERT_FALSE(view->IsFollowingEnd());
    long top = TopPosition();
    wxString shown = view->GetRange(top, top + 8);
    long from = view->GetValue().Find("line 160"), to = from + 8;
    view->SetSelection(from, to);

    view->AppendText(Lines(200, 330));   // drops lines 0 to 30
    Pump(50);
    EXPECT_EQ(view->GetLineText(0), "line 31");
    // The top has to be read again: the 31 dropped lines held 10 * 7 + 21 * 8 = 238 characters, so
    // the same text now has positions lower by 238.
    top = TopPosition();
    EXPECT_EQ(view->GetRange(top, top + 8), shown);
    EXPECT_EQ(view->GetStringSelection(), "line 160");

    // Once the lines shown are dropped too, the view shows the oldest line held.
    view->AppendText(Lines(330, 700));
    Pump(50);
    EXPECT_EQ(TopPosition(), 0);
    EXPECT_EQ(view->GetStringSelection(), "");
}

TEST_F(OutputViewTest, ScrollBarShowsTheRowsAndItsThumbScrolls)
{
    view->AppendText(Lines(0, 300));
    Pump(100);
    int page = view->GetClientSize().y / view->GetCharHeight();
    // One row for each of the 300 lines and one for the empty last line.
    EXPECT_EQ(view->GetScrollRange(wxVERTICAL), 301);
    EXPECT_EQ(view->GetScrollThumb(wxVERTICAL), page);
    // At the end the top row is the total less one page: with 29 rows in the pane, 301 - 29 = 272.
    EXPECT_EQ(view->GetScrollPos(wxVERTICAL), 301 - page);

    wxScrollWinEvent thumb(wxEVT_SCROLLWIN_THUMBTRACK, 100, wxVERTICAL);
    view->GetEventHandler()->ProcessEvent(thumb);
    Pump(50);
    EXPECT_FALSE(view->IsFollowingEnd());
    EXPECT_EQ(view->GetRange(TopPosition(), TopPosition() + 8), "line 100");
    wxScrollWinEvent down(wxEVT_SCROLLWIN_PAGEDOWN, 0, wxVERTICAL);
    // More pages than the way down needs: with 29 rows to a page, the 172 rows left take six. The
    // extra ones must leave the pane at the end.
    for (int i = 0; i < 10; ++i) view->GetEventHandler()->ProcessEvent(down);
    EXPECT_TRUE(view->IsFollowingEnd());
}

TEST_F(OutputViewTest, ShowPositionScrollsAnEarlierPositionIntoView)
{
    view->AppendText(Lines(0, 500));
    Pump(50);
    view->ShowPosition(0);
    Pump(50);
    EXPECT_FALSE(view->IsFollowingEnd());
    EXPECT_EQ(TopPosition(), 0);
    // Showing the last position does more than scroll: it makes the pane follow the end again.
    view->ShowPosition(view->GetLastPosition());
    EXPECT_TRUE(view->IsFollowingEnd());
}

TEST_F(OutputViewTest, ContentInsertedEventReachesTheParentOncePerAppend)
{
    int events = 0;
    // Bound to the frame, not the pane, so it counts only events that travel up to the parent, as
    // command events do.
    frame->Bind(EVT_OUTPUT_CONTENT_INSERTED, [&](wxCommandEvent& event) {
        ++events;
        EXPECT_EQ(event.GetId(), 10002);
        EXPECT_EQ(event.GetEventObject(), view);
    });
    view->AppendText("a");
    view->AppendText(L"bc", 2);
    view->Newline();
    // Checked without a pump in between, so each event has to be raised before the append that
    // caused it returns.
    EXPECT_EQ(events, 3);

    {   // a writer's many pieces, even in nested batches, are one insertion
        OutputView::AppendBatch outer(*view);
        view->AppendText("d");
        {
            OutputView::AppendBatch inner(*view);
            view->AppendText("e");
            view->Newline();
        }
        // The end of the inner batch raises nothing; the one event for "d", "e" and the line end
        // waits for the outer batch to end.
        EXPECT_EQ(events, 3);
    }
    EXPECT_EQ(events, 4);
    { OutputView::AppendBatch nothing(*view); }
    // A batch in which nothing was appended raises no event.
    EXPECT_EQ(events, 4);
    EXPECT_EQ(view->GetValue(), "abc\nde\n");
}

TEST_F(OutputViewTest, ManyAppendsRepaintOncePerPass)
{
    // Lets the first painting of the new frame finish, so that it is not counted below.
    Pump(100);
    int paints = 0;
    view->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        ++paints;
        // This handler runs before the pane's own. Without Skip the pane would not paint itself,
        // and the count would not be that of normal painting.
        event.Skip();
    });
    for (int i = 0; i < 2000; ++i) view->AppendText(wxString::Format("run %d ", i));
    Pump(200);
    EXPECT_GE(paints, 1);
    // Some room is left for a paint or two more, but 2000 appends must not come near one paint
    // each.
    EXPECT_LE(paints, 3);
}

// Needs no frame, because IsViewKey is static and looks only at the event.
TEST(OutputViewKeys, ViewKeysAreTheOnesTheViewHandles)
{
    // The last field is the answer expected. Modifiers matter: C counts only with Ctrl, while Page
    // Up counts alone or with Shift but not with Ctrl.
    struct Case { int key; bool control, shift; bool view; };
    const std::vector<Case> cases = {
        {'C', true, false, true},        {'A', true, false, true},        {WXK_INSERT, true, false, true},
        {WXK_HOME, true, false, true},   {WXK_END, true, false, true},    {WXK_PAGEUP, false, false, true},
        {WXK_PAGEDOWN, false, false, true}, {WXK_UP, false, false, true}, {WXK_DOWN, false, false, true},
        {WXK_HOME, false, false, true},  {'C', false, false, false},      {'a', false, false, false},
        {WXK_RETURN, false, false, false}, {WXK_LEFT, false, false, true}, {'V', true, false, false},
        {WXK_PAGEUP, false, true, true}, {WXK_PAGEDOWN, false, true, true}, {WXK_F1, false, false, false},
        {WXK_UP, false, true, true},     {WXK_RIGHT, true, true, true},   {WXK_PAGEUP, true, false, false},
        {WXK_UP, true, true, false},     {WXK_ESCAPE, false, false, false}, {WXK_F6, false, false, false},
    };
    for (const Case& c : cases) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = c.key;
        event.m_controlDown = c.control;
        event.m_shiftDown = c.shift;
        EXPECT_EQ(OutputView::IsViewKey(event), c.view) << "key " << c.key;
    }
}

TEST_F(OutputViewTest, ViewKeysAreHandledAndOtherKeysPassedOn)
{
    // Puts more text in the pane than fits, so that Page Up has somewhere to go.
    view->AppendText(Lines(0, 100));
    wxKeyEvent letter(wxEVT_KEY_DOWN);
    letter.m_keyCode = 'X';
    EXPECT_FALSE(view->GetEventHandler()->ProcessEvent(letter));   // skipped: left to the owner
    wxKeyEvent pageUp(wxEVT_KEY_DOWN);
    pageUp.m_keyCode = WXK_PAGEUP;
    EXPECT_TRUE(view->GetEventHandler()->ProcessEvent(pageUp));
}
