// Each preference does what its label says, set through the real Preferences dialog of the main window;
// fonts and the window's place come back at the next start.
#include "dialogs/customcolours.h"
#include "dialogs/preferences.h"
#include "output/OutputView.h"
#include "output/colourise.h"
#include "settings/SettingsLocation.h"
#include "tests/support/AnswerQuestion.h"
#include "tests/support/KeyboardFocus.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/ScriptedServer.h"
#include "tests/test_dialog_fixture.h"
#include "ui/Ids.h"
#include "ui/Ombrel.h"
#include "ui/WindowSettings.h"
#include "ui/filterwindow.h"

#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/fontenum.h>
#include <wx/msgdlg.h>
#include <wx/socket.h>
#include <wx/splitter.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <functional>

using testsupport::ScreenPixels;
using testsupport::ScriptedServer;
using testsupport::ShowNextForReal;
using testsupport::ShowsColour;
using testsupport::WaitUntil;

namespace {

const wxWindowID kUseColours = 10064, kUseCustomColours = 10065, kSelectCustomColours = 10066, kEnterRepeat = 10067, kLocalEcho = 10069, kMultipleCommands = 10071, kKeypadWalks = 10075, kSplitView = 10087, kSeparator = 10073,
                 kCommandChar = 10074;

class InEffect : public MainWindowFixture
{
protected:
    OutputView* Output() { return Find<OutputView>(ID_OUTPUT); }
    wxTextCtrl* Input() { return Find<wxTextCtrl>(ID_INPUT); }
    void Connect(ScriptedServer& server)
    {
        wxIPV4address address;
        address.Hostname("127.0.0.1");
        address.Service(static_cast<unsigned short>(server.Port()));
        ASSERT_TRUE(m_frame->ConnectTo(address));
        ASSERT_TRUE(WaitUntil([&] { return m_frame->IsConnected(); }, 10000));
    }
    // Opens Preferences from the menu, lets change set its controls, and presses OK or Cancel.
    void Preferences(const std::function<void(wxDialog*)>& change, wxWindowID button = wxID_OK)
    {
        ShowNextForReal answer([&](wxDialog* dialog) {
            change(dialog);
            Click(dialog, button);
        });
        Command(ID_MENU_PREFERENCES);
        EXPECT_TRUE(answer.Shown());
    }
    static wxTextCtrl* Field(wxWindow* dialog, wxWindowID id) { return testsupport::FindById<wxTextCtrl>(dialog, id); }
    static std::string Waited(ScriptedServer& server, size_t bytes)
    {
        WaitUntil([&] { return server.Received().size() >= bytes; }, 5000);
        testsupport::Pump(100);   // nothing more comes
        return server.Received();
    }
};

// The server's colours in the main pane and in a filter window beside it, read back from the screen.
class ColoursInEffect : public InEffect
{
protected:
    // Red on blue, each time the player asks for more.
    static constexpr const char* kLine = "\x1b[31;44m RED ON BLUE \x1b[0m\r\n";

    void SetUp() override
    {
        InEffect::SetUp();
        m_server.Accept().Send(kLine).ReceiveLine("more").Send(kLine).ReceiveLine("again").Send(kLine).Start();
        Connect(m_server);
        m_frame->SetSize(0, 0, 800, 600);
        m_filter = m_frame->OpenFilterWindow("Filter Window");
        m_filter->SetSize(840, 0, 400, 300);   // apart from the main window: both are read from the screen
        m_filter->Filter("BLUE");
    }
    OutputView* FilterPane() { return m_filter->GetOutputWindow(); }
    // The server's lines the pane shows.
    static int Lines(OutputView* pane)
    {
        wxString shown = pane->GetValue();
        return static_cast<int>(shown.Replace("BLUE", ""));
    }
    int Count(OutputView* pane, const wxColour& colour) { return ScreenPixels::OfClientArea(pane).Count(colour); }
    // Asks the server for its next line and waits until both panes have it.
    void More(const char* command, int lines)
    {
        Type(command);
        ASSERT_TRUE(WaitUntil(
            [&] {
                return Lines(Output()) == lines && Lines(FilterPane()) == lines && !m_filter->Replaying();
            },
            10000));
        testsupport::Pump(200);   // painted
    }
    // Preferences through the real dialogs, then until they are gone from the screen: a colour picker
    // left there over the pane would count as the pane's pixels.
    void ColourPreferences(const std::function<void(wxDialog*)>& change, wxWindowID button = wxID_OK)
    {
        Preferences(change, button);
        WaitUntil(
            [] {
                for (wxWindow* window : wxTopLevelWindows) {
                    if (dynamic_cast<wxDialog*>(window)) return false;
                }
                return true;
            },
            5000);
        testsupport::Pump(300);
    }
    // Waits until the colour fills more than `than` pixels of both panes.
    bool Grows(const wxColour& colour, int mainThan, int filterThan)
    {
        return WaitUntil([&] { return Count(Output(), colour) > mainThan && Count(FilterPane(), colour) > filterThan; },
                         10000);
    }

