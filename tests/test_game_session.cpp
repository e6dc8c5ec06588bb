// A game session on its own, with no window: connecting, logging in, the log, the scripts and what the
// window that shows it is told, against scripted games on 127.0.0.1.
#include "scripting/ScriptSet.h"
#include "session/GameSession.h"
#include "settings/SettingsStore.h"
#include "text/CustomPalette.h"
#include "tests/support/FakeSpeech.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/WxTestSupport.h"

#include <gtest/gtest.h>

#include <wx/ffile.h>

#include <deque>
#include <string>

using testsupport::ScriptedServer;
using testsupport::WaitUntil;
using Ms = std::chrono::milliseconds;

namespace {

// Keeps what the session tells its window, in order, as "kind:text".
class RecordingView : public GameView
{
public:
    // Holds everything told except the game's text and the data flags, which have members of their
    // own.
    std::vector<std::string> events;
    std::string text;   // the game's text, as given

    // The whole event must match, kind and text, so a part of a note is not found.
    bool Has(const std::string& event) const
    {
        return std::find(events.begin(), events.end(), event) != events.end();
    }

private:
    // Text may arrive in several pieces; they are joined here and never cleared, so a test that
    // connects twice finds both games' text in it.
    void GameText(const StyledText& t) override { text += t.Text().utf8_string(); }
    void GameTextEnd() override {}
    void GamePromptEnd() override { events.push_back("prompt"); }
    void GameNote(const wxString& note) override { events.push_back("note:" + note.utf8_string()); }
    void GameEcho(const wxString& command) override { events.push_back("echo:" + command.utf8_string()); }
    void GameStateChanged() override { events.push_back("state"); }
    void GameReport(const wxString& message) override { events.push_back("report:" + message.utf8_string()); }
    void GamePasswordMode(bool on) override { events.push_back(on ? "password:on" : "password:off"); }
    void GameAsksAboutCertificate() override { events.push_back("certificate"); }
    void GameFilterLine(const wxString& window, const wxString& line) override
    {
        events.push_back("filter:" + window.utf8_string() + ":" + line.utf8_string());
    }
    void GameCommandSent(bool sent) override { events.push_back(sent ? "sent" : "not sent"); }
    void GameLogFailed(const wxString& problem) override { events.push_back("log failed:" + problem.utf8_string()); }
    // Flags from several calls add up, so a test sets dataChanges to 0 before the step it wants to
    // watch.
    void GameDataChanged(unsigned changes) override { dataChanges |= changes; }

public:
    unsigned dataChanges = 0;   // GameDataState::Change flags told since cleared
};

class GameSessionTest : public testing::Test
{
protected:
    // The session is given the view and the settings store, so the members below must keep their
    // order: the folder before the settings file in it, and the session last, which also makes it
    // the first to be destroyed.
    GameSessionTest() : m_settings(m_folder.Path() + "ombrel.cfg"), m_game(m_view, m_settings) {}

    // Without a world and a character the target is a bare address, enough for the tests that do
    // not log in.
    static GameTarget Target(int port, const wxString& world = wxString(), const wxString& character = wxString())
    {
        GameTarget target;
        target.address.Hostname("127.0.0.1");
        target.address.Service(static_cast<unsigned short>(port));
        target.game = RecentGame{world, character};
        return target;
    }

    static ScriptSet OneScript(const wxString& text)
    {
        ScriptSet set;
        set.scripts.push_back(Script{"Test", "", text, true});
        return set;
    }

