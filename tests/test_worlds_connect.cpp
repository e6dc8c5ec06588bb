// Connecting to saved games from the main window: logging in on a real TinyMUX and on a game that asks on
// two prompts, passwords from the keyring or asked for, the title, the recent games and the session log.
// ctest runs this program with a private keyring and again with none (OMBREL_TEST_KEYRING).
#include "dialogs/connections.h"
#include "output/OutputView.h"
#include "session/PasswordKeyring.h"
#include "session/WorldList.h"
#include "tests/support/KeyringCase.h"
#include "tests/support/LoopbackClient.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TinyMux.h"
#include "tests/test_dialog_fixture.h"
#include "ui/Ids.h"

#include <sys/resource.h>

#include <csignal>

#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/sckaddr.h>
#include <wx/stattext.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/uiaction.h>

using testsupport::Keyring;
using testsupport::KeyringExpected;
using testsupport::WaitUntil;

namespace {

// Answers the password question as a player would, and records what it asked.
class AnswerPassword : public wxExpectModalBase<wxPasswordEntryDialog, AnswerPassword>
{
public:
    AnswerPassword(wxString password, wxString* asked) : m_password(std::move(password)), m_asked(asked) {}

protected:
    int OnInvoked(wxPasswordEntryDialog* dialog) const override
    {
        m_asked->clear();
        for (wxWindow* child : dialog->GetChildren()) {
            if (dynamic_cast<wxStaticText*>(child)) *m_asked += child->GetLabel();
        }
        dialog->SetValue(m_password);
        return wxID_OK;
    }

private:
    wxString m_password;
    wxString* m_asked;
};

class WorldsConnect : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        if (KeyringExpected() == Keyring::Unknown) GTEST_SKIP() << "run through ctest (with and without a keyring)";
        MainWindowFixture::SetUp();
    }

    OutputView* Output() { return Find<OutputView>(ID_OUTPUT); }
    wxString Status(int field = 0) { return m_frame->GetStatusBar()->GetStatusText(field); }
    bool Shows(const wxString& text, int ms = 15000)
    {
        return WaitUntil([&] { return Output()->GetValue().Contains(text); }, ms);
    }

    // Saves a game with one character, its password in the keyring when there is one.
    void SaveGame(const wxString& world, int port, const wxString& character, const wxString& login,
                  const wxString& password)
    {
        SettingsStore& store = *m_frame->GetSettingsStore();
        WorldList list = WorldList::Read(store.Config());
        list.worlds.push_back({world, "127.0.0.1", wxString::Format("%d", port), false, {{character, login}}});
        list.Write(store.Config());
        ASSERT_TRUE(store.Save());
        wxString problem;
        EXPECT_EQ(PasswordKeyring::Store(world, character, password, &problem), Keyring());
    }

    static bool Keyring() { return KeyringExpected() == testsupport::Keyring::Present; }

    // Connects to the game, answering the password question when there is no keyring to answer it.
    void ConnectTo(const wxString& world, const wxString& character, const wxString& password)
    {
        bool connected = false;
        if (Keyring()) {
            connected = m_frame->ConnectToGame(world, character);
        } else {
            wxString asked;
            wxTEST_DIALOG(connected = m_frame->ConnectToGame(world, character), AnswerPassword(password, &asked));
            EXPECT_TRUE(asked.Contains(character) && asked.Contains(world)) << asked;
        }
        EXPECT_TRUE(connected);
    }
};

} // namespace

