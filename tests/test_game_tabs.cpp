// Two games side by side in tabs of the main window: each with its own pane, command field, scripts and
// log; switched from the keyboard; marked when one speaks unseen; asked about before a live one closes.
#include "output/OutputView.h"
#include "tests/support/AnswerQuestion.h"
#include "tests/support/KeyboardFocus.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/ScriptedServer.h"
#include "ui/GamePanel.h"
#include "ui/Ids.h"

#include <wx/ffile.h>
#include <wx/notebook.h>
#include <wx/richmsgdlg.h>
#include <wx/statusbr.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

using testsupport::ScriptedServer;
using testsupport::WaitUntil;
using Ms = std::chrono::milliseconds;

namespace {

class GameTabs : public MainWindowFixture
{
protected:
    wxNotebook* Tabs() { return Find<wxNotebook>(ID_GAME_TABS); }
    GamePanel* Tab(size_t i) { return static_cast<GamePanel*>(Tabs()->GetPage(i)); }
    static wxString Shown(GamePanel* tab) { return tab->Output()->GetValue(); }
    wxString ReadSettingsBeside(const wxString& name)
    {
        wxString text;
        wxFFile(m_settingsDir.File(name)).ReadAll(&text);
        return text;
    }

    static wxIPV4address Address(int port)
    {
        wxIPV4address address;
        address.Hostname("127.0.0.1");
        address.Service(static_cast<unsigned short>(port));
        return address;
    }

    static void TypeIn(GamePanel* tab, const wxString& command)
    {
        tab->Input()->ChangeValue(command);
        wxCommandEvent enter(wxEVT_TEXT_ENTER, ID_INPUT);
        enter.SetEventObject(tab->Input());
        tab->Input()->ProcessWindowEvent(enter);
    }

    // Connects the tab in front to a first game, then a second game in a tab of its own.
    void PlayTwo(ScriptedServer& first, ScriptedServer& second)
    {
        ASSERT_TRUE(m_frame->ConnectTo(Address(first.Port())));
        ASSERT_TRUE(WaitUntil([&] { return m_frame->IsConnected(); }, 10000));
        m_frame->AddGame();
        ASSERT_TRUE(m_frame->ConnectTo(Address(second.Port())));
        ASSERT_TRUE(WaitUntil([&] { return Tab(1)->Game().IsConnected(); }, 10000));
    }
};

TEST_F(GameTabs, TwoGamesPlaySideBySideEachInItsOwnTab)
{
    ScriptedServer first, second;
    first.Accept().Send("First game here.\r\n").ReceiveLine("west").Send("You go west.\r\n").Sleep(Ms(3000)).Start();
    second.Accept().Send("Second game here.\r\n").ReceiveLine("east").Send("You go east.\r\n").Sleep(Ms(3000)).Start();
    EXPECT_EQ(Tabs()->GetPageCount(), 1u);
    PlayTwo(first, second);
    ASSERT_EQ(Tabs()->GetPageCount(), 2u);
    EXPECT_EQ(Tabs()->GetSelection(), 1);

    TypeIn(Tab(1), "east");
    TypeIn(Tab(0), "west");
    ASSERT_TRUE(WaitUntil([&] { return Shown(Tab(0)).Contains("You go west.") && Shown(Tab(1)).Contains("You go east."); },
                          10000))
        << Shown(Tab(0)) << "\n---\n" << Shown(Tab(1));
    EXPECT_FALSE(Shown(Tab(0)).Contains("Second game"));
    EXPECT_FALSE(Shown(Tab(1)).Contains("First game"));
    EXPECT_TRUE(Tab(0)->Game().History().size() > 0);
    EXPECT_EQ(first.Received().find("east"), std::string::npos);
    EXPECT_EQ(second.Received().find("west"), std::string::npos);
    ASSERT_TRUE(first.WaitDone());
    ASSERT_TRUE(second.WaitDone());
    EXPECT_EQ(first.Error() + second.Error(), "");
}

// A tab that received text while another was in front is marked until it is shown; the window's title
// and status bar follow the tab in front; Ctrl+Tab and Ctrl+Page Up switch from the command field.
TEST_F(GameTabs, AHiddenTabThatSpeaksIsMarkedAndTheKeyboardSwitches)
{
    ScriptedServer first, second;
    first.Accept().Send("hello\r\n").ReceiveLine("poke").Send("poked\r\n").Sleep(Ms(5000)).Start();
    second.Accept().Send("hi\r\n").Sleep(Ms(5000)).Start();
    PlayTwo(first, second);
    ASSERT_TRUE(WaitUntil([&] { return Shown(Tab(0)).Contains("hello"); }, 10000));
    Tabs()->SetSelection(0);   // seen
    Tabs()->SetSelection(1);
    const wxString plainLabel = Tabs()->GetPageText(0);
    EXPECT_FALSE(plainLabel.StartsWith("*")) << plainLabel;
    Tab(0)->Game().Wire().SendCommand("poke");
    ASSERT_TRUE(WaitUntil([&] { return Shown(Tab(0)).Contains("poked"); }, 10000));
    EXPECT_TRUE(Tabs()->GetPageText(0).StartsWith("* ")) << Tabs()->GetPageText(0);

    // Back to the first tab with Ctrl+Tab, typed where the keyboard is.
    Tab(1)->Input()->SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == Tab(1)->Input(); }, 3000));
    wxUIActionSimulator keys;
    keys.Char(WXK_TAB, wxMOD_CONTROL);
    ASSERT_TRUE(WaitUntil([&] { return Tabs()->GetSelection() == 0; }, 3000));
    EXPECT_EQ(Tabs()->GetPageText(0), plainLabel);
    EXPECT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == Tab(0)->Input(); }, 3000));
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "Connected!");
    keys.Char(WXK_PAGEUP, wxMOD_CONTROL);
    EXPECT_TRUE(WaitUntil([&] { return Tabs()->GetSelection() == 1; }, 3000));
}