    testsupport::TempDir m_folder;
    SettingsStore m_settings;
    RecordingView m_view;
    GameSession m_game;
};

TEST_F(GameSessionTest, AOneLineLoginGoesAtOnceAndNeverReachesTheLogOrTheWindow)
{
    ScriptedServer server;
    // The server says nothing until it has the login line, so a login that waited for a prompt
    // would never get its welcome.
    server.Accept().ReceiveLine("connect Anna s3cret").Send("Welcome, Anna.\r\n").ReceiveLine("look").Send(
        "A room.\r\n").Start();
    const wxString logPath = m_folder.Path() + "session.log";
    wxString problem;
    // The log starts before the connection so that it is open while the password is sent;
    // otherwise its absence from the file would prove nothing.
    ASSERT_TRUE(m_game.StartLog(logPath, SessionLog::Format::PlainText, false, &problem)) << problem;
    m_game.SetPreferences(PreferenceValues());
    ASSERT_TRUE(m_game.Connect(Target(server.Port(), "Tavern", "Anna"),
                               LoginScript("connect {name} {password}", "Anna", "s3cret")));
    EXPECT_EQ(m_game.Title(), "Anna (Tavern)");
    ASSERT_TRUE(WaitUntil([&] { return m_view.text.find("Welcome") != std::string::npos; }, 10000));
    EXPECT_EQ(m_game.Status(), "Connected!");
    // The window gets this note in place of the line that was sent.
    EXPECT_TRUE(m_view.Has("note:Logging in as Anna."));
    // An ordinary command, for contrast: it is echoed and logged, so the missing password is not
    // due to commands being left out altogether.
    ASSERT_TRUE(m_game.SendTyped("look"));
    EXPECT_TRUE(m_view.Has("echo:look"));
    ASSERT_TRUE(WaitUntil([&] { return m_view.text.find("A room.") != std::string::npos; }, 10000));
    // The log is stopped before the file is read, so that all of it has been written.
    ASSERT_TRUE(m_game.StopLog(&problem)) << problem;

    wxString logged;
    ASSERT_TRUE(wxFFile(logPath).ReadAll(&logged));
    EXPECT_TRUE(logged.Contains("Welcome, Anna.")) << logged;
    EXPECT_TRUE(logged.Contains("look")) << logged;
    EXPECT_FALSE(logged.Contains("s3cret")) << logged;
    // Looks for the password anywhere in each event, not only in echoes, so a note or report that
    // quoted it would fail as well.
    for (const std::string& event : m_view.events) EXPECT_EQ(event.find("s3cret"), std::string::npos) << event;
    ASSERT_TRUE(server.WaitDone());
    EXPECT_EQ(server.Error(), "");
}

// A game that asks on prompts of its own gets each line after its prompt, whether the prompt is marked
// by a go-ahead or only by a pause.
TEST_F(GameSessionTest, ALoginOfSeveralLinesAnswersEachPrompt)
{
    ScriptedServer server;
    // The first prompt ends with IAC GA (\xff\xf9). The second has neither a mark nor a line end,
    // so the client can only tell from the pause that the game is waiting. Each ReceiveLine must
    // be met before the next text is sent, so an answer given in the wrong order shows as a server
    // error.
    server.Accept()
        .Send("By what name are you known? \xff\xf9")
        .ReceiveLine("Anna")
        .Send("Password: ")
        .ReceiveLine("s3cret")
        .Send("Welcome back.\r\n")
        .Start();
    // Each line of the login script answers one prompt: "Anna" the first, "s3cret" the second.
    ASSERT_TRUE(m_game.Connect(Target(server.Port(), "Diku", "Anna"),
                               LoginScript("{name}\n{password}", "Anna", "s3cret")));
    ASSERT_TRUE(WaitUntil([&] { return m_view.text.find("Welcome back.") != std::string::npos; }, 10000))
        << m_view.text;
    EXPECT_TRUE(m_view.Has("prompt"));
    ASSERT_TRUE(server.WaitDone());
    EXPECT_EQ(server.Error(), "");
}

TEST_F(GameSessionTest, ScriptsTakeTypedCommandsAndWriteNotesAndFilterLinesThroughTheWindow)
{
    ScriptedServer server;
    // The server expects "north" although "n" is typed, so the alias must have replaced the
    // command before it was sent.
    server.Accept().ReceiveLine("north").Send("Bob tells you 'hi'\r\n").Sleep(Ms(500)).Start();
    // For the line Bob tells you 'hi' the pattern captures who as "Bob" and what as "hi", which
    // gives the note "tell from Bob" and the line "Bob: hi" for the filter window Tells.
    m_game.LoadScripts(OneScript("alias('^n$', function() send('north') end)\n"
                                 "trigger(\"^(%w+) tells you '(.*)'$\", function(who, what)\n"
                                 "  echo('tell from ' .. who) filter('Tells', who .. ': ' .. what) end)"));
    ASSERT_TRUE(m_game.Connect(Target(server.Port())));
    ASSERT_TRUE(WaitUntil([&] { return m_game.IsConnected(); }, 10000));
    ASSERT_TRUE(m_game.SendTyped("n"));
    // The reply proves that the alias reached the server before the trigger is tried by hand
    // below.
    ASSERT_TRUE(WaitUntil([&] { return m_view.text.find("tells you") != std::string::npos; }, 10000));
    // The window runs the triggers on whole lines (the scripted pane); here the session's interpreter is
    // asked directly, as that pane asks it.
    m_game.Scripts().OnLine(wxString("Bob tells you 'hi'"));
    m_game.Scripts().DeliverQueued();
    EXPECT_TRUE(m_view.Has("note:tell from Bob"));
    EXPECT_TRUE(m_view.Has("filter:Tells:Bob: hi"));
    ASSERT_TRUE(server.WaitDone());
    EXPECT_EQ(server.Error(), "");
}

TEST_F(GameSessionTest, ScriptsSpeakInTheOwnVoiceAndAreToldOnceWhenItCannotSpeak)
{
    // Declared before the voice, since the fake speech writes into it and it must outlive that.
    testsupport::FakeSpeech::Record speech;
    Voice voice(std::make_unique<testsupport::FakeSpeech>(speech));
    m_game.SetVoice(&voice);
    // Loading runs the script's body at once, so what it said can be checked on the next line. The
    // "!" in the record marks the call made with true.
    m_game.LoadScripts(OneScript("speak('hello') speak('now', true) stop_speech()"));
    EXPECT_EQ(speech.said, (std::vector<std::string>{"hello", "!now"}));
    EXPECT_EQ(speech.stops, 1);

    speech.available = false;
    // Three failed calls over two loads must leave a single note, so the session has to remember
    // across LoadScripts that it has already told the player.
    m_game.LoadScripts(OneScript("speak('one') speak('two')"));
    m_game.LoadScripts(OneScript("speak('three')"));
    size_t notes = 0;
    for (const std::string& event : m_view.events) {
        // rfind from position 0 matches only at the start, which makes it a test for the prefix
        // "note:".
        if (event.rfind("note:", 0) != 0) continue;
        ++notes;
        EXPECT_NE(event.find("speech-dispatcher"), std::string::npos) << event;
    }
    EXPECT_EQ(notes, 1u);
    // Still the two from the first script: nothing was spoken while speech was unavailable.
    EXPECT_EQ(speech.said.size(), 2u);
}

TEST_F(GameSessionTest, TheWindowLearnsOfEachChangeOfState)
{
    ScriptedServer server;
    // Two connections in turn: the client ends the first, which ReceiveClose waits for, and the
    // server ends the second.
    server.Accept().Send("hello\r\n").ReceiveClose().Accept().Send("bye\r\n").Close().Start();
    ASSERT_TRUE(m_game.Connect(Target(server.Port())));
    EXPECT_TRUE(m_game.IsOpen());
    ASSERT_TRUE(WaitUntil([&] { return m_view.text == "hello\r\n"; }, 10000)) << m_view.text;
    // Connecting has already reported a state; clearing the events makes sure that the one found
    // below comes from the disconnect.
    m_view.events.clear();
    m_game.Disconnect();
    EXPECT_FALSE(m_game.IsOpen());
    EXPECT_EQ(m_game.Status(), "Disconnected!");
    EXPECT_TRUE(m_view.Has("state"));

    // Reconnecting goes to what was connected to last; the server ends it this time.
    ASSERT_TRUE(m_game.HasTarget());
    m_view.events.clear();
    // The session keeps its target after a disconnect, so the same address can be handed back to
    // it.
    ASSERT_TRUE(m_game.Connect(m_game.Target()));
    ASSERT_TRUE(WaitUntil([&] { return !m_game.IsOpen(); }, 10000));
    EXPECT_TRUE(m_view.Has("state"));
    EXPECT_TRUE(m_view.Has("note:Connection closed by the server.")) << testing::PrintToString(m_view.events);
    // A command with nowhere to go is refused, and the window told.
    EXPECT_FALSE(m_game.SendTyped("look"));
    EXPECT_TRUE(m_view.Has("not sent"));
    ASSERT_TRUE(server.WaitDone());
}

// The log reads as the pane does: the client's notes on lines of their own, the game's colour codes in the
// player's colours, and a closing line when it stops.
TEST_F(GameSessionTest, TheLogHoldsTheClientsNotesInThePlayersColours)
{
    CustomPalette chosen = CustomPalette::Standard();
    // Dark entry 1 is the red that the code ESC[31m selects, so the log must show red text as
    // #123456.
    chosen[CustomPalette::DarkEntry(1)] = Rgb{0x12, 0x34, 0x56};
    chosen.SetChosen(CustomPalette::DarkEntry(1), true);
    const AnsiPalette palette = AnsiPalette::Custom(chosen);
    m_game.SetPalette(palette);

    ScriptedServer server;
    // The last text has no line end when the server closes, which leaves the log in the middle of
    // a line.
    server.Accept().Send("\x1b[31mred alert\x1b[0m\r\nPrompt> ").Close().Start();
    const wxString logPath = m_folder.Path() + "session.html";
    wxString problem;
    ASSERT_TRUE(m_game.StartLog(logPath, SessionLog::Format::Html, false, &problem)) << problem;
    ASSERT_TRUE(m_game.Connect(Target(server.Port())));
    ASSERT_TRUE(WaitUntil([&] { return !m_game.IsOpen(); }, 10000));
    ASSERT_TRUE(m_game.StopLog(&problem)) << problem;
    ASSERT_TRUE(server.WaitDone());

    wxString logged;
    ASSERT_TRUE(wxFFile(logPath).ReadAll(&logged));
    const wxString connected = wxString::Format("<span class=\"note\">Connected to 127.0.0.1:%d.</span>\n",
                                                server.Port());
    EXPECT_TRUE(logged.Contains(connected)) << logged;
    EXPECT_TRUE(logged.Contains("<span style=\"color: #123456\">red alert</span>\n")) << logged;
    // The > is escaped for HTML, and a line break is added after the unfinished prompt so that the
    // note starts a line of its own.
    EXPECT_TRUE(logged.Contains("Prompt&gt; \n<span class=\"note\">Connection closed by the server.</span>\n"))
        << logged;
    EXPECT_TRUE(logged.Contains("</pre>\n<p class=\"time\">Log stopped ")) << logged;
}

// A log that cannot be written stops at once, and the window is told why; the game goes on.
TEST_F(GameSessionTest, ALogThatCannotBeWrittenStopsAndSaysWhy)
{
    wxString problem;
    // The temporary folder has no "missing/folder" in it, and StartLog does not create folders, so
    // opening the file fails.
    EXPECT_FALSE(m_game.StartLog(m_folder.Path() + "missing/folder/session.log", SessionLog::Format::Html, true,
                                 &problem));
    EXPECT_FALSE(problem.empty());
    EXPECT_FALSE(m_game.IsLogging());
}

} // namespace

