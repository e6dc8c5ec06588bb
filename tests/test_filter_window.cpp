// Filter windows and the sub-window's capture, over the received-text history.
#include "dialogs/editfilterdlg.h"
#include "output/OutputView.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/ScriptedServer.h"
#include "ui/FilterWindowIds.h"
#include "ui/Ids.h"
#include "ui/WindowBeside.h"
#include "ui/filterwindow.h"

#include <wx/fontdlg.h>
#include <wx/sckaddr.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

using testsupport::WaitUntil;

namespace {

// Reads the colour of one character; position counts from 0 in the pane's text, so an index from
// GetValue().Find() can be passed. A failed GetStyle is recorded with its position but does not
// stop the test, so the colour returned then means nothing.
wxColour TextColourAt(OutputView* pane, long position)
{
    wxTextAttr attr;
    EXPECT_TRUE(pane->GetStyle(position, attr)) << position;
    return attr.GetTextColour();
}

wxImage Pixels(const wxBitmap& bitmap) { return bitmap.ConvertToImage(); }

// Compares the RGB bytes, three to a pixel, since two bitmap objects can hold the same picture.
// The sizes must be compared first: std::equal takes its length from the first image alone and
// would read past the end of a smaller second one. Transparency is not compared. An invalid bitmap
// equals nothing, not even another invalid one.
bool SamePixels(const wxBitmap& a, const wxBitmap& b)
{
    if (!a.IsOk() || !b.IsOk()) return false;
    wxImage ia = Pixels(a), ib = Pixels(b);
    return ia.GetSize() == ib.GetSize() &&
           std::equal(ia.GetData(), ia.GetData() + ia.GetWidth() * ia.GetHeight() * 3, ib.GetData());
}

} // namespace

// Drives filter windows without mouse or keyboard focus: received text goes straight into the
// frame's history, and Enter and tool clicks are events handed to the window. Their handlers run
// before the helper returns, so a test with a short history can check the pane at once. With a
// long history just the first slice is done by then, and the test has to wait for Replaying() to
// end.
class FilterWindows : public MainWindowFixture
{
protected:
    // Several filter windows can be open as children of the same frame, so the new one is
    // recognised by its absence from the list taken before the command. Returns null when the
    // command added none.
    FilterWindow* Open()
    {
        // This has to be a copy: GetChildren() returns a reference to the live list, which would
        // already contain the new window when it is searched below.
        const wxWindowList before = m_frame->GetChildren();
        Command(ID_MENU_NEW_FILTER_WINDOW);
        for (wxWindow* child : m_frame->GetChildren()) {
            auto* window = dynamic_cast<FilterWindow*>(child);
            if (window && !before.Find(child)) return window;
        }
        return nullptr;
    }
    // The search starts at the given window, because each filter window has a field with this same
    // id.
    static wxTextCtrl* Field(FilterWindow* w) { return testsupport::FindById<wxTextCtrl>(w, ID_FILTER_TEXT); }
    static void Filter(FilterWindow* w, const wxString& text)
    {
        // ChangeValue, unlike SetValue, sends no text event, so the filtering seen by a test comes
        // from the Enter event alone.
        Field(w)->ChangeValue(text);
        wxCommandEvent enter(wxEVT_TEXT_ENTER, ID_FILTER_TEXT);
        enter.SetEventObject(Field(w));
        Field(w)->ProcessWindowEvent(enter);
    }
    static void Tool(FilterWindow* w, int id)
    {
        // In wxWidgets a toolbar click arrives as the same event type as a menu choice. For a tool
        // that opens a modal dialog this call returns after the dialog has closed, which is why
        // such calls are wrapped in wxTEST_DIALOG.
        wxCommandEvent click(wxEVT_MENU, id);
        click.SetEventObject(w);
        w->ProcessWindowEvent(click);
    }
    // Adds each string as a read of its own, so where a test splits its text is where the filter
    // sees a read end, even inside a colour sequence or between CR and LF. ISO 8859-1 turns each
    // byte into one character, so no byte can fail to convert.
    void Receive(std::initializer_list<const char*> reads)
    {
        for (const char* read : reads) m_frame->GetMudOutput()->Add(wxString(read, wxConvISO8859_1));
    }
};