TEST_F(WorldsConnect, LogsACreatedCharacterInOnTinyMuxAndKeepsThePasswordOutOfEverything)
{
    testsupport::TinyMux game;
    ASSERT_TRUE(game.Started()) << game.Error();
    {
        testsupport::LoopbackClient client(game.Port());
        ASSERT_TRUE(client.Connected());
        ASSERT_TRUE(client.ReadUntil("connect"));
        client.SendLine("create Wanderer hunter2xyz");
        ASSERT_TRUE(client.ReadUntil("Limbo")) << client.Received();
        client.SendLine("QUIT");
        client.ReadUntilClosed();
    }
    const wxString world = "Local/MUX = test";
    SaveGame(world, game.Port(), "Wanderer", "connect {name} {password}", "hunter2xyz");

    testsupport::TempDir logDir;
    ASSERT_TRUE(m_frame->StartLog(logDir.File("session.html"), SessionLog::Format::Html, true));
    EXPECT_TRUE(Status(2).Contains("session.html")) << Status(2);

    // TinyMUX asks about the terminal type on every connection; that report is not what this test is about.
    ConnectTo(world, "Wanderer", "hunter2xyz");
    ASSERT_TRUE(Shows("Limbo")) << Output()->GetValue();
    ASSERT_TRUE(AnswerReport("DO TERMINAL_TYPE"));
    EXPECT_TRUE(m_frame->GetTitle().Contains("Wanderer")) << m_frame->GetTitle();
    EXPECT_TRUE(m_frame->GetTitle().Contains(world)) << m_frame->GetTitle();
    Type("say Hello from a saved game");
    ASSERT_TRUE(Shows("You say"));

    // The password is in none of what the player sees or what is kept.
    EXPECT_FALSE(Output()->GetValue().Contains("hunter2xyz"));
    m_frame->StopLog();
    EXPECT_EQ(Status(2), "");
    const wxString log = ReadFileBytes(logDir.File("session.html"));
    EXPECT_TRUE(log.Contains("Limbo")) << log;
    EXPECT_TRUE(log.Contains("say Hello from a saved game")) << log;
    EXPECT_FALSE(log.Contains("hunter2xyz"));
    EXPECT_FALSE(ReadFileBytes(m_frame->GetSettingsStore()->Path()).Contains("hunter2xyz"));
    auto* input = Find<wxTextCtrl>(ID_INPUT);
    for (int i = 0; i < 3; ++i) {   // walk back through the command history
        wxKeyEvent up(wxEVT_KEY_DOWN);
        up.m_keyCode = WXK_UP;
        input->ProcessWindowEvent(up);
        EXPECT_FALSE(input->GetValue().Contains("hunter2xyz"));
    }

    // The game is first among the recent games, and Reconnect goes back to it.
    wxMenuItem* recent = m_frame->GetMenuBar()->FindItem(ID_MENU_RECENT_GAME_FIRST);
    ASSERT_TRUE(recent);
    EXPECT_EQ(recent->GetItemLabelText(), "1 Wanderer (" + world + ")");
    Command(ID_MENU_DISCONNECT);
    EXPECT_EQ(m_frame->GetTitle(), "Ombrel");
    Output()->Clear();
    if (Keyring()) {
        Command(ID_MENU_RECONNECT);
    } else {
        wxString asked;
        wxTEST_DIALOG(Command(ID_MENU_RECONNECT), AnswerPassword("hunter2xyz", &asked));
    }
    ASSERT_TRUE(Shows("Limbo")) << Output()->GetValue();
    ASSERT_TRUE(AnswerReport("DO TERMINAL_TYPE"));
    EXPECT_TRUE(m_frame->GetTitle().Contains("Wanderer"));
}

TEST_F(WorldsConnect, TwoPromptLoginSendsEachLineAfterItsPrompt)
{
    testsupport::ScriptedServer server;
    server.Accept()
        .Sleep(std::chrono::milliseconds(700))
        .Send("Welcome!\r\nBy what name do you go? ")
        .ReceiveLine("Odd/Name=1")
        .Send("Password: ")
        .ReceiveLine("pass word")
        .Send("\r\nWelcome back, Odd/Name=1.\r\n")
        .Start();
    SaveGame("Two prompts", server.Port(), "Odd/Name=1", "{name}\n{password}", "pass word");
    ConnectTo("Two prompts", "Odd/Name=1", "pass word");
    // Nothing goes out before the game asks.
    testsupport::Pump(300);
    EXPECT_EQ(server.Received(0), "");
    ASSERT_TRUE(Shows("Welcome back")) << Output()->GetValue();
    EXPECT_TRUE(server.WaitDone());
    EXPECT_EQ(server.Error(), "");
    EXPECT_EQ(server.Received(0), "Odd/Name=1\npass word\n");
    EXPECT_FALSE(Output()->GetValue().Contains("pass word"));
}

TEST_F(WorldsConnect, APromptCutBetweenReadsCountsOnce)
{
    testsupport::ScriptedServer server;
    server.Accept()
        .SendInWrites({"By what ", "name do you go? "}, std::chrono::milliseconds(60))
        .ReceiveLine("Hero")
        .Sleep(std::chrono::milliseconds(1500))
        .SendInWrites({"Pass", "word: "}, std::chrono::milliseconds(60))
        .ReceiveLine("pw")
        .Send("\r\nIn.\r\n")
        .Start();
    SaveGame("Slow", server.Port(), "Hero", "{name}\n{password}", "pw");
    ConnectTo("Slow", "Hero", "pw");
    ASSERT_TRUE(WaitUntil([&] { return server.Received(0) == "Hero\n"; }, 10000)) << server.Received(0);
    testsupport::Pump(700);   // the server is quiet: the first prompt's second half is no second prompt
    EXPECT_EQ(server.Received(0), "Hero\n");
    ASSERT_TRUE(Shows("In."));
    EXPECT_TRUE(server.WaitDone());
    EXPECT_EQ(server.Error(), "");
    EXPECT_EQ(server.Received(0), "Hero\npw\n");
}

// A prompt the game ends with a go-ahead is answered even when a line end follows it, which a prompt
// known only by the game pausing on an open line would never be.
TEST_F(WorldsConnect, AGoAheadPromptIsAnsweredThoughALineEndFollowsIt)
{
    testsupport::ScriptedServer server;
    server.Accept()
        .Send("Name: \xff\xf9\r\n")
        .ReceiveLine("Hero")
        .Send("Password: \xff\xef\r\n")
        .ReceiveLine("pw")
        .Send("In.\r\n")
        .Start();
    SaveGame("Go-ahead", server.Port(), "Hero", "{name}\n{password}", "pw");
    ConnectTo("Go-ahead", "Hero", "pw");
    ASSERT_TRUE(Shows("In.")) << Output()->GetValue();
    EXPECT_TRUE(server.WaitDone());
    EXPECT_EQ(server.Error(), "");
    EXPECT_EQ(server.Received(0), "Hero\npw\n");
}

