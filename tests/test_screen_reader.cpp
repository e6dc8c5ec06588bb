// A game played through a screen reader, end to end: the client on an accessibility bus of its own
// (ctest runs it through tools/with-accessibility-bus.sh), a scripted game on 127.0.0.1, and a reader in
// another process (tests/support/pane_reader.py, pyatspi) that finds the output pane by its role and
// name, reads it line by line, and hears what the game says next.
#include "output/OutputView.h"
#include "tests/support/AccessibilityBus.h"
#include "tests/support/KeyboardFocus.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/ScriptedServer.h"
#include "ui/Ids.h"

#include <wx/filename.h>
#include <wx/socket.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <string>

using testsupport::ScriptedServer;
using testsupport::WaitUntil;

namespace {

class ScreenReader : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        if (!testsupport::OnAccessibilityBus()) GTEST_SKIP() << "run through ctest (on a bus of its own)";
        MainWindowFixture::SetUp();
    }

    OutputView* Output() { return Find<OutputView>(ID_OUTPUT); }

    // Runs the reader on the pane named name; once it listens, whenReady runs (on this program's loop).
    testsupport::BusAnswer Read(const std::string& name, const std::string& wanted, std::function<void()> whenReady)
    {
        const wxString ready = m_settingsDir.File("reader-ready");
        wxTimer poll;
        bool done = false;
        poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (done || !wxFileName::FileExists(ready)) return;
            done = true;
            whenReady();
        });
        poll.Start(20);
        return testsupport::AskAccessibilityBus({"/usr/bin/python3", OMBREL_SOURCE_DIR "/tests/support/pane_reader.py",
                                                 std::to_string(::getpid()), name, ready.ToStdString(), wanted, "30"},
                                                90000);
    }
};

} // namespace

TEST_F(ScreenReader, ReadsTheGameLineByLineAndHearsWhatComesNext)
{
    ScriptedServer server;
    server.Accept()
        .Send("Welcome to the test game.\r\n\x1b[1;31mA red fountain\x1b[0m splashes here.\r\n")
        .ReceiveLine("look")
        .Send("A goblin arrives from the north.\r\n")
        .Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return Output()->GetValue().Contains("splashes here"); }, 10000));

    const testsupport::BusAnswer heard = Read("Game output", "goblin arrives", [&] { Type("look"); });
    EXPECT_EQ(heard.status, 0) << heard.output;
    EXPECT_NE(heard.output.find("line: Welcome to the test game.\n"), std::string::npos) << heard.output;
    EXPECT_NE(heard.output.find("line: A red fountain splashes here.\n"), std::string::npos) << heard.output;
    // Heard as it came (the command echoed before it may come in the same insert).
    const size_t insert = heard.output.find("insert: ");
    ASSERT_NE(insert, std::string::npos) << heard.output;
    EXPECT_NE(heard.output.find("A goblin arrives from the north.", insert), std::string::npos) << heard.output;
    // Read again after it came: the new line is a line of its own.
    EXPECT_NE(heard.output.find("line: A goblin arrives from the north.\n"), std::string::npos) << heard.output;
}

TEST_F(ScreenReader, F6TakesTheKeyboardToThePaneAndTheReaderHearsIt)
{
    Output()->AppendText("The hall is quiet.\n");
    ASSERT_TRUE(testsupport::GiveFocus(Find<wxTextCtrl>(ID_INPUT)));
    const testsupport::BusAnswer heard =
        Read("Game output", "focus: terminal: Game output", [] { wxUIActionSimulator().Char(WXK_F6); });
    EXPECT_EQ(heard.status, 0) << heard.output;
    EXPECT_EQ(wxWindow::FindFocus(), Output());
}