TEST_F(GameTabs, ClosingALiveTabAsksFirst)
{
    ScriptedServer first, second;
    first.Accept().Send("one\r\n").Sleep(Ms(5000)).Start();
    second.Accept().Send("two\r\n").ReceiveClose(Ms(10000)).Start();
    PlayTwo(first, second);

    wxTEST_DIALOG(Command(ID_MENU_CLOSE_TAB), wxExpectModal<wxMessageDialog>(wxID_NO));
    EXPECT_EQ(Tabs()->GetPageCount(), 2u);
    EXPECT_TRUE(Tab(1)->Game().IsConnected());

    wxTEST_DIALOG(Command(ID_MENU_CLOSE_TAB), wxExpectModal<wxMessageDialog>(wxID_YES));
    EXPECT_EQ(Tabs()->GetPageCount(), 1u);
    ASSERT_TRUE(second.WaitDone());
    EXPECT_EQ(second.Error(), "");   // the second game saw its connection closed
    EXPECT_TRUE(Tab(0)->Game().IsConnected());
}

// Each tab runs the scripts in an interpreter of its own, and logs on its own.
TEST_F(GameTabs, ScriptsAndLogsBelongToTheirTab)
{
    ScriptedServer first, second;
    first.Accept().Send("ping\r\nping\r\n").Sleep(Ms(5000)).Start();
    second.Accept().Send("ping\r\n").Sleep(Ms(5000)).Start();
    const wxString logPath = m_settingsDir.Path() + "first.log";
    ASSERT_TRUE(m_frame->StartLog(logPath, SessionLog::Format::PlainText, false));
    for (GamePanel* tab : {Tab(0)}) {
        ScriptSet set;
        set.scripts.push_back(Script{"Count", "", "n = 0\ntrigger('^ping$', function() n = n + 1 echo('pings ' .. n) end)",
                                     true});
        tab->Game().LoadScripts(set);
    }
    PlayTwo(first, second);
    Tab(1)->Game().LoadScripts([] {
        ScriptSet set;
        set.scripts.push_back(
            Script{"Count", "", "n = 100\ntrigger('^ping$', function() n = n + 1 echo('pings ' .. n) end)", true});
        return set;
    }());
    ASSERT_TRUE(WaitUntil([&] { return Shown(Tab(0)).Contains("pings 2"); }, 10000)) << Shown(Tab(0));
    EXPECT_FALSE(Shown(Tab(0)).Contains("pings 101"));
    m_frame->StopLog();   // the log was started in the first tab, which is no longer in front
    EXPECT_TRUE(Tab(0)->Game().IsLogging());
    Tabs()->SetSelection(0);
    m_frame->StopLog();
    EXPECT_FALSE(Tab(0)->Game().IsLogging());
    wxString logged;
    ASSERT_TRUE(wxFFile(logPath).ReadAll(&logged));
    EXPECT_TRUE(logged.Contains("ping")) << logged;
    EXPECT_FALSE(logged.Contains("pings 10")) << logged;
}

