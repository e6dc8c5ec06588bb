/*
 * Builds the real main window and checks its controls, its start state and how it answers commands
 * and keys. Most tests use the fixture's window: they send a menu or tool command, let pending
 * events run where sizes or visibility need to settle, then read the state back from the controls.
 * The toggle tests follow two things that can disagree, whether the lower pane is split off and
 * which picture its tool shows. That picture is read from files relative to the working folder, so
 * those tests set the folder first. The first-start test makes its own window, because the
 * settings folder must be empty before the window exists.
 */
#include "dialogs/aboutombrel.h"
#include "dialogs/connections.h"
#include "dialogs/preferences.h"
#include "dialogs/quickconnect.h"
#include "output/OutputView.h"
#include "settings/SettingsLocation.h"
#include "settings/WindowPlace.h"
#include "tests/support/KeyboardFocus.h"
#include "tests/support/MainWindowFixture.h"
#include "ui/BuiltinPictures.h"
#include "ui/Ids.h"
#include "ui/Ombrel.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/fontdlg.h>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

using testsupport::Pump;
using testsupport::WaitUntil;

namespace {

// Compares size first, then red, green and blue of each pixel; transparency is not compared. A
// bitmap that is not Ok equals nothing, not even another such bitmap, so a picture that failed to
// load makes a comparison fail instead of passing by accident.
bool SamePixels(const wxBitmap& a, const wxBitmap& b)
{
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize()) return false;
    wxImage ia = a.ConvertToImage(), ib = b.ConvertToImage();
    for (int y = 0; y < ia.GetHeight(); ++y)
        for (int x = 0; x < ia.GetWidth(); ++x)
            if (ia.GetRed(x, y) != ib.GetRed(x, y) || ia.GetGreen(x, y) != ib.GetGreen(x, y) ||
                ia.GetBlue(x, y) != ib.GetBlue(x, y))
                return false;
    return true;
}

// A file that cannot be loaded gives a bitmap that is not Ok, which SamePixels reports as
// different.
wxBitmap PictureFile(const wxString& name)
{
    wxBitmap b(wxString(OMBREL_SOURCE_DIR) + "/" + name, wxBITMAP_TYPE_PNG);
    return b;
}

// Runs the test body with the working folder set to dir, restoring it after.
struct WorkingFolder
{
    // The old folder is saved in the initialiser, before the body changes it. The working folder
    // belongs to the whole process, so the destructor puts it back even when a failed ASSERT
    // leaves the test early.
    explicit WorkingFolder(const wxString& dir) : previous(wxGetCwd()) { wxSetWorkingDirectory(dir); }
    ~WorkingFolder() { wxSetWorkingDirectory(previous); }
    wxString previous;
};

} // namespace

class MainWindow : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
    }
    wxSplitterWindow* Splitter() { return Find<wxSplitterWindow>(ID_SPLITTER); }
    OutputView* Output() { return Find<OutputView>(ID_OUTPUT); }
    OutputView* SubWindow() { return Find<OutputView>(ID_SUBWINDOW); }
    wxToolBar* Tools() { return m_frame->GetToolBar(); }
    // Gives one answer for the label, the field and the button, which must appear and vanish
    // together. The two EXPECT_EQ checks report a set that is only partly shown, whatever the
    // caller expected.
    bool FilterControlsShown()
    {
        wxWindow* labelWindow = nullptr;
        // The label has the stock id wxID_STATIC and none of its own, so it is found by its type
        // and text. Changing the wording in the toolbar means changing it here too.
        for (wxWindow* child : Tools()->GetChildren())
            if (dynamic_cast<wxStaticText*>(child) && child->GetLabel() == "SubWindow Filter:") labelWindow = child;
        EXPECT_TRUE(labelWindow);
        EXPECT_EQ(labelWindow->GetId(), wxID_STATIC);
        bool label = labelWindow->IsShown();
        bool field = Find<wxTextCtrl>(ID_SUBWINDOW_FILTER)->IsShown();
        bool apply = Find<wxButton>(ID_APPLY)->IsShown();
        EXPECT_EQ(label, field);
        EXPECT_EQ(field, apply);
        return field && apply;
    }
    wxBitmap ToolPicture() { return Tools()->FindById(ID_TOOL_TOGGLE_SUBWINDOW)->GetNormalBitmap(); }
};

