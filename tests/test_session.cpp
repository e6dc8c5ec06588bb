// The session against scripted servers on 127.0.0.1, as the player meets it in the main window:
// password mode, a server that floods requests, a corrupt compressed stream, a server that stops
// reading while the player types.
#include "output/OutputView.h"
#include "session/Session.h"
#include "tests/support/AnswerQuestion.h"
#include "tests/support/KeyboardFocus.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/Zlib.h"
#include "ui/Ids.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/evtloop.h>
#include <wx/file.h>
#include <wx/msgdlg.h>
#include <wx/sckaddr.h>
#include <wx/statusbr.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace std::string_literals;
using testsupport::ScriptedServer;
using testsupport::WaitUntil;
using Ms = std::chrono::milliseconds;

class SessionTest : public MainWindowFixture
{
protected:
    OutputView* Output() { return Find<OutputView>(ID_OUTPUT); }
    wxTextCtrl* Input() { return Find<wxTextCtrl>(ID_INPUT); }
    wxTextCtrl* PasswordInput() { return Find<wxTextCtrl>(ID_PASSWORD_INPUT); }
    wxString Status() { return m_frame->GetStatusBar()->GetStatusText(0); }
    bool OutputContains(const wxString& text, int ms = 10000)
    {
        return WaitUntil([&] { return Output()->GetValue().Contains(text); }, ms);
    }
    void Enter(wxTextCtrl* field, const wxString& text)
    {
        field->ChangeValue(text);
        wxCommandEvent enter(wxEVT_TEXT_ENTER, field->GetId());
        enter.SetEventObject(field);
        field->ProcessWindowEvent(enter);
    }
    // Puts text on the clipboard and pastes it into the field with Ctrl+V, at the end of what it holds.
    void Paste(wxTextCtrl* field, const wxString& text)
    {
        {
            wxClipboardLocker lock;
            ASSERT_TRUE(!!lock);
            wxTheClipboard->SetData(new wxTextDataObject(text));
        }
        ASSERT_TRUE(testsupport::GiveFocus(field));
        field->SetInsertionPointEnd();   // the field selects all it holds when it gets the focus
        wxUIActionSimulator keys;
        keys.Char('v', wxMOD_CONTROL);
    }
    void PressUp()
    {
        wxKeyEvent down(wxEVT_KEY_DOWN);
        down.m_keyCode = WXK_UP;
        down.SetEventObject(Input());
        Input()->ProcessWindowEvent(down);
    }
};

TEST_F(SessionTest, PasswordTypedWhileTheServerEchoesIsMaskedNotShownNotRemembered)
{
    ScriptedServer server;
    server.Accept()
        .Send("Name: ")
        .ReceiveLine("Wizard")
        .Send("Password: \xff\xfb\x01")
        .ReceiveBytes(3)   // DO ECHO
        .ReceiveLine("potrzebie")
        .Send("\xff\xfc\x01\r\nWelcome!\r\n")
        .ReceiveBytes(3)   // DONT ECHO
        .ReceiveLine("look")
        .Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(OutputContains("Name: "));
    Enter(Input(), "Wizard");
    ASSERT_TRUE(WaitUntil([&] { return PasswordInput()->IsShown(); }, 10000));
    EXPECT_FALSE(Input()->IsShown());
    EXPECT_TRUE(PasswordInput()->HasFlag(wxTE_PASSWORD));
    Enter(PasswordInput(), "potrzebie");
    EXPECT_EQ(PasswordInput()->GetValue(), "");
    ASSERT_TRUE(OutputContains("Welcome!"));
    ASSERT_TRUE(WaitUntil([&] { return Input()->IsShown(); }, 5000));
    EXPECT_FALSE(PasswordInput()->IsShown());
    Enter(Input(), "look");
    ASSERT_TRUE(server.WaitDone(Ms(10000)));
    EXPECT_EQ(server.Error(), "");
    EXPECT_EQ(server.Received(), "Wizard\n\xff\xfd\x01potrzebie\n\xff\xfe\x01look\n");
    EXPECT_FALSE(Output()->GetValue().Contains("potrzebie"));
    PressUp();
    EXPECT_EQ(Input()->GetValue(), "look");
    PressUp();
    EXPECT_EQ(Input()->GetValue(), "Wizard");   // the password was never kept
}

