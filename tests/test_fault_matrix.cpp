// A game server is outside input: whatever it sends and however it drops, the client keeps working,
// shows every byte of text, and its state (tools, status, socket) is right afterwards.
#include "output/OutputView.h"
#include "tests/support/KeyboardFocus.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/QuickConnectAnswer.h"
#include "tests/support/ScriptedServer.h"
#include "ui/FilterWindowIds.h"
#include "ui/Ids.h"
#include "ui/filterwindow.h"

#include <wx/sckaddr.h>
#include <wx/statusbr.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <chrono>
#include <cstdio>

#include <string>

using testsupport::ScriptedServer;
using testsupport::FillQuickConnect;
using testsupport::WaitUntil;
using Ms = std::chrono::milliseconds;

class Faults : public MainWindowFixture
{
protected:
    OutputView* Output() { return Find<OutputView>(ID_OUTPUT); }
    wxString Status() { return m_frame->GetStatusBar()->GetStatusText(0); }
    bool WaitDisconnected(int ms = 10000)
    {
        return WaitUntil([&] { return Status() == "Disconnected!"; }, ms);
    }
    void ExpectStartTools()
    {
        EXPECT_TRUE(m_frame->GetToolBar()->GetToolEnabled(ID_TOOL_CONNECT));
        EXPECT_FALSE(m_frame->GetToolBar()->GetToolEnabled(ID_TOOL_DISCONNECT));
        EXPECT_FALSE(m_frame->IsConnected());
    }
    wxString History()
    {
        wxString all;
        const ReceivedHistory& history = *m_frame->GetMudOutput();
        for (size_t i = 0; i < history.size(); ++i) all += history[i];
        return all;
    }
    // The client still works: a typed command is echoed, or without a connection answered by a note.
    void ExpectStillWorking()
    {
        Type("still here");
        const bool connected = m_frame->IsConnected();
        EXPECT_TRUE(Output()->GetValue().EndsWith(connected ? "still here\n" : "not connected: command not sent\n"));
    }
};

TEST_F(Faults, ServerClosesInsideAnEscapeSequence)
{
    ScriptedServer server;
    server.Accept().Send("text before\r\nand \x1B[1;3").Close().Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(WaitDisconnected());
    EXPECT_EQ(ServerText(), "text before\nand \n");
    EXPECT_TRUE(Output()->GetValue().EndsWith("and \nConnection closed by the server.\n"));
    EXPECT_EQ(History(), "text before\r\nand ");
    ExpectStartTools();
    ExpectStillWorking();
}

TEST_F(Faults, ServerClosesInsideATelnetCommand)
{
    for (const char* tail : {"\xFF", "\xFF\xFD", "\xFF\xFA\x18\x01"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(tail)));
        ScriptedServer server;
        server.Accept().Send(std::string("last words") + tail).Close().Start();
        ConnectTo(server.Port());
        ASSERT_TRUE(WaitDisconnected());
        EXPECT_TRUE(ServerText().EndsWith("last words\n"));
        EXPECT_TRUE(History().EndsWith("last words"));
        ExpectStartTools();
        Output()->Clear();
        m_frame->GetStatusBar()->SetStatusText("", 0);
    }
    ExpectStillWorking();
}

TEST_F(Faults, ServerResetsTheConnection)
{
    ScriptedServer server;
    // A reset throws away what the client has not read yet: the server resets once the text was read.
    server.Accept().Send("before the reset\r\n").ReceiveLine("read").Reset().Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return Output()->GetValue().Contains("before the reset"); }));
    Type("read");
    ASSERT_TRUE(WaitDisconnected());
    EXPECT_TRUE(Output()->GetValue().Contains("before the reset"));
    ExpectStartTools();
    ExpectStillWorking();
}

TEST_F(Faults, OneBytePerReadGivesTheSameText)
{
    const std::string stream = "\xFF\xFB\x01\x1B[32mgreen\x1B[0m \xFF\xFF\xE9\xFF\xF9\r\nnext line\r\n";
    ScriptedServer server;
    server.Accept().SendByteByByte(stream).Close().Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(WaitDisconnected(20000));
    EXPECT_EQ(ServerText(), wxString::FromUTF8("green \xC3\xBF\xC3\xA9\nnext line\n"));
    wxTextAttr attr;
    ASSERT_TRUE(Output()->GetStyle(Output()->GetValue().Find("green"), attr));
    EXPECT_EQ(attr.GetTextColour(), wxColour(0, 187, 0));
    EXPECT_EQ(History(), wxString::FromUTF8("\x1B[32mgreen\x1B[0m \xC3\xBF\xC3\xA9\r\nnext line\r\n"));
}