TEST_F(WorldsConnect, ALogFileThatCannotBeWrittenIsNamedAndNothingRuns)
{
    SeenMessage seen;
    bool started = true;
    wxTEST_DIALOG(started = m_frame->StartLog("/dev/full", SessionLog::Format::PlainText, false),
                  ExpectMessage(&seen));
    EXPECT_FALSE(started);
    EXPECT_TRUE(seen.message.Contains("/dev/full")) << seen.message;
    EXPECT_FALSE(m_frame->IsLogging());
    EXPECT_EQ(Status(2), "");
    EXPECT_FALSE(m_frame->GetMenuBar()->FindItem(ID_MENU_STOP_LOG)->IsEnabled());
}

TEST_F(WorldsConnect, ALogThatFailsWhileTextArrivesStopsAndSaysSoWhilePlayGoesOn)
{
    testsupport::ScriptedServer server;
    server.Accept().Send("First line\r\n").Sleep(std::chrono::milliseconds(500)).Send(std::string(4000, 'x') + "\r\n")
        .Sleep(std::chrono::milliseconds(300)).Send("After the failure\r\n").ReceiveClose(std::chrono::milliseconds(20000))
        .Start();
    testsupport::TempDir logDir;
    const wxString path = logDir.File("full.txt");
    ASSERT_TRUE(m_frame->StartLog(path, SessionLog::Format::PlainText, false));

    // The file may grow by a little more, then the disk is "full": writes fail with EFBIG.
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    SeenMessage seen;
    wxTEST_DIALOG(
        {
            m_frame->ConnectTo([&] {
                wxIPV4address address;
                address.Hostname("127.0.0.1");
                address.Service(static_cast<unsigned short>(server.Port()));
                return address;
            }());
            ASSERT_TRUE(Shows("After the failure")) << Output()->GetValue();
            WaitUntil([&] { return seen.shown; }, 5000);
        },
        ExpectMessage(&seen));
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(seen.message.Contains(path)) << seen.message;
    EXPECT_TRUE(seen.message.Contains("Logging has stopped")) << seen.message;
    EXPECT_FALSE(m_frame->IsLogging());
    EXPECT_EQ(Status(2), "");
    EXPECT_FALSE(m_frame->GetMenuBar()->FindItem(ID_MENU_STOP_LOG)->IsEnabled());
    EXPECT_TRUE(ReadFileBytes(path).Contains("First line"));
    EXPECT_TRUE(m_frame->IsConnected());
}

// Played with real keys, as a player does it: choose the character in Connections, type the password if the
// keyring does not hold it, and type the first command without touching the mouse.
TEST_F(WorldsConnect, AfterConnectingFromConnectionsTheKeyboardIsInTheCommandField)
{
    testsupport::ScriptedServer server;
    server.Accept().Send("Welcome\r\n").ReceiveLine("connect Typist s3cret").ReceiveLine("look").Start();
    SaveGame("Keys", server.Port(), "Typist", "connect {name} {password}", "s3cret");
    wxUIActionSimulator keys;
    testsupport::ShowNextForReal passwordQuestion([&](wxDialog* dialog) {
        WaitUntil([&] { return wxGetTopLevelParent(wxWindow::FindFocus()) == dialog; }, 3000);
        keys.Text("s3cret");
        keys.Char(WXK_RETURN);
        if (!WaitUntil([&] { return !dialog->IsModal(); }, 3000)) dialog->EndModal(wxID_CANCEL);
    });
    testsupport::ShowNextForReal connections([&](wxDialog* dialog) {
        auto choose = [&](wxWindowID id, const wxString& name) {
            auto* list = testsupport::FindById<wxListBox>(dialog, id);
            ASSERT_TRUE(list);
            list->SetStringSelection(name);
            wxCommandEvent selected(wxEVT_LISTBOX, id);
            selected.SetEventObject(list);
            selected.SetInt(list->GetSelection());
            list->ProcessWindowEvent(selected);
        };
        choose(Connections::ID_WORLDS, "Keys");
        choose(Connections::ID_CHARACTERS, "Typist");
        Click(dialog, Connections::ID_CHARACTER_CONNECT);
    });
    Command(ID_MENU_CONNECTIONS);
    EXPECT_TRUE(connections.Shown());
    EXPECT_EQ(passwordQuestion.Shown(), !Keyring());
    auto* input = Find<wxTextCtrl>(ID_INPUT);
    ASSERT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == input; }, 3000));
    ASSERT_TRUE(Shows("Welcome"));
    keys.Text("look");
    keys.Char(WXK_RETURN);
    EXPECT_TRUE(WaitUntil([&] { return server.Done(); }, 10000)) << input->GetValue();
    EXPECT_EQ(server.Error(), "");
    EXPECT_EQ(server.Received(0), "connect Typist s3cret\nlook\n");
}
