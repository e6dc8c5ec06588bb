// Filter windows and the sub-window's capture, over the received-text history.
#include "dialogs/editfilterdlg.h"
#include "filter/FilterWindowIds.h"
#include "filter/filterwindow.h"
#include "mainframe/Ids.h"
#include "output/OutputView.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/ScriptedServer.h"

#include <wx/fontdlg.h>
#include <wx/sckaddr.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

using testsupport::WaitUntil;

namespace {

wxColour TextColourAt(OutputView* pane, long position)
{
    wxTextAttr attr;
    EXPECT_TRUE(pane->GetStyle(position, attr)) << position;
    return attr.GetTextColour();
}

wxImage Pixels(const wxBitmap& bitmap) { return bitmap.ConvertToImage(); }

bool SamePixels(const wxBitmap& a, const wxBitmap& b)
{
    if (!a.IsOk() || !b.IsOk()) return false;
    wxImage ia = Pixels(a), ib = Pixels(b);
    return ia.GetSize() == ib.GetSize() &&
           std::equal(ia.GetData(), ia.GetData() + ia.GetWidth() * ia.GetHeight() * 3, ib.GetData());
}

} // namespace

class FilterWindows : public MainWindowFixture
{
protected:
    FilterWindow* Open()
    {
        const wxWindowList before = m_frame->GetChildren();
        Command(ID_MENU_NEW_FILTER_WINDOW);
        for (wxWindow* child : m_frame->GetChildren()) {
            auto* window = dynamic_cast<FilterWindow*>(child);
            if (window && !before.Find(child)) return window;
        }
        return nullptr;
    }
    static wxTextCtrl* Field(FilterWindow* w) { return testsupport::FindById<wxTextCtrl>(w, ID_FILTER_TEXT); }
    static void Filter(FilterWindow* w, const wxString& text)
    {
        Field(w)->ChangeValue(text);
        wxCommandEvent enter(wxEVT_TEXT_ENTER, ID_FILTER_TEXT);
        enter.SetEventObject(Field(w));
        Field(w)->ProcessWindowEvent(enter);
    }
    static void Tool(FilterWindow* w, int id)
    {
        wxCommandEvent click(wxEVT_MENU, id);
        click.SetEventObject(w);
        w->ProcessWindowEvent(click);
    }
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
}

TEST_F(FilterWindows, ShowsMatchingWholeLinesInTheirColours)
{
    // Lines split across reads, colour set in a line that is left out, a coloured line that matches.
    Receive({"An o", "rc snarls\r\n\x1B[31mA troll\r", "\n", "\r\nThe \x1B[1;3", "3morc dies\r\nan orc?"});
    FilterWindow* w = Open();
    Filter(w, "orc");
    OutputView* pane = w->GetOutputWindow();
    EXPECT_EQ(pane->GetValue(), "An orc snarls\nThe orc dies\nan orc?\n");
    EXPECT_EQ(TextColourAt(pane, 0), wxColour(255, 255, 255));
    // "The " is still red from the troll's line; "orc dies" is bold yellow.
    const long the = pane->GetValue().Find("The");
    EXPECT_EQ(TextColourAt(pane, the), wxColour(187, 0, 0));
    EXPECT_EQ(TextColourAt(pane, the + 4), wxColour(221, 221, 0));
    long from, to;
    Field(w)->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 3);

    Filter(w, "orc");   // Enter again: the same, nothing accumulates
    EXPECT_EQ(pane->GetValue(), "An orc snarls\nThe orc dies\nan orc?\n");
    Filter(w, "");
    EXPECT_EQ(pane->GetValue(), "An orc snarls\nA troll\nThe orc dies\nan orc?\n");
    Filter(w, "ORC");   // case-sensitive
    EXPECT_EQ(pane->GetValue(), "");
}

TEST_F(FilterWindows, TwoWindowsKeepTheirOwnFilterFontAndOnTopState)
{
    Receive({"one orc\r\ntwo trolls\r\n"});
    FilterWindow* a = Open();
    FilterWindow* b = Open();
    ASSERT_NE(a, b);
    Filter(a, "orc");
    Filter(b, "troll");
    EXPECT_EQ(a->GetOutputWindow()->GetValue(), "one orc\n");
    EXPECT_EQ(b->GetOutputWindow()->GetValue(), "two trolls\n");

    Tool(a, ID_FILTER_TOOL_ON_TOP);
    EXPECT_FALSE(a->HasFlag(wxSTAY_ON_TOP));
    EXPECT_TRUE(b->HasFlag(wxSTAY_ON_TOP));

    const wxFont before = b->GetOutputWindow()->GetFont();
    wxTEST_DIALOG(Tool(a, ID_FILTER_TOOL_FONT), wxExpectDismissableModal<wxFontDialog>(wxID_CANCEL));
    EXPECT_EQ(b->GetOutputWindow()->GetFont(), before);
    a->GetOutputWindow()->SetFont(wxFont(wxFontInfo(20).Family(wxFONTFAMILY_TELETYPE)));
    EXPECT_EQ(b->GetOutputWindow()->GetFont(), before);
}

TEST_F(FilterWindows, OnTopToolFlipsStyleAndPicture)
{
    FilterWindow* w = Open();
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
    testsupport::Pump(50);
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

    auto* input = Find<wxTextCtrl>(ID_INPUT);
    input->ChangeValue("go");
    wxCommandEvent enter(wxEVT_TEXT_ENTER, ID_INPUT);
    input->ProcessWindowEvent(enter);
    ASSERT_TRUE(WaitUntil([&] { return sub->GetValue() == "old orc\nnew orc\n"; }, 5000)) << sub->GetValue();
    EXPECT_EQ(TextColourAt(sub, sub->GetValue().Find("new orc") + 4), wxColour(0, 187, 0));
    EXPECT_TRUE(Find<OutputView>(ID_OUTPUT)->GetValue().Contains("new troll"));
}