TEST_F(Faults, SilenceThenText)
{
    ScriptedServer server;
    server.Accept().Send("hello\r\n").Sleep(Ms(3000)).Send("after the silence\r\n").Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return Output()->GetValue().Contains("hello"); }));
    ExpectStillWorking();   // nothing blocks while the server is silent
    ASSERT_TRUE(WaitUntil([&] { return Output()->GetValue().Contains("after the silence"); }, 10000));
    EXPECT_EQ(Status(), "Connected!");
}

TEST_F(Faults, FiftyMegabytesAsFastAsPossible)
{
    std::string line = "\x1B[1;31mThe orc\x1B[0m hits you! \x1B[38;5;208mYou bleed.\x1B[0m \xFF\xF9";
    line += std::string(60 - 40, '.') + "\r\n";
    std::string flood;
    const size_t total = 50u * 1000 * 1000;
    flood.reserve(total + line.size());
    size_t lines = 0;
    while (flood.size() < total) {
        flood += line;
        ++lines;
    }
    ScriptedServer server(Ms(300000));
    server.Accept().Stream(flood, 4096, Ms(60000)).Close().Start();
    m_frame->SetMaxLines(lines + 10);   // all of it kept, to be compared
    m_frame->SetMaxBytes(size_t(1) << 30);
    ConnectTo(server.Port());
    ASSERT_TRUE(WaitDisconnected(240000));
    EXPECT_EQ(server.Error(), "");
    const ReceivedHistory& history = *m_frame->GetMudOutput();
    size_t characters = 0;
    for (size_t i = 0; i < history.size(); ++i) characters += history.Length(i);
    EXPECT_EQ(characters, flood.size() - 2 * lines);   // every byte but the GA commands
    // Two notes before the text (connecting, connected), one after it (closed).
    EXPECT_EQ(Output()->GetNumberOfLines(), static_cast<int>(lines) + 4);
    EXPECT_EQ(Output()->GetLineText(lines + 1), wxString("The orc hits you! You bleed. ...................."));
    ExpectStartTools();
    ExpectStillWorking();
}

TEST_F(Faults, BadPortsMakeNoAttempt)
{
    for (const char* port : {"0", "70000", "-1", "http-but-not-a-service"}) {
        SCOPED_TRACE(port);
        wxTEST_DIALOG(Command(ID_MENU_QUICK_CONNECT), FillQuickConnect("127.0.0.1", port));
        testsupport::Pump(50);
        EXPECT_EQ(Status(), "");
        ExpectStartTools();
    }
}

TEST_F(Faults, NewConnectionWhileConnecting)
{
    testsupport::UnansweredPort stalled;
    ConnectTo(stalled.Port());
    testsupport::Pump(200);
    EXPECT_EQ(Status(), "");   // still connecting
    ScriptedServer server;
    server.Accept().Send("the second one\r\n").Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return Output()->GetValue().Contains("the second one"); }));
    testsupport::Pump(300);
    EXPECT_EQ(Status(), "Connected!");
}

TEST_F(Faults, MainWindowClosedWhileConnected)
{
    ScriptedServer server;
    server.Accept().Send("hello\r\n").Sleep(Ms(500)).Send("more\r\n").ReceiveClose().Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return Output()->GetValue().Contains("hello"); }));
    m_frame->Close(true);
    ASSERT_TRUE(WaitUntil([&] { return !m_frame; }));
    EXPECT_TRUE(server.WaitDone(Ms(5000)));   // the client closed its side
    EXPECT_EQ(server.Error(), "");
    testsupport::Pump(700);                    // nothing arrives at the destroyed window
}

TEST_F(Faults, MainWindowClosedWhileConnecting)
{
    testsupport::UnansweredPort stalled;
    ConnectTo(stalled.Port());
    testsupport::Pump(100);
    m_frame->Close(true);
    ASSERT_TRUE(WaitUntil([&] { return !m_frame; }));
    testsupport::Pump(300);
}