TEST_F(MainWindow, ControlTreeAndStartStates)
{
    ASSERT_TRUE(Splitter());
    ASSERT_TRUE(Output());
    ASSERT_TRUE(SubWindow());
    EXPECT_EQ(Output()->GetParent(), Splitter());
    EXPECT_EQ(SubWindow()->GetParent(), Splitter());
    ASSERT_TRUE(Find<wxTextCtrl>(ID_INPUT));
    EXPECT_TRUE(Find<wxTextCtrl>(ID_INPUT)->HasFlag(wxTE_PROCESS_ENTER));
    EXPECT_EQ(Splitter()->GetMinimumPaneSize(), 50);
    // Gravity 1.0 gives all the height gained in a resize to the upper pane, which is what keeps
    // the lower pane's height fixed in the resize test below.
    EXPECT_DOUBLE_EQ(Splitter()->GetSashGravity(), 1.0);

    EXPECT_FALSE(Splitter()->IsSplit());
    // While unsplit, the splitter manages the output pane alone; the lower pane is still its
    // child, only hidden.
    EXPECT_EQ(Splitter()->GetWindow1(), Output());
    EXPECT_FALSE(SubWindow()->IsShown());
    EXPECT_FALSE(FilterControlsShown());

    wxMenuBar* menus = m_frame->GetMenuBar();
    ASSERT_TRUE(menus);
    ASSERT_EQ(menus->GetMenuCount(), 4u);
    EXPECT_EQ(menus->GetMenuLabelText(0), "File");
    EXPECT_EQ(menus->GetMenuLabelText(1), "Edit");
    EXPECT_EQ(menus->GetMenuLabelText(2), "Options");
    EXPECT_EQ(menus->GetMenuLabelText(3), "Help");
    struct Item { int id; const char* label; bool enabled; };
    // The ids are written as numbers rather than names, so that a changed value in ui/Ids.h shows
    // up here. Disconnect is the one disabled entry, as no game is connected yet.
    const Item items[] = {
        {10030, "Quick Connect", true}, {10005, "Connections", true}, {10006, "Disconnect", false},
        {10007, "Exit", true}, {10008, "Hide/Show SubWindow", true}, {10009, "New Filter Window", true},
        {10010, "Preferences", true}, {10083, "About", true}, {10148, "Channels", true},
        {10149, "GMCP and MSDP", true}, {10150, "Game information", true}, {wxID_FIND, "Find...", true},
    };
    // What cannot work here is not offered.
    for (const int gone : {10075, 10077, 10086}) EXPECT_EQ(menus->FindItem(gone), nullptr) << gone;
    for (const Item& item : items) {
        SCOPED_TRACE(item.id);
        wxMenuItem* found = menus->FindItem(item.id);
        ASSERT_TRUE(found);
        // GetItemLabelText drops the underline marks and the shortcut, so only the words are
        // compared; the last test checks the rest.
        EXPECT_EQ(found->GetItemLabelText(), item.label);
        EXPECT_EQ(found->IsEnabled(), item.enabled);
    }

    wxToolBar* tools = Tools();
    ASSERT_TRUE(tools);
    EXPECT_EQ(tools->GetId(), ID_TOOLBAR);
    const int toolIds[] = {10012, 10013, 10014, 10080, 10045};
    // The order in the array is the order on the bar: 10014 must be at position 2. A missing tool
    // has position wxNOT_FOUND, which is negative, and so fails as well.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(tools->GetToolPos(toolIds[i]), static_cast<int>(i));
    EXPECT_TRUE(tools->GetToolEnabled(10012));
    EXPECT_FALSE(tools->GetToolEnabled(10013));
    EXPECT_TRUE(tools->GetToolEnabled(10014));
    EXPECT_EQ(tools->GetToolShortHelp(10014), "Options");
    EXPECT_EQ(tools->FindControl(ID_APPLY)->GetLabel(), "Apply");

    wxStatusBar* status = m_frame->GetStatusBar();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->GetId(), ID_STATUSBAR);
    EXPECT_EQ(status->GetFieldsCount(), 4);   // the connection, a failed send, the log, the room
    EXPECT_EQ(status->GetStatusText(0), "");
    EXPECT_EQ(status->GetStatusText(1), "");

    EXPECT_TRUE(m_frame->GetMudOutput()->empty());
    EXPECT_EQ(m_frame->GetIcons().GetIconCount(), 1u);
}