    ScriptedServer m_server;
    FilterWindow* m_filter = nullptr;
};

const wxColour kStandardRed(187, 0, 0), kStandardBlue(0, 0, 187), kResetWhite(255, 255, 255);

} // namespace

TEST_F(ColoursInEffect, ColoursOffShowsNewServerTextInTheResetColoursOnlyAfterOk)
{
    ASSERT_TRUE(Grows(kStandardBlue, 1000, 1000));
    ASSERT_TRUE(Grows(kStandardRed, 20, 20));
    const int whiteBefore = Count(Output(), kResetWhite), filterWhiteBefore = Count(FilterPane(), kResetWhite);

    ColourPreferences([](wxDialog* d) { Toggle(d, kUseColours, false); }, wxID_CANCEL);
    const int blue = Count(Output(), kStandardBlue), filterBlue = Count(FilterPane(), kStandardBlue);
    More("more", 2);
    EXPECT_TRUE(Grows(kStandardBlue, blue + blue / 2, filterBlue + filterBlue / 2));

    ColourPreferences([](wxDialog* d) { Toggle(d, kUseColours, false); });
    const int blueThen = Count(Output(), kStandardBlue), filterBlueThen = Count(FilterPane(), kStandardBlue);
    const int redThen = Count(Output(), kStandardRed);
    More("again", 3);
    // The new line is white on black; the lines before keep the colours they were shown in.
    EXPECT_TRUE(Grows(kResetWhite, whiteBefore + 20, filterWhiteBefore + 20));
    EXPECT_EQ(Count(Output(), kStandardBlue), blueThen);
    EXPECT_EQ(Count(FilterPane(), kStandardBlue), filterBlueThen);
    EXPECT_EQ(Count(Output(), kStandardRed), redThen);
}

TEST_F(ColoursInEffect, SavedCustomColoursShowAtOnceAndOnlyWhileUseCustomColoursIsChecked)
{
    // "Use Custom Colours" is checked from the start, but with nothing saved the standard colours hold.
    ASSERT_TRUE(Grows(kStandardBlue, 1000, 1000));
    testsupport::Pump(200);
    const int standardBlue = Count(Output(), kStandardBlue), filterStandardBlue = Count(FilterPane(), kStandardBlue);
    const wxColour myRed(250, 120, 20), myBlue(40, 90, 60);
    // Custom Colours saves on its own OK and its colours show at once: the game's next line, which comes
    // while Preferences is still open, is in them, and Preferences cancelled afterwards takes nothing back.
    ColourPreferences(
        [&](wxDialog* d) {
            ShowNextForReal colours([&](wxDialog* c) {
                testsupport::FindById<wxColourPickerCtrl>(c, CustomColours::FirstPickerId + 8)->SetColour(myRed);
                testsupport::FindById<wxColourPickerCtrl>(c, CustomColours::FirstPickerId + 2)->SetColour(myBlue);
                Click(c, wxID_OK);
            });
            Click(d, kSelectCustomColours);
            EXPECT_TRUE(colours.Shown());
            More("more", 2);
        },
        wxID_CANCEL);
    EXPECT_TRUE(Grows(myBlue, 1000, 1000));
    EXPECT_TRUE(Grows(myRed, 20, 20));
    EXPECT_EQ(Count(Output(), kStandardBlue), standardBlue);
    EXPECT_EQ(Count(FilterPane(), kStandardBlue), filterStandardBlue);

    ColourPreferences([](wxDialog* d) { Toggle(d, kUseCustomColours, false); });
    const int mine = Count(Output(), myBlue), filterMine = Count(FilterPane(), myBlue);
    More("again", 3);
    EXPECT_TRUE(Grows(kStandardBlue, standardBlue + standardBlue / 2, filterStandardBlue + filterStandardBlue / 2));
    EXPECT_EQ(Count(Output(), myBlue), mine);
    EXPECT_EQ(Count(FilterPane(), myBlue), filterMine);
}