// A flood far past the line cap leaves the pane and the history holding the newest lines only, and a
// filter window shows what the history kept.
TEST_F(Faults, FloodPastTheLineCapKeepsTheNewestLines)
{
    m_frame->SetMaxLines(1000);
    EXPECT_EQ(m_frame->GetMaxLines(), 1000u);
    std::string flood;
    const int lines = 30000;
    for (int i = 0; i < lines; ++i) flood += "\x1B[3" + std::to_string(i % 8) + "mflood line " + std::to_string(i) + "\r\n";
    ScriptedServer server(Ms(120000));
    server.Accept().Stream(flood).Close().Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(WaitDisconnected(60000));
    const ReceivedHistory& history = *m_frame->GetMudOutput();
    EXPECT_LE(Output()->GetNumberOfLines(), 1000);
    EXPECT_LE(history.LineCount(), 1000u);
    EXPECT_GE(history.LineCount(), 900u);   // whole reads go, never much more than one
    EXPECT_TRUE(History().EndsWith(wxString::Format("flood line %d\r\n", lines - 1)));
    // The last text line stands before the note that the server closed the connection.
    EXPECT_EQ(Output()->GetLineText(Output()->GetNumberOfLines() - 3), wxString::Format("flood line %d", lines - 1));
    EXPECT_EQ(Output()->GetLineText(Output()->GetNumberOfLines() - 2), "Connection closed by the server.");

    Command(ID_MENU_NEW_FILTER_WINDOW);
    FilterWindow* window = nullptr;
    for (wxWindow* child : m_frame->GetChildren())
        if (auto* w = dynamic_cast<FilterWindow*>(child)) window = w;
    ASSERT_TRUE(window);
    auto* field = testsupport::FindById<wxTextCtrl>(window, ID_FILTER_TEXT);
    field->ChangeValue("flood");
    wxCommandEvent enter(wxEVT_TEXT_ENTER, ID_FILTER_TEXT);
    field->ProcessWindowEvent(enter);
    ASSERT_TRUE(WaitUntil([&] { return !window->Replaying(); }));
    OutputView* pane = window->GetOutputWindow();
    // The first read kept may start with the end of a line that went: one line fewer then.
    EXPECT_GE(pane->GetNumberOfLines(), static_cast<int>(history.LineCount()));
    EXPECT_LE(pane->GetNumberOfLines(), static_cast<int>(history.LineCount()) + 1);
    EXPECT_EQ(pane->GetLineText(pane->GetNumberOfLines() - 2), wxString::Format("flood line %d", lines - 1));
    ExpectStillWorking();
}

// Enter in a filter window over a long history: while it replays, a command typed on the keyboard goes
// out and the game's answer is shown; neither waits for the replay. The times are printed beside those of
// the same command typed with no replay running, not asserted.
TEST_F(Faults, CommandTypedDuringALongFilterReplayIsAnswered)
{
    m_frame->SetMaxLines(1000000);   // a player who keeps a long scroll-back
    ReceivedHistory& history = *m_frame->GetMudOutput();
    wxString read;
    for (int line = 0; history.AddedCharacters() < 60 * 1000 * 1000; ++line) {
        read += wxString::Format("\x1B[1;3%dmline %d\x1B[0m of a long evening's history, the orc hits you, "
                                 "you hit the orc, the troll watches\r\n", line % 8, line);
        if (read.length() > 500) {
            history.Add(read);
            read.clear();
        }
    }
    ScriptedServer server;
    server.Accept().ReceiveLine("ping").Send("pong\r\n").ReceiveLine("ping").Send("pong again\r\n").Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return m_frame->IsConnected(); }));

    Command(ID_MENU_NEW_FILTER_WINDOW);
    FilterWindow* window = nullptr;
    for (wxWindow* child : m_frame->GetChildren())
        if (auto* w = dynamic_cast<FilterWindow*>(child)) window = w;
    ASSERT_TRUE(window);
    auto* input = Find<wxTextCtrl>(ID_INPUT);
    // Types the command and waits for the answer; the milliseconds until it is on its way and until
    // the answer shows.
    auto typeAndWait = [&](const char* answer, double& sentMs, double& answeredMs) {
        m_frame->Raise();
        EXPECT_TRUE(testsupport::GiveFocus(input));
        const size_t before = server.Received().size();
        const auto typed = std::chrono::steady_clock::now();
        auto since = [&] { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - typed).count(); };
        wxUIActionSimulator keyboard;
        keyboard.Text("ping");
        keyboard.Char(WXK_RETURN);
        // Generous: a test program under the sanitizers on a busy machine may be starved for a minute.
        EXPECT_TRUE(WaitUntil([&] { return server.Received().size() == before + 5; }, 300000));
        sentMs = since();
        const bool shown = WaitUntil([&] { return Output()->GetValue().Contains(answer); }, 300000);
        answeredMs = since();
        return shown;
    };
    double idleSent = 0, idleAnswered = 0, sent = 0, answered = 0;
    ASSERT_TRUE(typeAndWait("pong", idleSent, idleAnswered));

    auto* field = testsupport::FindById<wxTextCtrl>(window, ID_FILTER_TEXT);
    field->ChangeValue("");   // every line: the longest replay
    wxCommandEvent enter(wxEVT_TEXT_ENTER, ID_FILTER_TEXT);
    field->ProcessWindowEvent(enter);
    ASSERT_TRUE(window->Replaying());
    const bool shown = typeAndWait("pong again", sent, answered);
    const bool stillReplaying = window->Replaying();
    std::printf("[ figure   ] a command typed (4 keys and Enter, through X) with no replay: on its way after %.0f ms, "
                "answered after %.0f ms; during a replay of %.0f MB: %.0f ms, %.0f ms\n",
                idleSent, idleAnswered, history.AddedCharacters() / 1e6, sent, answered);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(stillReplaying) << "the answer waited for the replay to end";
    EXPECT_EQ(server.Received(), "ping\nping\n");
    ASSERT_TRUE(WaitUntil([&] { return !window->Replaying(); }, 300000));
}