TEST_F(SessionTest, APastedPasswordEndsAtItsLineEndAndWhatFollowsIsNeverSent)
{
    ScriptedServer server;
    server.Accept()
        .Send("Password: \xff\xfb\x01")
        .ReceiveBytes(3)   // DO ECHO
        .ReceiveLine("potrzebie")
        .Send("\xff\xfc\x01\r\nWelcome!\r\n")
        .ReceiveBytes(3)   // DONT ECHO
        .ReceiveLine("score")
        .Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return PasswordInput()->IsShown(); }, 10000));
    Paste(PasswordInput(), "potrzebie\r\nsecret page\n");
    ASSERT_TRUE(OutputContains("Welcome!"));
    EXPECT_TRUE(OutputContains("first line was sent"));
    ASSERT_TRUE(WaitUntil([&] { return Input()->IsShown(); }, 5000));
    Enter(Input(), "score");
    ASSERT_TRUE(server.WaitDone(Ms(10000)));
    EXPECT_EQ(server.Error(), "");
    EXPECT_EQ(server.Received(), "\xff\xfd\x01potrzebie\n\xff\xfe\x01score\n");
    EXPECT_FALSE(Output()->GetValue().Contains("potrzebie"));
    EXPECT_FALSE(Output()->GetValue().Contains("secret page"));
}

TEST_F(SessionTest, ALoginTypedByHandGoesWholeButIsEchoedRememberedAndLoggedMasked)
{
    testsupport::TempDir logDir;
    const wxString logFile = logDir.File("session.txt");
    ASSERT_TRUE(m_frame->StartLog(logFile, SessionLog::Format::PlainText, false));
    ScriptedServer server;
    server.Accept()
        .Send("Welcome\r\n")
        .ReceiveLine("connect Wizard potrzebie")
        .Send("Hello, Wizard.\r\n")
        .ReceiveLine("look")
        .Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(OutputContains("Welcome"));
    Enter(Input(), "connect Wizard potrzebie");
    ASSERT_TRUE(OutputContains("Hello, Wizard."));
    Enter(Input(), "look");
    ASSERT_TRUE(server.WaitDone(Ms(10000)));
    EXPECT_EQ(server.Error(), "");
    EXPECT_EQ(server.Received(), "connect Wizard potrzebie\nlook\n");
    EXPECT_TRUE(Output()->GetValue().Contains("connect Wizard ********"));
    EXPECT_FALSE(Output()->GetValue().Contains("potrzebie"));
    PressUp();
    PressUp();
    EXPECT_EQ(Input()->GetValue(), "connect Wizard ********");
    m_frame->StopLog();
    wxFile log(logFile);
    wxString logged;
    ASSERT_TRUE(log.IsOpened() && log.ReadAll(&logged));
    EXPECT_TRUE(logged.Contains("connect Wizard ********")) << logged;
    EXPECT_FALSE(logged.Contains("potrzebie")) << logged;
}

TEST_F(SessionTest, AFloodOfRequestsShowsOneReportPerKindAndAnswersOnce)
{
    std::string flood;
    for (int i = 0; i < 10000; ++i) flood += "\xff\xfd\x18\xff\xfd\x5b";
    ScriptedServer server;
    server.Accept().Send(flood + "after the flood\r\n").ReceiveBytes(6).Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(OutputContains("after the flood"));
    ASSERT_TRUE(AnswerReport("DO TERMINAL_TYPE"));
    ASSERT_TRUE(AnswerReport("DO MXP"));
    testsupport::Pump(300);
    EXPECT_EQ(Reported(), "");   // and no more
    ASSERT_TRUE(server.WaitDone(Ms(10000)));
    testsupport::Pump(200);
    EXPECT_EQ(server.Received(), "\xff\xfb\x18\xff\xfc\x5b");
}