TEST_F(FilterWindows, OpensShownOnTopWithEmptyPane)
{
    FilterWindow* w = Open();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->IsShown());
    EXPECT_EQ(w->GetTitle(), "Filter Window");
    EXPECT_TRUE(w->HasFlag(wxSTAY_ON_TOP));
    EXPECT_FALSE(w->HasFlag(wxMAXIMIZE_BOX));
    EXPECT_EQ(w->GetSize(), wxSize(400, 300));
    EXPECT_EQ(w->GetOutputWindow()->GetValue(), "");
    EXPECT_TRUE(Field(w)->IsShown());
    EXPECT_EQ(w->GetToolBar()->GetToolShortHelp(ID_FILTER_TOOL_ON_TOP), "Always On Top");
    for (int tool : {ID_FILTER_TOOL_HIDE_FIELD, ID_FILTER_TOOL_EDITOR, ID_FILTER_TOOL_FONT})
        EXPECT_FALSE(w->GetToolBar()->GetToolShortHelp(tool).empty()) << tool;
}

// A filter window opens beside the main window, or over its side, never over its menu and tools; it shows
// text in the output pane's font until the player chooses one for filter windows, and its title says what
// it filters.
TEST_F(FilterWindows, OpensBesideTheMainWindowInTheOutputFontTitledWithItsFilter)
{
    // Both panes get the font before the window is opened, since it is the font in use at opening
    // that the new window is expected to take over.
    const wxFont large(wxFontInfo(17).Family(wxFONTFAMILY_TELETYPE));
    for (OutputView* pane : {Find<OutputView>(ID_OUTPUT), Find<OutputView>(ID_SUBWINDOW)}) pane->SetFont(large);
    FilterWindow* w = Open();
    ASSERT_TRUE(w);
    const wxRect main = m_frame->GetScreenRect();
    // The strip from the frame's top edge down to the origin of its client area, which lies below
    // the title, menu and toolbar.
    const wxRect menuAndTools(main.GetLeft(), main.GetTop(), main.GetWidth(),
                              m_frame->ClientToScreen(wxPoint(0, 0)).y - main.GetTop());
    EXPECT_FALSE(w->GetScreenRect().Intersects(menuAndTools))
        << "window " << w->GetScreenRect().x << "," << w->GetScreenRect().y << " menu bottom "
        << menuAndTools.GetBottom();
    EXPECT_EQ(w->GetOutputWindow()->GetFont(), large);

    Filter(w, "orc");
    EXPECT_EQ(w->GetTitle(), "Filter Window: orc");
    Filter(w, "");
    EXPECT_EQ(w->GetTitle(), "Filter Window");
}