TEST_F(InEffect, EchoLocallyOffSendsWithoutEchoingAndCancelChangesNothing)
{
    ScriptedServer server;
    server.Accept().Start();
    Connect(server);
    Preferences([](wxDialog* d) { Toggle(d, kLocalEcho, false); });
    Type("look");
    Preferences([](wxDialog* d) { Toggle(d, kLocalEcho, true); }, wxID_CANCEL);
    Type("north");
    EXPECT_EQ(Waited(server, 11), "look\nnorth\n");
    EXPECT_FALSE(Output()->GetValue().Contains("look"));
    EXPECT_FALSE(Output()->GetValue().Contains("north"));

    Preferences([](wxDialog* d) { Toggle(d, kLocalEcho, true); });
    Type("south");
    EXPECT_TRUE(Output()->GetValue().EndsWith("south\n"));
}

// Paged back, the pane shows the end of the text in a part of its own below, until the preference turns that
// off; then it is one part however far back it is, and on again at once when the box is ticked again.
TEST_F(InEffect, TheLivePartBelowComesAndGoesWithItsPreference)
{
    wxString lines;
    for (int i = 0; i < 200; ++i) lines += wxString::Format("line %d\r\n", i);
    Colourise(lines, Output());
    Output()->ScrollPages(-2);
    ASSERT_FALSE(Output()->IsFollowingEnd());
    EXPECT_GT(Output()->GetLivePartTop(), 0);

    Preferences([](wxDialog* d) { Toggle(d, kSplitView, false); });
    EXPECT_EQ(Output()->GetLivePartTop(), 0);
    EXPECT_FALSE(Output()->IsFollowingEnd());
    Preferences([](wxDialog* d) {
        EXPECT_FALSE(testsupport::FindById<wxCheckBox>(d, kSplitView)->GetValue());
        Toggle(d, kSplitView, true);
    });
    EXPECT_GT(Output()->GetLivePartTop(), 0);
}

// The keypad walks, as if the direction was typed, with Num Lock off or on, until the preference turns that
// off; then the keypad's 8 types 8 again.
TEST_F(InEffect, TheKeypadWalksUntilItIsTurnedOff)
{
    ScriptedServer server;
    server.Accept().Start();
    Connect(server);
    ASSERT_TRUE(testsupport::GiveFocus(Input()));
    wxUIActionSimulator keys;
    keys.Char(WXK_NUMPAD8);
    keys.Char(WXK_NUMPAD_ADD);
    keys.Char(WXK_NUMPAD5);
    EXPECT_EQ(Waited(server, 14), "north\nup\nlook\n");
    EXPECT_TRUE(Output()->GetValue().EndsWith("north\nup\nlook\n")) << Output()->GetValue();
    EXPECT_EQ(Input()->GetValue(), "");
    // With Num Lock on, where the keypad's keys type digits.
    keys.Char(WXK_NUMLOCK);
    keys.Char(WXK_NUMPAD2);
    EXPECT_EQ(Waited(server, 20), "north\nup\nlook\nsouth\n");

    Preferences([](wxDialog* d) { Toggle(d, kKeypadWalks, false); });
    ASSERT_TRUE(testsupport::GiveFocus(Input()));
    keys.Char(WXK_NUMPAD8);
    ASSERT_TRUE(WaitUntil([&] { return Input()->GetValue() == "8"; }, 5000)) << Input()->GetValue();
    Type("say 8");
    EXPECT_EQ(Waited(server, 26), "north\nup\nlook\nsouth\nsay 8\n");
    keys.Char(WXK_NUMLOCK);
}