// What a game's GMCP says is the session's to keep, with no window: the vitals, the room and the channel
// lines. A new connection starts with no vitals or room, and keeps the channel lines to read back.
TEST_F(GameSessionTest, TheSessionKeepsWhatTheGameDataSaysUntilTheNextConnection)
{
    using namespace std::string_literals;
    auto gmcp = [](const std::string& data) { return "\xff\xfa\xc9"s + data + "\xff\xf0"; };
    // The module list has no IRE.Rift here, since this session has loaded no script that handles
    // it. The server counts these bytes before it sends data, so the text must match the client's
    // exactly.
    const std::string introduction = "\xff\xfd\xc9" + gmcp("Core.Hello {\"client\":\"Ombrel\",\"version\":\"alpha\"}") +
                                     gmcp("Core.Supports.Set [\"Char 1\",\"Room 1\",\"Comm.Channel 1\"]");
    ScriptedServer server;
    server.Accept()
        .Send("\xff\xfb\xc9")
        .ReceiveBytes(introduction.size())
        .Send(gmcp("Char.Vitals {\"hp\":30,\"maxhp\":40}") + gmcp("Room.Info {\"name\":\"Hall\",\"exits\":{\"n\":1}}") +
              gmcp("Comm.Channel.Text {\"channel\":\"ooc\",\"text\":\"Bob: hi\"}") + "Done\r\n")
        .Sleep(Ms(60000))
        .Start();
    ASSERT_TRUE(m_game.Connect(Target(server.Port())));
    ASSERT_TRUE(WaitUntil([&] { return m_view.text.find("Done") != std::string::npos; }, 10000)) << server.Error();
    EXPECT_EQ(server.Received(), introduction);
    // A reference, not a copy: the checks after the second connection read the same state object
    // again through it.
    const GameDataState& data = m_game.GameData();
    ASSERT_EQ(data.Gauges().size(), 1u);
    EXPECT_EQ(data.Gauges()[0].Text(), "Health 30/40");
    EXPECT_EQ(data.Room(), "Hall - exits: n");
    EXPECT_EQ(data.ChannelLines(), std::deque<std::string>{"Bob: hi"});
    // One entry for each GMCP message from the game; the introduction the client sent is not among
    // them.
    EXPECT_EQ(data.Log()->Entries().size(), 3u);

    ScriptedServer plain;
    plain.Accept().Send("Plain\r\n").Sleep(Ms(60000)).Start();
    m_view.dataChanges = 0;
    // Connects while the first game is still open, so the session has to leave that one by itself,
    // with no Disconnect call.
    ASSERT_TRUE(m_game.Connect(Target(plain.Port())));
    ASSERT_TRUE(WaitUntil([&] { return m_view.text.find("Plain") != std::string::npos; }, 10000));
    EXPECT_TRUE(data.Gauges().empty());
    EXPECT_EQ(data.Room(), "");
    EXPECT_EQ(data.ChannelLines().size(), 1u);
    // Starting afresh reports every kind of change, so that a window redraws all it shows, not
    // only the gauges and the room.
    EXPECT_EQ(m_view.dataChanges, unsigned(GameDataState::kEverything));
}