TEST_F(SessionTest, ACorruptCompressedStreamEndsTheConnectionWithANoteAndKeepsTheText)
{
    const std::string compressed = testsupport::Deflate("compressed line\r\n", false);
    ScriptedServer server;
    server.Accept()
        .Send("\xff\xfb\x56plain line\r\n")
        .ReceiveBytes(3)
        .Send("\xff\xfa\x56\xff\xf0" + compressed)
        .Sleep(Ms(100))
        .Send("\x06 broken")
        .ReceiveClose()
        .Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return Status() == "Disconnected!"; }, 10000));
    const wxString shown = Output()->GetValue();
    EXPECT_TRUE(shown.Contains("plain line\ncompressed line\n")) << shown;
    EXPECT_TRUE(shown.Contains("The compressed stream from the server is corrupt")) << shown;
    EXPECT_FALSE(shown.Contains("broken"));
    ASSERT_TRUE(server.WaitDone(Ms(10000)));
    EXPECT_EQ(server.Error(), "");
}

// A server that stops reading while the player types: nothing waits, a full queue refuses commands
// whole with a note, and whatever ends the connection, the server never gets half a line glued to
// another.
class StalledServer : public SessionTest, public testing::WithParamInterface<const char*>
{
};

TEST_P(StalledServer, TypingIntoItNeverBlocksNorSendsHalfALine)
{
    const std::string how = GetParam();
    ScriptedServer server(Ms(120000));
    server.SetReceiveBuffer(32768);
    server.Accept().Send("hello\r\n").StopReading(Ms(how == "reset" ? 1500 : 90000));
    if (how == "reset") server.Reset();
    server.Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(OutputContains("hello"));
    const std::string payload(60000, 'x');
    int sent = 0;
    for (int i = 0; i < 400 && how != "reset"; ++i) {
        const wxString command = wxString::Format("say %03d %s", i, payload);
        Enter(Input(), command);
        if (!Input()->GetValue().empty()) break;   // refused: the text stays in the field
        ++sent;
    }
    if (how == "reset") {
        for (int i = 0; i < 200 && m_frame->IsConnected(); ++i) {
            Enter(Input(), wxString::Format("say %03d %s", i, payload));
            testsupport::Pump(10);
        }
    } else {
        EXPECT_GT(sent, 0);
        EXPECT_LT(sent, 400);
        EXPECT_TRUE(Output()->GetValue().Contains("The server is not taking what is sent: command not sent."));
    }
    if (how == "disconnect") Command(ID_MENU_DISCONNECT);
    if (how == "close") {
        m_frame->Close(true);
        ASSERT_TRUE(WaitUntil([&] { return !m_frame; }, 10000));
    }
    if (how == "reset") {
        ASSERT_TRUE(WaitUntil([&] { return Status() == "Disconnected!"; }, 20000));
    }
    server.ResumeReading();
    ASSERT_TRUE(server.WaitDone(Ms(20000)));
    testsupport::Pump(300);
    WaitUntil([] { return false; }, 1000);   // the server records what is still in flight
    // Every whole line the server got is one command, in order.
    const std::string received = server.Received();
    size_t start = 0;
    int expected = 0;
    for (size_t end; (end = received.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = received.substr(start, end - start);
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "say %03d ", expected++);
        ASSERT_EQ(line.size(), 8 + payload.size()) << "line " << expected;
        ASSERT_EQ(line.substr(0, 8), prefix);
        ASSERT_EQ(line.find_first_not_of('x', 8), std::string::npos);
    }
    if (how != "reset") {
        EXPECT_GT(expected, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(ThenTheConnectionEnds, StalledServer, testing::Values("disconnect", "close", "reset"));

// A slow link cuts characters anywhere and pauses there (a public test server sends 15 bytes every
// 100 ms): whatever the pause, a character's first bytes wait for the rest and are never shown as
// ISO-8859-1, while the text before them shows at once (a prompt has no line end to wait for). The
// client says when it saw each part, so every cut is met by a real pause however loaded the machine.
TEST_F(SessionTest, CharactersCutByAPauseWaitForTheirRestAndTheTextBeforeThemShows)
{
    struct Cut
    {
        const char* name;
        std::string before;   // ends inside a character
        std::string after;
    };
    const std::vector<Cut> cuts = {
        {"Greek", "\xce\x9a\xce\xb1\xce\xbb\xce", "\xb7\xce\xbc\xce\xad\xcf\x81\xce\xb1\r\n"},
        {"Cyrillic", "\xd0\x9f\xd1\x80\xd0\xb8\xd0", "\xb2\xd0\xb5\xd1\x82 \r\n"},
        {"box drawing", "\xe2\x94\x8c\xe2\x94\x80\xe2\x94", "\x90\r\n"},
        {"emoji", "HP 100 \xf0\x9f", "\x98\x80> "},
    };
    ScriptedServer server;
    server.Accept();
    for (size_t i = 0; i < cuts.size(); ++i) {
        server.Send(cuts[i].before).ReceiveLine("part " + std::to_string(i)).Send(cuts[i].after);
    }
    server.Start();
    ConnectTo(server.Port());
    // The pane shows a CR LF as one line end; the history keeps the text as it came.
    const auto inPane = [](const std::string& bytes) {
        wxString text = wxString::FromUTF8(bytes);
        text.Replace("\r\n", "\n");
        return text;
    };
    std::string expected;
    for (size_t i = 0; i < cuts.size(); ++i) {
        SCOPED_TRACE(cuts[i].name);
        // What stands before the cut character, complete characters only.
        std::string shown = expected + cuts[i].before;
        while ((static_cast<unsigned char>(shown.back()) & 0xC0) == 0x80) shown.pop_back();
        shown.pop_back();
        ASSERT_TRUE(WaitUntil([&] { return ServerText() == inPane(shown); }, 10000)) << ServerText();
        WaitUntil([] { return false; }, 300);   // the server's pause, longer than any the client waited out
        EXPECT_EQ(ServerText(), inPane(shown));
        m_frame->SendCommand(wxString::Format("part %zu", i));
        expected += cuts[i].before + cuts[i].after;
    }
    ASSERT_TRUE(WaitUntil([&] { return ServerText() == inPane(expected); }, 10000)) << ServerText();
    wxString history;
    ReceivedHistory& received = *m_frame->GetMudOutput();
    for (size_t i = 0; i < received.size(); ++i) history += received[i];
    EXPECT_EQ(history, wxString::FromUTF8(expected));
    ASSERT_TRUE(server.WaitDone(Ms(10000)));
    EXPECT_EQ(server.Error(), "");
}

// A Latin-1 game is still read right: an accented letter the server paused after is shown with the
// server's next byte.
TEST_F(SessionTest, ALatin1PromptEndingInAnAccentedLetterShowsTheLetterWithTheNextByte)
{
    ScriptedServer server;
    server.Accept().Send("Ton nom? Ren\xe9").ReceiveLine("Rene").Send("\r\n").Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return ServerText() == "Ton nom? Ren"; }, 10000)) << ServerText();
    m_frame->SendCommand("Rene");
    EXPECT_TRUE(OutputContains(wxString::FromUTF8("Ton nom? Ren\xc3\xa9\n"))) << Output()->GetValue();
    ASSERT_TRUE(server.WaitDone(Ms(10000)));
}

