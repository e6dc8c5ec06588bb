// The connection and receive path against a scripted server on 127.0.0.1 that sends exact bytes.
#include "output/OutputView.h"
#include "tests/support/AnswerQuestion.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/ScriptedServer.h"
#include "ui/Ids.h"

#include <wx/msgdlg.h>
#include <wx/socket.h>
#include <wx/statusbr.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <functional>

using testsupport::RefusedPort;
using testsupport::ScriptedServer;
using testsupport::WaitUntil;
using Ms = std::chrono::milliseconds;

namespace {

// Joins the entries to UTF-8 bytes, so that comparisons do not depend on where the reads split the
// text.
std::string Joined(const ReceivedHistory& entries)
{
    wxString all;
    for (size_t i = 0; i < entries.size(); ++i) all += entries[i];
    return all.utf8_string();
}

} // namespace

// Wraps the window's controls for tests that follow one pattern: script a server, connect to its
// port, wait for a visible effect, then compare. Controls are looked up by id at each call, so no
// pointer to them is held between steps.
class Connection : public MainWindowFixture
{
protected:
    OutputView* Output() { return Find<OutputView>(ID_OUTPUT); }
    wxString Status() { return m_frame->GetStatusBar()->GetStatusText(0); }
    bool ConnectTool() { return m_frame->GetToolBar()->GetToolEnabled(ID_TOOL_CONNECT); }
    bool DisconnectTool() { return m_frame->GetToolBar()->GetToolEnabled(ID_TOOL_DISCONNECT); }
    wxTextCtrl* Input() { return Find<wxTextCtrl>(ID_INPUT); }

    // Text arrives some time after ConnectTo() returns, so tests poll for it, here for up to ten
    // seconds, instead of comparing at once.
    bool OutputContains(const wxString& text)
    {
        return WaitUntil([&] { return Output()->GetValue().Contains(text); }, 10000);
    }
    // Positions come from Find() on the control's value, which works because that value holds one
    // character per position, line ends included.
    wxColour TextColourAt(long position)
    {
        wxTextAttr attr;
        EXPECT_TRUE(Output()->GetStyle(position, attr));
        return attr.GetTextColour();
    }
};

TEST_F(Connection, TextAroundCommandsAndSequencesCutByReadsArrivesWhole)
{
    // The writes cut the stream after an IAC, inside the colour number 31, between ESC and its
    // bracket, and between CR and LF. A decoder that forgets its state between reads would show
    // stray characters or the wrong colour.
    ScriptedServer server;
    server.Accept()
        .SendInWrites({"\xFF\xFB\x19Hello \xFF", "\xFB\x01wor", "ld\x1B[1;3", "1mred\x1B", "[0m plain\xFF\xFF\r", "\n"})
        .Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(OutputContains(wxString::FromUTF8("Hello worldred plain\xC3\xBF\n")))
        << Output()->GetValue();
    const wxString shown = Output()->GetValue();
    EXPECT_EQ(TextColourAt(shown.Find("red")), wxColour(255, 85, 85));   // bold red
    EXPECT_EQ(TextColourAt(shown.Find("plain")), wxColour(255, 255, 255));
    // The history holds exactly what was shown, sequences included, split as it was read.
    ASSERT_TRUE(WaitUntil([&] {
        const std::string history = Joined(*m_frame->GetMudOutput());
        // The empty check must come first, since back() on an empty string is undefined.
        return !history.empty() && history.back() == '\n';
    }));
    // The history keeps CR LF and the colour sequences but no telnet commands, and the doubled FF
    // is one ÿ, stored as UTF-8. The output control shows the same text with plain newlines and no
    // sequences.
    EXPECT_EQ(Joined(*m_frame->GetMudOutput()), "Hello world\x1B[1;31mred\x1B[0m plain\xC3\xBF\r\n");
    EXPECT_EQ(ServerText(), wxString::FromUTF8("Hello worldred plain\xC3\xBF\n"));
    EXPECT_EQ(Status(), "Connected!");
    EXPECT_FALSE(ConnectTool());
    EXPECT_TRUE(DisconnectTool());
}

TEST_F(Connection, TelnetRequestIsReportedAfterItsTextIsShown)
{
    // The first request stands in the middle of a line and the second after it. By the time the
    // first is reported, the text behind it must be shown as well, hence the check of the whole
    // line before any answer is given.
    ScriptedServer server;
    server.Accept().Send("before\xFF\xFD\x18 after\r\n\xFF\xFD\x5B").Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return Reported() == "DO TERMINAL_TYPE"; }));
    EXPECT_EQ(ServerText(), "before after\n");
    // The reports are answered in the order the requests came: option 24 (0x18), then option 91
    // (0x5B).
    ASSERT_TRUE(AnswerReport("DO TERMINAL_TYPE"));
    ASSERT_TRUE(AnswerReport("DO MXP"));
    EXPECT_EQ(Joined(*m_frame->GetMudOutput()), "before after\r\n");
}