TEST_F(InEffect, EnterOnAnEmptyFieldRepeatsTheLastCommandOrSendsAnEmptyLine)
{
    ScriptedServer server;
    server.Accept().Start();
    Connect(server);
    Type("");   // nothing sent yet: an empty line, which games read as "press return"
    Type("kill orc");
    Type("");
    EXPECT_EQ(Waited(server, 19), "\nkill orc\nkill orc\n");
    EXPECT_TRUE(Output()->GetValue().EndsWith("kill orc\nkill orc\n"));

    Preferences([](wxDialog* d) { Toggle(d, kEnterRepeat, false); });
    Type("");
    EXPECT_EQ(Waited(server, 20), "\nkill orc\nkill orc\n\n");
}

TEST_F(InEffect, SeveralCommandsOnOneLineAreSentInOrderOnlyWhileAllowed)
{
    ScriptedServer server;
    server.Accept().Start();
    Connect(server);
    Preferences([](wxDialog* d) { Field(d, kSeparator)->ChangeValue(";"); });
    Type("n;e;say a;;b");
    EXPECT_EQ(Waited(server, 14), "n\ne\nsay a;b\n");
    EXPECT_TRUE(Output()->GetValue().EndsWith("n\ne\nsay a;b\n"));

    Preferences([](wxDialog* d) { Toggle(d, kMultipleCommands, false); });
    Type("n;e");
    EXPECT_EQ(Waited(server, 18), "n\ne\nsay a;b\nn;e\n");

    Preferences([](wxDialog* d) {   // allowed, but no separator: nothing to split at
        Toggle(d, kMultipleCommands, true);
        Field(d, kSeparator)->ChangeValue("");
    });
    Type("w;s");
    EXPECT_EQ(Waited(server, 22), "n\ne\nsay a;b\nn;e\nw;s\n");
}

TEST_F(InEffect, LinesStartingWithTheCommandCharacterAreForTheClient)
{
    ScriptedServer first, second;
    first.Accept().Send("an orc waves\r\na troll sleeps\r\n").Start();
    second.Accept().Send("second game\r\n").Start();
    Connect(first);
    ASSERT_TRUE(WaitUntil([&] { return Output()->GetValue().Contains("troll"); }, 5000));
    Preferences([](wxDialog* d) { Field(d, kCommandChar)->ChangeValue("#"); });

    Type("#help");
    EXPECT_TRUE(Output()->GetValue().Contains("#connect HOST PORT")) << Output()->GetValue();
    EXPECT_EQ(Input()->GetValue(), "");
    Type("#frobnicate");
    EXPECT_TRUE(Output()->GetValue().Contains("#frobnicate")) << Output()->GetValue();
    Type("##1 hash");
    EXPECT_EQ(Waited(first, 8), "#1 hash\n");   // only the doubled one reached the game

    Type("#filter orc");
    FilterWindow* filter = nullptr;
    for (wxWindow* child : m_frame->GetChildren()) {
        if (auto* window = dynamic_cast<FilterWindow*>(child)) filter = window;
    }
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return filter->GetOutputWindow()->GetValue() == "an orc waves\n"; }, 5000))
        << filter->GetOutputWindow()->GetValue();

    // The game in play goes only when the player says so.
    wxTEST_DIALOG(Type(wxString::Format("#connect 127.0.0.1 %d", second.Port())),
                  testsupport::AnswerQuestion(wxID_YES));
    EXPECT_TRUE(WaitUntil([&] { return Output()->GetValue().Contains("second game"); }, 10000));
    Type("#disconnect");
    EXPECT_FALSE(m_frame->IsConnected());
    Type("#connect 127.0.0.1 notaport");
    EXPECT_TRUE(Output()->GetValue().Contains("notaport")) << Output()->GetValue();

    Preferences([](wxDialog* d) { Field(d, kCommandChar)->ChangeValue(""); });
    Type("#help");   // no command character: an ordinary line, kept while not connected
    EXPECT_EQ(Input()->GetValue(), "#help");
}