// A host that never answers the connection attempt is given up on with a note, long before the
// system itself would give up.
TEST_F(SessionTest, AConnectionAttemptWithoutAnswerTimesOutWithANote)
{
    // A listening socket whose queue of unaccepted connections is full drops further attempts unanswered.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i) {
        const int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(filler);
    }
    Session::SetConnectTimeout(Ms(2000));
    ConnectTo(ntohs(address.sin_port));
    EXPECT_TRUE(WaitUntil([&] { return Status() == "Disconnected!"; }, 15000)) << Output()->GetValue();
    EXPECT_TRUE(Output()->GetValue().Contains("no answer in 2 seconds")) << Output()->GetValue();
    Session::SetConnectTimeout(Session::kDefaultConnectTimeout);
    for (int filler : fillers) close(filler);
    close(listener);
}

// Pasting with Ctrl+V, as the player does: lines are sent one by one, the unended rest stays in the
// field; a line longer than the field can hold is refused with a note instead of being cut.
TEST_F(SessionTest, PastedLinesAreSentOneByOneAndAnOverlongLineIsRefusedWithANote)
{
    ScriptedServer server;
    server.Accept().Send("hello\r\n").ReceiveLine("say one").ReceiveLine("say two").Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(OutputContains("hello"));
    const auto paste = [&](const wxString& text) { Paste(Input(), text); };
    Input()->ChangeValue("say ");
    paste("one\r\n\nsay two\nsay thr");
    ASSERT_TRUE(WaitUntil([&] { return Input()->GetValue() == "say thr"; }, 5000)) << Input()->GetValue();
    ASSERT_TRUE(server.WaitDone(Ms(10000)));
    EXPECT_EQ(server.Error(), "");
    EXPECT_EQ(server.Received(), "say one\n\nsay two\n");

    paste(wxString(100000, 'x'));
    EXPECT_TRUE(OutputContains("Nothing was pasted: a line of 100007 characters", 5000)) << Output()->GetValue();
    EXPECT_EQ(Input()->GetValue(), "say thr");
}