TEST_F(Connection, LostConnectionResetsToolsAndStatus)
{
    ScriptedServer server;
    // The server closes straight after sending, so the text and the loss may reach the client
    // close together; the text must still be shown.
    server.Accept().Send("bye\r\n").Close().Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return Status() == "Disconnected!"; }, 10000));
    EXPECT_TRUE(Output()->GetValue().Contains("bye"));
    EXPECT_TRUE(ConnectTool());
    EXPECT_FALSE(DisconnectTool());
    EXPECT_FALSE(m_frame->IsConnected());
}

TEST_F(Connection, NotesSayWhereTheClientConnectsAndWhyTheConnectionEnded)
{
    ScriptedServer server;
    server.Accept().Send("bye\r\n").Close().Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return Status() == "Disconnected!"; }, 10000));
    const wxString port = wxString::Format("%d", server.Port());
    // The whole output is compared, so any note added or reworded on this path has to be changed
    // here too.
    EXPECT_EQ(Output()->GetValue(), "Connecting to 127.0.0.1:" + port + " ...\nConnected to 127.0.0.1:" + port +
                                        ".\nbye\nConnection closed by the server.\n");

    // Emptied so that the refused attempt can be compared whole as well, with its first note at
    // position 0.
    Output()->Clear();
    const int refused = RefusedPort();
    ConnectTo(refused);
    ASSERT_TRUE(WaitUntil([&] { return Output()->GetValue().Contains("Could not"); }, 10000));
    EXPECT_EQ(Output()->GetValue(), wxString::Format("Connecting to 127.0.0.1:%d ...\n"
                                                     "Could not connect to 127.0.0.1:%d: Connection refused.\n",
                                                     refused, refused));
    EXPECT_EQ(TextColourAt(0), wxColour(255, 160, 64));
}

TEST_F(Connection, ClosedPortNeverShowsConnected)
{
    ConnectTo(RefusedPort());
    // Remembers a "Connected!" seen at any poll. The status at the end could not tell, since by
    // then it reads "Disconnected!" either way.
    bool sawConnected = false;
    ASSERT_TRUE(WaitUntil([&] {
        sawConnected = sawConnected || Status() == "Connected!";
        return Status() == "Disconnected!";
    }, 10000));
    EXPECT_FALSE(sawConnected);
    EXPECT_TRUE(ConnectTool());
    EXPECT_FALSE(DisconnectTool());
}

TEST_F(Connection, CommandsAreEchoedInTheirColourAndSentAsLatin1WhileTheServerSendsNoUtf8)
{
    ScriptedServer server;
    // In Latin-1 é is the single byte E9. ÿ is FF, which telnet reads as IAC, so it must be sent
    // doubled.
    server.Accept().Send("hi\r\n").ReceiveLine("look").ReceiveLine("say caf\xE9 \xFF\xFF").Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(OutputContains("hi"));
    Type("look");
    EXPECT_EQ(Input()->GetValue(), "");
    Type(wxString::FromUTF8("say caf\xC3\xA9 \xC3\xBF"));
    // One character above U+00FF is enough to send the whole command as UTF-8; the commands before
    // it stay Latin-1.
    Type(wxString::FromUTF8("\xE2\x82\xAC \xE6\x97\xA5"));   // does not fit Latin-1: UTF-8
    Type("");   // "Carriage return repeats last command" is on while its setting is absent
    const std::string euro = "\xE2\x82\xAC \xE6\x97\xA5\n";
    // The bytes come to 5 for "look", 12 for the second line and 8 for each of the two UTF-8
    // lines, 33 in all. The last line is there twice because the empty command repeats it.
    const std::string expected = "look\nsay caf\xE9 \xFF\xFF\n" + euro + euro;
    // Waits for at least this many bytes, so that surplus ones end the wait and then fail the
    // comparison.
    ASSERT_TRUE(WaitUntil([&] { return server.Received().size() >= expected.size(); }, 5000));
    EXPECT_EQ(server.Received(), expected);
    const wxString shown = Output()->GetValue();
    // The echo shows the characters as typed: one ÿ, not the doubled byte that was sent.
    EXPECT_TRUE(shown.Contains(wxString::FromUTF8("hi\nlook\nsay caf\xC3\xA9 \xC3\xBF\n"))) << shown;
    EXPECT_EQ(TextColourAt(shown.Find("look")), wxColour(150, 190, 255));
    EXPECT_EQ(TextColourAt(shown.Find("hi")), wxColour(255, 255, 255));
}