TEST(Remembered, FontsAndWindowPlaceComeBackAtTheNextStart)
{
    testsupport::TempDir settings;
    const wxString previous = SetSettingsFolder(settings.Path());
    Ombrel* fresh = CreateMainWindow();
    const wxString defaultFace = testsupport::FindById<OutputView>(fresh, ID_OUTPUT)->GetFont().GetFaceName();
    fresh->Destroy();
    wxString face = "Liberation Mono";
    if (!wxFontEnumerator::IsValidFacename(face)) face = "DejaVu Sans Mono";
    {
        SettingsStore store(settings.File("ombrel.cfg"));
        WriteFont(store.Config(), OutputFontKey, wxFont(wxFontInfo(15).FaceName(face)));
        WriteFont(store.Config(), FilterFontKey, wxFont(wxFontInfo(9).FaceName(face)));
        ASSERT_TRUE(store.Save());
    }
    Ombrel* frame = CreateMainWindow();
    frame->Show();
    auto* output = testsupport::FindById<OutputView>(frame, ID_OUTPUT);
    EXPECT_EQ(output->GetFont().GetFaceName(), face);
    EXPECT_EQ(output->GetFont().GetPointSize(), 15);
    FilterWindow* filter = frame->OpenFilterWindow("Filter Window");
    EXPECT_EQ(filter->GetOutputWindow()->GetFont().GetFaceName(), face);
    EXPECT_EQ(filter->GetOutputWindow()->GetFont().GetPointSize(), 9);

    // The window's size and sub-window height are kept when it closes.
    frame->Maximize(false);
    frame->SetSize(640, 480);
    wxCommandEvent toggle(wxEVT_MENU, ID_MENU_TOGGLE_SUBWINDOW);
    frame->ProcessWindowEvent(toggle);
    auto* splitter = testsupport::FindById<wxSplitterWindow>(frame, ID_SPLITTER);
    const auto subWindowHeight = [&] {
        return testsupport::FindById<wxWindow>(frame, ID_SUBWINDOW)->GetSize().GetHeight();
    };
    // The frame takes its new size from the display server: the split is placed once it has.
    ASSERT_TRUE(WaitUntil([&] { return splitter->IsSplit() && splitter->GetSize().GetHeight() > 300; }));
    splitter->SetSashPosition(splitter->GetSize().GetHeight() - 150);
    ASSERT_TRUE(WaitUntil([&] { return subWindowHeight() > 100 && subWindowHeight() < 150; })) << subWindowHeight();
    const int subHeight = subWindowHeight();
    const wxSize size = frame->GetSize();
    frame->Close(true);
    testsupport::Pump(100);

    frame = CreateMainWindow();
    frame->Show();
    // Without a window manager a window stays maximised as far as GTK knows, so only its size is seen.
    EXPECT_TRUE(WaitUntil([&] { return frame->GetSize() == size; })) << frame->GetSize().x << "x" << frame->GetSize().y;
    frame->ProcessWindowEvent(toggle);
    EXPECT_TRUE(WaitUntil([&] { return std::abs(subWindowHeight() - subHeight) <= 2; }))
        << subWindowHeight() << " for " << subHeight;
    frame->Destroy();

    // A face that is gone falls back to the default.
    {
        SettingsStore store(settings.File("ombrel.cfg"));
        store.Config().Write(OutputFontKey, "No Such Face Anywhere 15");
        ASSERT_TRUE(store.Save());
    }
    frame = CreateMainWindow();
    EXPECT_EQ(testsupport::FindById<OutputView>(frame, ID_OUTPUT)->GetFont().GetFaceName(), defaultFace);
    frame->Destroy();
    testsupport::Pump(20);
    SetSettingsFolder(previous);
}