// The area spans x 0 to 1600 and y 30 to 1030. An owner ending at x 900 leaves room for 400 more;
// one ending at 1500 does not, so the window goes to 600 - 400 = 200. With no room on either side
// it sits at 1600 - 400 = 1200, from clientTop down. Each index steps 32 down: from 90 the lowest
// top is 1030 - 300 = 730, which allows 640 / 32 + 1 = 21 places, so index 100 takes step 16, at y
// 602.
TEST(PlaceBeside, RightThenLeftThenOverTheSideBelowTheMenu)
{
    const wxRect area(0, 30, 1600, 1000);   // a panel above
    const wxSize size(400, 300);
    const struct
    {
        const char* what;
        wxRect owner;
        int clientTop;
        int index;
        wxPoint expected;
    } cases[] = {
        {"room on the right", {100, 100, 800, 600}, 160, 0, {900, 100}},
        {"the third steps down", {100, 100, 800, 600}, 160, 2, {900, 164}},
        {"room on the left only", {600, 100, 900, 600}, 160, 0, {200, 100}},
        {"maximised: over its right side, below the menu", {0, 30, 1600, 1000}, 90, 0, {1200, 90}},
        {"steps wrap before leaving the area", {0, 30, 1600, 1000}, 90, 100, {1200, 90 + (100 % 21) * 32}},
        {"owner partly above the area", {100, -50, 800, 600}, 10, 0, {900, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const wxPoint place = PlaceBeside(c.owner, c.clientTop, area, size, c.index);
        EXPECT_EQ(place, c.expected) << place.x << "," << place.y;
        // Holds for the whole window rectangle, not just its corner, whatever the case expects.
        EXPECT_TRUE(area.Contains(wxRect(place, size)));
    }
}


TEST_F(FilterWindows, ShowsMatchingWholeLinesInTheirColours)
{
    // Lines split across reads, colour set in a line that is left out, a coloured line that matches.
    Receive({"An o", "rc snarls\r\n\x1B[31mA troll\r", "\n", "\r\nThe \x1B[1;3", "3morc dies\r\nan orc?"});
    FilterWindow* w = Open();
    Filter(w, "orc");
    OutputView* pane = w->GetOutputWindow();
    // The unfinished last line shows at once (a prompt) and goes on with what arrives later.
    EXPECT_EQ(pane->GetValue(), "An orc snarls\nThe orc dies\nan orc?");
    EXPECT_EQ(TextColourAt(pane, 0), wxColour(255, 255, 255));
    // "The " is still red from the troll's line; "orc dies" is bold yellow.
    const long the = pane->GetValue().Find("The");
    EXPECT_EQ(TextColourAt(pane, the), wxColour(187, 0, 0));
    // "The " is four characters long, so this is the "o" of "orc", the first character after the
    // sequence that was split between two reads.
    EXPECT_EQ(TextColourAt(pane, the + 4), wxColour(221, 221, 0));
    // After Enter the whole filter text, three characters here, is left selected, so typing
    // replaces it.
    long from, to;
    Field(w)->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 3);

    Filter(w, "orc");   // Enter again: the same, nothing accumulates
    EXPECT_EQ(pane->GetValue(), "An orc snarls\nThe orc dies\nan orc?");
    Filter(w, "");
    EXPECT_EQ(pane->GetValue(), "An orc snarls\nA troll\nThe orc dies\nan orc?");
    Filter(w, "ORC");   // case-sensitive
    EXPECT_EQ(pane->GetValue(), "");
}

TEST_F(FilterWindows, TwoWindowsKeepTheirOwnFilterFontAndOnTopState)
{
    Receive({"one orc\r\ntwo trolls\r\n"});
    FilterWindow* a = Open();
    FilterWindow* b = Open();
    // Also fails when neither window opened, as both pointers are then null.
    ASSERT_NE(a, b);
    Filter(a, "orc");
    Filter(b, "troll");
    EXPECT_EQ(a->GetOutputWindow()->GetValue(), "one orc\n");
    EXPECT_EQ(b->GetOutputWindow()->GetValue(), "two trolls\n");
    Receive({"three orcs and a troll\r\n"});   // both follow the game, each through its own filter
    EXPECT_EQ(a->GetOutputWindow()->GetValue(), "one orc\nthree orcs and a troll\n");
    EXPECT_EQ(b->GetOutputWindow()->GetValue(), "two trolls\nthree orcs and a troll\n");

    Tool(a, ID_FILTER_TOOL_ON_TOP);
    EXPECT_FALSE(a->HasFlag(wxSTAY_ON_TOP));
    EXPECT_TRUE(b->HasFlag(wxSTAY_ON_TOP));

    const wxFont before = b->GetOutputWindow()->GetFont();
    // The hook answers the font dialog with Cancel and fails the test if no such dialog appears.
    // The font is then set on one pane directly, to show that the panes do not share it.
    wxTEST_DIALOG(Tool(a, ID_FILTER_TOOL_FONT), wxExpectDismissableModal<wxFontDialog>(wxID_CANCEL));
    EXPECT_EQ(b->GetOutputWindow()->GetFont(), before);
    a->GetOutputWindow()->SetFont(wxFont(wxFontInfo(20).Family(wxFONTFAMILY_TELETYPE)));
    EXPECT_EQ(b->GetOutputWindow()->GetFont(), before);
}

TEST_F(FilterWindows, OnTopToolFlipsStyleAndPicture)
{
    FilterWindow* w = Open();
    // The window opens on top, so this is the picture for that state. One click must change flag
    // and picture together, and a second must bring both back.
    wxBitmap start = w->GetToolBar()->FindById(ID_FILTER_TOOL_ON_TOP)->GetNormalBitmap();
    Tool(w, ID_FILTER_TOOL_ON_TOP);
    EXPECT_FALSE(w->HasFlag(wxSTAY_ON_TOP));
    wxBitmap off = w->GetToolBar()->FindById(ID_FILTER_TOOL_ON_TOP)->GetNormalBitmap();
    EXPECT_FALSE(SamePixels(off, start));
    Tool(w, ID_FILTER_TOOL_ON_TOP);
    EXPECT_TRUE(w->HasFlag(wxSTAY_ON_TOP));
    EXPECT_TRUE(SamePixels(w->GetToolBar()->FindById(ID_FILTER_TOOL_ON_TOP)->GetNormalBitmap(), start));
}

TEST_F(FilterWindows, FilterFieldHidesAndShows)
{
    FilterWindow* w = Open();
    // A height read before the first layout would make both comparisons below meaningless.
    ASSERT_TRUE(WaitUntil([&] { return w->GetOutputWindow()->GetSize().GetHeight() > 0; }));   // laid out
    const int paneHeight = w->GetOutputWindow()->GetSize().GetHeight();
    Tool(w, ID_FILTER_TOOL_HIDE_FIELD);
    EXPECT_FALSE(Field(w)->IsShown());
    EXPECT_GT(w->GetOutputWindow()->GetSize().GetHeight(), paneHeight);
    Tool(w, ID_FILTER_TOOL_HIDE_FIELD);
    EXPECT_TRUE(Field(w)->IsShown());
    EXPECT_EQ(w->GetOutputWindow()->GetSize().GetHeight(), paneHeight);
}

TEST_F(FilterWindows, ScriptEditorClosesWithoutEffect)
{
    Receive({"orc\r\n"});
    FilterWindow* w = Open();
    Filter(w, "orc");
    // The dialog is closed once with OK and once with Cancel; neither may touch the pane, the
    // filter text or the on-top state.
    wxTEST_DIALOG(Tool(w, ID_FILTER_TOOL_EDITOR), wxExpectDismissableModal<editFilterDlg>(wxID_OK));
    wxTEST_DIALOG(Tool(w, ID_FILTER_TOOL_EDITOR), wxExpectDismissableModal<editFilterDlg>(wxID_CANCEL));
    EXPECT_EQ(w->GetOutputWindow()->GetValue(), "orc\n");
    EXPECT_EQ(Field(w)->GetValue(), "orc");
    EXPECT_TRUE(w->HasFlag(wxSTAY_ON_TOP));
}

TEST_F(FilterWindows, SubWindowCapturesFromHistoryThenLive)
{
    Receive({"old orc\r\nold troll\r\n"});
    testsupport::ScriptedServer server;
    // The server holds its text back until it has received "go". That keeps the new lines out of
    // the history until the capture is applied and its replay of the old lines has been checked.
    server.Accept().ReceiveLine("go").Send("new \x1B[32morc\r\nnew troll\r\n").Start();
    wxIPV4address address;
    address.Hostname("127.0.0.1");
    address.Service(static_cast<unsigned short>(server.Port()));
    ASSERT_TRUE(m_frame->ConnectTo(address));
    ASSERT_TRUE(WaitUntil([&] { return m_frame->IsConnected(); }));

    Command(ID_MENU_TOGGLE_SUBWINDOW);
    auto* field = Find<wxTextCtrl>(ID_SUBWINDOW_FILTER);
    field->ChangeValue("orc");
    wxCommandEvent apply(wxEVT_BUTTON, ID_APPLY);
    m_frame->ProcessWindowEvent(apply);
    OutputView* sub = Find<OutputView>(ID_SUBWINDOW);
    EXPECT_EQ(sub->GetValue(), "old orc\n");

    Type("go");
    // This text comes through the socket, so it needs the event loop to run, unlike text added by
    // Receive.
    ASSERT_TRUE(WaitUntil([&] { return sub->GetValue() == "old orc\nnew orc\n"; }, 5000)) << sub->GetValue();
    // The colour starts after "new ", hence the offset of 4.
    EXPECT_EQ(TextColourAt(sub, sub->GetValue().Find("new orc") + 4), wxColour(0, 187, 0));
    EXPECT_TRUE(Find<OutputView>(ID_OUTPUT)->GetValue().Contains("new troll"));
}

TEST_F(FilterWindows, FollowsTheGameUntilItsFilterChanges)
{
    Receive({"an orc\r\n"});
    FilterWindow* w = Open();
    OutputView* pane = w->GetOutputWindow();
    Filter(w, "orc");
    Receive({"a troll\r\nanother o", "rc\r\n\x1B[32m<orc prompt> "});
    EXPECT_EQ(pane->GetValue(), "an orc\nanother orc\n<orc prompt> ");
    EXPECT_EQ(TextColourAt(pane, pane->GetValue().Find("<orc")), wxColour(0, 187, 0));

    // A new filter starts over from the history and follows through itself only.
    Filter(w, "troll");
    EXPECT_EQ(pane->GetValue(), "a troll\n");
    // "kill orc" completes the prompt line begun under the earlier filter. The line reads "<orc
    // prompt> kill orc", has no "troll" in it, and so must stay out of the pane.
    Receive({"kill orc\r\n", "the troll flees\r\n"});
    EXPECT_EQ(pane->GetValue(), "a troll\nthe troll flees\n");
}

// A history of about 30 MB: far more than one slice of replay can show.
class LongReplay : public FilterWindows
{
protected:
    void SetUp() override
    {
        FilterWindows::SetUp();
        // Must come before the filling, or the history could drop its oldest lines while it grows.
        // The 10 spare lines leave room for the needle line and for what a test adds during the
        // replay.
        m_frame->SetMaxLines(kLines + 10);
        wxString read;
        for (int line = 0; line < kLines; ++line) {
            read += wxString::Format("\x1B[3%dmline %d of the long history, with some words\r\n", line % 8, line);
            // Groups lines into reads of a little over 500 characters. A line with a six-digit
            // number has 55 characters, so nine make 495 and the tenth, at 550, sends the read
            // off. What is left after the loop goes out together with the needle line.
            if (read.length() > 500) {
                m_frame->GetMudOutput()->Add(read);
                read.clear();
            }
        }
        m_frame->GetMudOutput()->Add(read + "needle here\r\n");
    }
    static constexpr int kLines = 500000;
};

TEST_F(LongReplay, RunsInSlicesWithProgressAndFollowsWhatArrivesMeanwhile)
{
    FilterWindow* w = Open();
    OutputView* pane = w->GetOutputWindow();
    auto* progress = testsupport::FindById<wxWindow>(w, ID_FILTER_PROGRESS);
    ASSERT_TRUE(progress);
    EXPECT_FALSE(progress->IsShown());
    Filter(w, "");
    // Enter came back after one slice: the window is free while the rest is shown.
    EXPECT_TRUE(w->Replaying());
    EXPECT_TRUE(progress->IsShown());
    // Fewer lines than the history holds proves that the first slice did not show everything.
    EXPECT_LT(pane->GetNumberOfLines(), kLines);
    Receive({"arrived during the replay\r\n"});
    ASSERT_TRUE(WaitUntil([&] { return !w->Replaying(); }, 120000));
    EXPECT_FALSE(progress->IsShown());
    // Every line once, in order, the one that arrived meanwhile last.
    EXPECT_EQ(pane->GetNumberOfLines(), kLines + 3);
    EXPECT_EQ(pane->GetLineText(0), "line 0 of the long history, with some words");
    EXPECT_EQ(pane->GetLineText(kLines - 1), wxString::Format("line %d of the long history, with some words", kLines - 1));
    EXPECT_EQ(pane->GetLineText(kLines + 1), "arrived during the replay");
}

TEST_F(LongReplay, ANewEnterCancelsTheReplay)
{
    FilterWindow* w = Open();
    OutputView* pane = w->GetOutputWindow();
    Filter(w, "");
    // Enter came back after the first slice: the next Enter comes in the middle of the replay (how far
    // the loop would get in a given time depends on the machine).
    ASSERT_TRUE(w->Replaying());
    // The first replay must have written something, so that the exact comparison at the end also
    // proves that the new Enter emptied the pane.
    ASSERT_GT(pane->GetNumberOfLines(), 1);
    Filter(w, "needle");
    ASSERT_TRUE(WaitUntil([&] { return !w->Replaying(); }, 120000));
    testsupport::Pump(100);   // a replay left running would go on writing here
    EXPECT_EQ(pane->GetValue(), "needle here\n");
}

TEST_F(LongReplay, EntriesDroppedUnderTheReplayAreSkipped)
{
    FilterWindow* w = Open();
    OutputView* pane = w->GetOutputWindow();
    Filter(w, "");
    ASSERT_TRUE(w->Replaying());
    // The cap is lowered on the history itself while the replay still has entries to read. The
    // replay must get past the dropped ones, reach the newest read, which holds the needle, and
    // come to an end.
    m_frame->GetMudOutput()->SetMaxLines(50);   // all but the newest lines go while the replay runs
    ASSERT_TRUE(WaitUntil([&] { return !w->Replaying(); }, 120000));
    EXPECT_TRUE(pane->GetValue().EndsWith("needle here\n"));
    EXPECT_LT(pane->GetNumberOfLines(), kLines);
}