TEST_F(Connection, CommandsGoAsUtf8OnceTheServerSentUtf8)
{
    ScriptedServer server;
    server.Accept().Send("caf\xC3\xA9\r\n").ReceiveLine("say na\xC3\xAFve").Start();
    ConnectTo(server.Port());
    // The command must not be typed before this text is shown: until the client has seen UTF-8
    // from the server, ï would go out as the single byte EF.
    ASSERT_TRUE(OutputContains(wxString::FromUTF8("caf\xC3\xA9\n")));
    Type(wxString::FromUTF8("say na\xC3\xAFve"));
    ASSERT_TRUE(server.WaitDone(Ms(5000)));
    EXPECT_EQ(server.Error(), "");
}

TEST_F(Connection, WithoutAConnectionCommandsAreKeptAndANoteSaysSo)
{
    // The command stays in the input field, so the player can send it after connecting without
    // typing it again.
    Type("north");
    EXPECT_EQ(Output()->GetValue(), "not connected: command not sent\n");
    EXPECT_EQ(Input()->GetValue(), "north");
    EXPECT_EQ(TextColourAt(0), wxColour(255, 160, 64));
}

TEST_F(Connection, DisconnectClosesTheConnection)
{
    ScriptedServer server;
    // The script ends when the client closes its side, so WaitDone() below proves that the socket
    // was closed and not just the status changed.
    server.Accept().Send("hello\r\n").ReceiveClose().Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(OutputContains("hello"));
    Command(ID_MENU_DISCONNECT);
    // Compared without waiting: the status must have changed by the time the command returns.
    EXPECT_EQ(Status(), "Disconnected!");
    EXPECT_TRUE(ConnectTool());
    EXPECT_FALSE(DisconnectTool());
    EXPECT_TRUE(server.WaitDone(Ms(5000)));
    EXPECT_EQ(server.Error(), "");
    Command(ID_MENU_DISCONNECT);   // with no connection: nothing happens
    EXPECT_EQ(Status(), "Disconnected!");
}

TEST_F(Connection, ANewConnectionClosesTheOldOneFirst)
{
    ScriptedServer first, second;
    // The first server finishes its script when it sees the client close, which shows that the old
    // connection was really dropped.
    first.Accept().Send("first\r\n").ReceiveClose().Start();
    second.Accept().Send("second\r\n").Start();
    ConnectTo(first.Port());
    ASSERT_TRUE(OutputContains("first"));
    wxTEST_DIALOG(ConnectTo(second.Port()), testsupport::AnswerQuestion(wxID_YES));   // asked first
    ASSERT_TRUE(OutputContains("second"));
    EXPECT_TRUE(first.WaitDone(Ms(5000)));
    EXPECT_EQ(first.Error(), "");
    // The condition never holds, so this just lets 200 ms pass, time for a late loss of the first
    // socket to be noticed.
    WaitUntil([] { return false; }, 200);
    EXPECT_EQ(Status(), "Connected!");   // the old socket's loss changes nothing
}

TEST_F(Connection, UpAndDownWalkThroughSentCommands)
{
    ScriptedServer server;
    server.Accept().ReceiveLine("two").Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return m_frame->IsConnected(); }, 5000));
    Type("one");
    Type("two");
    // Sends the key event to the input field directly, so the test does not depend on which window
    // has the keyboard focus.
    auto press = [&](int key) {
        wxKeyEvent down(wxEVT_KEY_DOWN);
        down.m_keyCode = key;
        down.SetEventObject(Input());
        Input()->ProcessWindowEvent(down);
    };
    press(WXK_UP);
    EXPECT_EQ(Input()->GetValue(), "two");
    press(WXK_UP);
    EXPECT_EQ(Input()->GetValue(), "one");
    // From "one" the first Down goes to "two" and the second goes past the newest command, back to
    // an empty line.
    press(WXK_DOWN);
    press(WXK_DOWN);
    EXPECT_EQ(Input()->GetValue(), "");
}

TEST_F(Connection, ClientNotesStandOnALineOfTheirOwnInTheirColour)
{
    ScriptedServer server;
    // The prompt ends without a newline and with green still in force, so the note has to break
    // the line and must not end the colour for the text after it.
    server.Accept().Send("\x1B[32mgreen prompt> ").ReceiveLine("go").Send("still green\r\n").Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(OutputContains("prompt> "));
    m_frame->WriteNote("a note");
    Type("go");
    ASSERT_TRUE(OutputContains("still green"));
    const wxString shown = Output()->GetValue();
    EXPECT_TRUE(ServerText().StartsWith("green prompt> \na note\n")) << shown;
    EXPECT_EQ(TextColourAt(shown.Find("a note")), wxColour(255, 160, 64));
    // The server sent no new colour, so the green set before the note and the echo must still hold
    // here.
    EXPECT_EQ(TextColourAt(shown.Find("still green")), wxColour(0, 187, 0));
    // The note, the echoed command and the line break put in before the note belong to the
    // display; the history holds just what the server sent.
    EXPECT_EQ(Joined(*m_frame->GetMudOutput()), "\x1B[32mgreen prompt> still green\r\n");
}