// Connecting while the tab in front plays asks where the new game goes, the first time; a remembered
// answer is not asked again.
TEST_F(GameTabs, ANewConnectionWhileConnectedAsksForATabOnceRemembered)
{
    ScriptedServer first, second, third;
    first.Accept().Send("one\r\n").Sleep(Ms(8000)).Start();
    second.Accept().Send("two\r\n").Sleep(Ms(8000)).Start();
    third.Accept().Send("three\r\n").Sleep(Ms(8000)).Start();
    ASSERT_TRUE(m_frame->ConnectTo(Address(first.Port())));
    ASSERT_TRUE(WaitUntil([&] { return m_frame->IsConnected(); }, 10000));

    wxTEST_DIALOG(EXPECT_TRUE(m_frame->ConnectToAddress(Address(second.Port()))), testsupport::AnswerQuestion(wxID_YES, true));
    EXPECT_EQ(Tabs()->GetPageCount(), 2u);
    ASSERT_TRUE(WaitUntil([&] { return Shown(Tab(1)).Contains("two"); }, 10000));
    EXPECT_TRUE(Shown(Tab(0)).Contains("one"));

    // Remembered: no question this time.
    EXPECT_TRUE(m_frame->ConnectToAddress(Address(third.Port())));
    EXPECT_EQ(Tabs()->GetPageCount(), 3u);
    ASSERT_TRUE(WaitUntil([&] { return Shown(Tab(2)).Contains("three"); }, 10000));
}

// Up brings back what was typed in a game the last time it was played, after a restart too; a login
// with its password is never kept for the next run, not even masked.
TEST_F(GameTabs, AGamesCommandsOutliveARestart)
{
    ScriptedServer game;
    game.Accept().ReceiveLine("look").ReceiveLine("connect Wizard secret").ReceiveLine("say hi").Sleep(Ms(3000))
        .Accept().Sleep(Ms(5000)).Start();
    ASSERT_TRUE(m_frame->ConnectTo(Address(game.Port())));
    ASSERT_TRUE(WaitUntil([&] { return m_frame->IsConnected(); }, 10000));
    for (const char* command : {"look", "connect Wizard secret", "say hi"}) TypeIn(Tab(0), command);
    ASSERT_TRUE(WaitUntil([&] { return game.Received().find("say hi") != std::string::npos; }, 10000));

    // The window closes while the game plays, and opens again as the next run would.
    m_frame->Close(true);
    ASSERT_TRUE(WaitUntil([&] { return !m_frame; }, 5000));
    m_frame = new Ombrel(nullptr, 10000, "Ombrel", wxDefaultPosition, wxSize(800, 600), wxDEFAULT_FRAME_STYLE);
    m_frame->Show();
    ASSERT_TRUE(m_frame->ConnectTo(Address(game.Port())));
    ASSERT_TRUE(WaitUntil([&] { return m_frame->IsConnected(); }, 10000));

    wxTextCtrl* input = Tab(0)->Input();
    ASSERT_TRUE(testsupport::GiveFocus(input));
    wxUIActionSimulator keys;
    for (const char* expected : {"say hi", "look"}) {
        keys.Char(WXK_UP);
        EXPECT_TRUE(WaitUntil([&] { return input->GetValue() == expected; }, 3000))
            << "expected " << expected << ", shown " << input->GetValue();
    }
    // Nothing older: the login was not kept. The key after Up shows when Up was handled.
    keys.Char(WXK_UP);
    keys.Char('x');
    EXPECT_TRUE(WaitUntil([&] { return input->GetValue().EndsWith("x"); }, 3000));
    EXPECT_EQ(input->GetValue(), "lookx");
    EXPECT_FALSE(ReadSettingsBeside("ombrel-history.cfg").Contains("Wizard"));
}

} // namespace

// Disconnect is there for the tab in front while its game is open, and only then; the menu offers nothing
// that cannot work here.
TEST_F(GameTabs, DisconnectFollowsTheTabInFront)
{
    wxMenuBar* menus = m_frame->GetMenuBar();
    EXPECT_FALSE(menus->IsEnabled(ID_MENU_DISCONNECT));
    for (const char* gone : {"Save global configuration", "Load global configuration", "Check for Updates"})
        EXPECT_EQ(menus->FindMenuItem(gone == std::string("Check for Updates") ? "Help" : "File", gone), wxNOT_FOUND)
            << gone;

    ScriptedServer first;
    first.Accept().Send("hello\r\n").ReceiveClose().Start();
    ASSERT_TRUE(m_frame->ConnectTo(Address(first.Port())));
    ASSERT_TRUE(WaitUntil([&] { return m_frame->IsConnected(); }, 10000));
    EXPECT_TRUE(menus->IsEnabled(ID_MENU_DISCONNECT));
    m_frame->AddGame();
    ASSERT_EQ(Tabs()->GetSelection(), 1);
    EXPECT_FALSE(menus->IsEnabled(ID_MENU_DISCONNECT));
    Tabs()->SetSelection(0);
    EXPECT_TRUE(WaitUntil([&] { return menus->IsEnabled(ID_MENU_DISCONNECT); }, 3000));
    Command(ID_MENU_DISCONNECT);
    EXPECT_FALSE(menus->IsEnabled(ID_MENU_DISCONNECT));
    ASSERT_TRUE(first.WaitDone());
}