TEST_F(MainWindow, PanesAreWhiteOnBlackCourierNew12)
{
    for (OutputView* pane : {Output(), SubWindow()}) {
        EXPECT_EQ(pane->GetBackgroundColour(), wxColour(0, 0, 0));
        EXPECT_EQ(pane->GetFont().GetPointSize(), 12);
        EXPECT_EQ(pane->GetFont().GetFaceName(), "Courier New");
        // A style can only be read back from existing text. Position 2 below is the "a" of
        // "plain", so the colours checked are those the text really got, not just the window's
        // defaults.
        pane->AppendText("plain");
        wxTextAttr attr;
        ASSERT_TRUE(pane->GetStyle(2, attr));
        EXPECT_EQ(attr.GetTextColour(), wxColour(255, 255, 255));
        EXPECT_EQ(attr.GetBackgroundColour(), wxColour(0, 0, 0));
    }
}

TEST_F(MainWindow, BitmapResourcesAreExactNames)
{
    EXPECT_TRUE(m_frame->GetBitmapResource("images/connect.png").IsOk());
    EXPECT_TRUE(m_frame->GetBitmapResource("images/view_bottom.png").IsOk());
    // Being a picture of the toggle tool does not make a name known to this lookup. Names are also
    // matched by case, and bitmaps and icons have separate sets: "images/connect.png" is a bitmap
    // but not an icon.
    EXPECT_FALSE(m_frame->GetBitmapResource("images/view_remove.png").IsOk());
    EXPECT_FALSE(m_frame->GetBitmapResource("images/Connect.png").IsOk());
    EXPECT_FALSE(m_frame->GetBitmapResource("").IsOk());
    EXPECT_TRUE(m_frame->GetIconResource("images/xconsole.png").IsOk());
    EXPECT_FALSE(m_frame->GetIconResource("images/connect.png").IsOk());
}

TEST_F(MainWindow, MenuToggleTwiceReturnsToStartAndLeavesToolPicture)
{
    // Taken before any toggle, because the menu command must leave the tool's picture alone both
    // when it shows the pane and when it hides it.
    const wxBitmap before = ToolPicture();
    Command(ID_MENU_TOGGLE_SUBWINDOW);
    Pump(50);
    EXPECT_TRUE(Splitter()->IsSplit());
    EXPECT_TRUE(SubWindow()->IsShown());
    EXPECT_TRUE(FilterControlsShown());
    // Heights from 92 to 108 pass, which leaves a little room around the wanted 100.
    EXPECT_NEAR(SubWindow()->GetSize().GetHeight(), 100, 8);
    EXPECT_TRUE(SamePixels(ToolPicture(), before));

    Command(ID_MENU_TOGGLE_SUBWINDOW);
    Pump(50);
    EXPECT_FALSE(Splitter()->IsSplit());
    EXPECT_FALSE(SubWindow()->IsShown());
    EXPECT_FALSE(FilterControlsShown());
    EXPECT_TRUE(SamePixels(ToolPicture(), before));
}