// Exit, and the window's close box, take effect at once in the middle of an endless flood, as
// Disconnect does: the window goes, and the connection with it. Played in a real event loop, where
// idle time (when a closed window is destroyed) comes only once nothing else waits.
class ClosedDuringAFlood : public SessionTest, public testing::WithParamInterface<const char*>
{
};

TEST_P(ClosedDuringAFlood, TheWindowAndTheConnectionGoAtOnce)
{
    const std::string how = GetParam();
    // Written 64 KB at a time, far faster than the client reads: the socket always has more.
    std::string lines;
    while (lines.size() < 64 * 1024) lines += "\x1B[1;31mThe orc\x1B[0m hits you! You bleed. ..................\r\n";
    ScriptedServer server(Ms(120000));
    server.Accept().Flood(lines, Ms(90000)).Start();
    ConnectTo(server.Port());
    const ReceivedHistory& history = *m_frame->GetMudOutput();

    // The real loop, as the program runs it (a test's yielding would itself never end during the
    // flood): timers come in turn with the socket, as a click does, while idle time may never come.
    wxEventLoop loop;
    wxStopWatch watch;
    long askedAt = -1;
    wxTimer watcher;
    watcher.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (askedAt < 0 && history.AddedCharacters() > 4u << 20) {   // well into the flood
            askedAt = watch.Time();
            // The player is asked first, as a game is in play, and answers to leave.
            if (how == "exit") {
                wxTEST_DIALOG(Command(ID_MENU_EXIT), testsupport::AnswerQuestion(wxID_YES));
            } else {
                wxTEST_DIALOG(m_frame->Close(), testsupport::AnswerQuestion(wxID_YES));
            }
        } else if (!m_frame || watch.Time() > 60000) {
            loop.Exit();
        }
    });
    watcher.Start(10);
    loop.Run();
    ASSERT_GE(askedAt, 0) << "the flood never came";
    EXPECT_FALSE(m_frame) << "still there " << watch.Time() - askedAt << " ms after it was closed";
    EXPECT_TRUE(server.WaitDone(Ms(30000)));
    EXPECT_EQ(server.Error(), "");
    EXPECT_TRUE(server.ClientClosed());
}

INSTANTIATE_TEST_SUITE_P(By, ClosedDuringAFlood, testing::Values("exit", "closebox"));