TEST_F(MainWindow, ToolToggleSwapsPictureFromFiles)
{
    // The tool loads its pictures by relative path, so the working folder must be the one that
    // holds images/.
    WorkingFolder here(OMBREL_SOURCE_DIR);
    Command(ID_TOOL_TOGGLE_SUBWINDOW);
    Pump(50);
    EXPECT_TRUE(Splitter()->IsSplit());
    EXPECT_TRUE(FilterControlsShown());
    // The picture shows what the next click does to the pane: "view_remove" while it is shown,
    // "view_bottom" once it is hidden.
    EXPECT_TRUE(SamePixels(ToolPicture(), PictureFile("images/view_remove.png")));

    Command(ID_TOOL_TOGGLE_SUBWINDOW);
    Pump(50);
    EXPECT_FALSE(Splitter()->IsSplit());
    EXPECT_FALSE(FilterControlsShown());
    EXPECT_TRUE(SamePixels(ToolPicture(), PictureFile("images/view_bottom.png")));
}

TEST_F(MainWindow, ToolPictureFollowsOnlyTheToolsOwnClicks)
{
    WorkingFolder here(OMBREL_SOURCE_DIR);
    Command(ID_MENU_TOGGLE_SUBWINDOW);   // shown, picture untouched
    // The tool acts on the pane's actual state, not on a count of its own clicks: this is its
    // first click, yet it hides the pane, because the menu has already shown it.
    Command(ID_TOOL_TOGGLE_SUBWINDOW);   // hidden again, picture of the hidden state
    EXPECT_FALSE(Splitter()->IsSplit());
    EXPECT_TRUE(SamePixels(ToolPicture(), PictureFile("images/view_bottom.png")));
    Command(ID_MENU_TOGGLE_SUBWINDOW);   // shown, picture still says hidden
    EXPECT_TRUE(Splitter()->IsSplit());
    EXPECT_TRUE(SamePixels(ToolPicture(), PictureFile("images/view_bottom.png")));
}

TEST_F(MainWindow, MissingPictureFileFallsBackToBuiltinPicture)
{
    // Declared before the WorkingFolder, so destroyed after it: the process has left the temporary
    // folder by the time that goes away.
    testsupport::TempDir elsewhere;
    WorkingFolder there(elsewhere.Path());
    Command(ID_TOOL_TOGGLE_SUBWINDOW);   // no images/ here: no error box, no empty tool
    EXPECT_TRUE(Splitter()->IsSplit());
    EXPECT_TRUE(ToolPicture().IsOk());
    // IsOk alone would accept any picture; this also requires the right one for the shown state.
    EXPECT_TRUE(SamePixels(ToolPicture(), BuiltinPicture("images/view_remove.png")));
}

TEST_F(MainWindow, SubWindowKeepsItsHeightWhenTheWindowIsResized)
{
    Command(ID_MENU_TOGGLE_SUBWINDOW);
    Pump(50);
    // Both heights are taken after the split has settled, since they are the base for the
    // comparison after the window grows by 150 pixels.
    const int lower = SubWindow()->GetSize().GetHeight();
    const int upper = Output()->GetSize().GetHeight();
    m_frame->SetSize(m_frame->GetSize() + wxSize(0, 150));
    Pump(100);
    EXPECT_EQ(SubWindow()->GetSize().GetHeight(), lower);
    EXPECT_GT(Output()->GetSize().GetHeight(), upper);
}

TEST_F(MainWindow, CancellingTheFontChooserChangesNothing)
{
    const wxFont before = Output()->GetFont();
    // Gives the style check below a character to read at position 0.
    Output()->AppendText("x");
    wxTEST_DIALOG(Command(ID_TOOL_FONT), wxExpectDismissableModal<wxFontDialog>(wxID_CANCEL));
    EXPECT_EQ(Output()->GetFont(), before);
    wxTextAttr attr;
    ASSERT_TRUE(Output()->GetStyle(0, attr));
    EXPECT_EQ(attr.GetTextColour(), wxColour(255, 255, 255));
}

TEST_F(MainWindow, ExitClosesTheWindow)
{
    Command(ID_MENU_EXIT);
    // With no game connected, Exit asks nothing. A top-level window is destroyed later, from the
    // event loop, so the test waits for m_frame to turn null instead of checking at once.
    EXPECT_TRUE(WaitUntil([&] { return !m_frame; }, 2000));
}

TEST_F(MainWindow, ReadingSettingsNeverWritesThem)
{
    wxFileConfig& config = m_frame->GetSettingsStore()->Config();
    wxString value;
    EXPECT_FALSE(config.Read("/General/Server", &value));
    long number = 7;
    // Reading with a default must not record that default as a new entry, which would make the
    // settings need saving.
    config.Read("/Colours/UseColours", &number, 1L);
    // A wxFileConfig writes its pending changes at the latest when it is destroyed. Looking for
    // the file while the window is still open could therefore miss a write.
    m_frame->Destroy();
    Pump(50);
    EXPECT_FALSE(wxFileExists(m_settingsDir.File("ombrel.cfg")));
}

TEST_F(MainWindow, MenusAndToolsOpenTheirDialogs)
{
    // The template argument is the dialog class the command must open; the hook answers with the
    // given id in place of a player. A command that opens no dialog, or one of another class,
    // fails.
    wxTEST_DIALOG(Command(ID_MENU_PREFERENCES), wxExpectDismissableModal<Preferences>(wxID_CANCEL));
    wxTEST_DIALOG(Command(ID_TOOL_PREFERENCES), wxExpectDismissableModal<Preferences>(wxID_CANCEL));
    wxTEST_DIALOG(Command(ID_MENU_CONNECTIONS), wxExpectDismissableModal<Connections>(wxID_OK));
    wxTEST_DIALOG(Command(ID_MENU_ABOUT), wxExpectDismissableModal<AboutOmbrel>(wxID_OK));
    wxTEST_DIALOG(Command(ID_MENU_QUICK_CONNECT), wxExpectDismissableModal<QuickConnect>(wxID_CANCEL));
    // Opening and dismissing the dialogs, Quick Connect among them, must leave the connection
    // field of the status bar empty.
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "");
}

TEST_F(MainWindow, TypingInTheOutputPaneGoesOnInTheCommandField)
{
    auto* input = Find<wxTextCtrl>(ID_INPUT);
    Output()->SetFocus();
    Pump(50);
    // A real key press sends a key-down event and then a character event, so both are made by hand
    // in that order. The first carries the key, 'L', the second the character, 'l'. The field must
    // hold exactly "l": neither "L" nor a doubled letter.
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.m_keyCode = 'L';
    down.m_uniChar = 'L';
    down.SetEventObject(Output());
    Output()->ProcessWindowEvent(down);
    wxKeyEvent typed(wxEVT_CHAR);
    typed.m_keyCode = 'l';
    typed.m_uniChar = 'l';
    typed.SetEventObject(Output());
    Output()->ProcessWindowEvent(typed);
    Pump(50);
    EXPECT_EQ(input->GetValue(), "l");
    EXPECT_EQ(wxWindow::FindFocus(), input);

    // Keys the pane uses itself stay with it.
    wxKeyEvent page(wxEVT_KEY_DOWN);
    page.m_keyCode = WXK_PAGEUP;
    // Only the pane's rule for its own keys is asked here; the event is not sent.
    EXPECT_TRUE(OutputView::IsViewKey(page));
}

// A first start asks to be maximised once a window manager has placed the window (tests/test_window_manager);
// its size until then, and when restored, is three quarters of the screen, never the toolkit's own.
TEST(MainWindowStart, AFirstStartOpensAtThreeQuartersOfTheScreen)
{
    testsupport::TempDir settings;
    // The folder is switched before the window is created, so that no saved position is found and
    // the start counts as the first.
    const wxString previousFolder = SetSettingsFolder(settings.Path());
    Ombrel* frame = CreateMainWindow();
    EXPECT_FALSE(frame->HasFlag(wxCLIP_CHILDREN));
    EXPECT_EQ(frame->GetId(), 10000);
    EXPECT_EQ(frame->GetTitle(), "Ombrel");
    // The expected rectangle comes from the same function of WindowPlace, so this checks that the
    // window uses that placement, not the arithmetic behind it.
    EXPECT_EQ(frame->GetRect(), WindowPlace::FirstStart(wxDisplay(0u).GetClientArea()).normal);
    frame->Destroy();
    // Destroy is carried out later, so events run here before the old settings folder returns;
    // anything the window does with its settings while closing still concerns the temporary one.
    Pump(20);
    SetSettingsFolder(previousFolder);
}

// Every menu opens from the keyboard (Alt and its underlined letter), and the frequent commands have
// keys of their own, shown in the menus; a key pressed for real runs its command.
TEST_F(MainWindow, MenusHaveMnemonicsAndTheFrequentCommandsKeys)
{
    wxMenuBar* menus = m_frame->GetMenuBar();
    // GetMenuLabel keeps the "&" that marks the underlined letter, unlike GetMenuLabelText.
    EXPECT_EQ(menus->GetMenuLabel(0), "&File");
    EXPECT_EQ(menus->GetMenuLabel(1), "&Edit");
    EXPECT_EQ(menus->GetMenuLabel(2), "&Options");
    EXPECT_EQ(menus->GetMenuLabel(3), "&Help");
    const struct
    {
        int id;
        const char* key;
    } keys[] = {
        {ID_MENU_QUICK_CONNECT, "Ctrl+K"}, {ID_MENU_CONNECTIONS, "Ctrl+O"}, {ID_MENU_RECONNECT, "Ctrl+R"},
        {ID_MENU_DISCONNECT, "Ctrl+D"},    {ID_MENU_PREFERENCES, "Ctrl+P"}, {ID_MENU_SCRIPTS, "Ctrl+E"},
        {ID_MENU_NEW_FILTER_WINDOW, "Ctrl+Shift+F"}, {ID_MENU_EXIT, "Ctrl+Q"}, {wxID_FIND, "Ctrl+F"},
    };
    for (const auto& key : keys) {
        wxMenuItem* item = menus->FindItem(key.id);
        ASSERT_TRUE(item) << key.key;
        EXPECT_TRUE(item->GetItemLabel().Contains("&")) << item->GetItemLabel();
        // The shortcut follows a tab in the label, so "Ctrl+K" is what remains after it. Without a
        // tab AfterFirst gives an empty string, and the check fails.
        EXPECT_EQ(item->GetItemLabel().AfterFirst('\t'), key.key) << item->GetItemLabel();
    }

    // A simulated key goes to whatever holds the keyboard, so the main window must have the focus
    // for its shortcut to work.
    ASSERT_TRUE(testsupport::GiveFocus(Find<wxTextCtrl>(ID_INPUT)));
    wxString opened;
    // Must be in place before the key is pressed: it ends the modal dialog, which would otherwise
    // wait for a player. The class name is noted first, as proof of which dialog came up.
    testsupport::ShowNextForReal answer([&](wxDialog* dialog) {
        opened = dialog->GetClassInfo()->GetClassName();
        dialog->EndModal(wxID_CANCEL);
    });
    wxUIActionSimulator().Char('p', wxMOD_CONTROL);
    // The key arrives through the event loop some time after Char returns, hence the wait.
    ASSERT_TRUE(WaitUntil([&] { return !opened.empty(); }, 5000));
    EXPECT_EQ(opened, "Preferences");
}
