// The bar that tells the player about a telnet request: remembered "Do not show this again", and never
// taking the keys the player typed for the game.
#include "output/OutputView.h"
#include "ui/GamePanel.h"
#include "ui/Ids.h"
#include "tests/support/KeyboardFocus.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/ScriptedServer.h"
#include "tests/test_dialog_fixture.h"

#include <wx/textctrl.h>
#include <wx/uiaction.h>

using testsupport::ScriptedServer;
using testsupport::WaitUntil;

class TelnetReports : public MainWindowFixture
{
protected:
    OutputView* Output() { return Find<OutputView>(ID_OUTPUT); }
    wxTextCtrl* Input() { return Find<wxTextCtrl>(ID_INPUT); }
    bool OutputContains(const wxString& text)
    {
        return WaitUntil([&] { return Output()->GetValue().Contains(text); }, 10000);
    }
};

TEST_F(TelnetReports, DoNotShowAgainSilencesThatKindForGood)
{
    ScriptedServer first;
    first.Accept().Send("one\xFF\xFD\x18\xFF\xFD\x5B\r\n").Start();
    ConnectTo(first.Port());
    ASSERT_TRUE(OutputContains("one"));
    // One report at a time, each once, in the order the game asked.
    ASSERT_TRUE(AnswerReport("DO TERMINAL_TYPE", true));
    ASSERT_TRUE(AnswerReport("DO MXP"));
    EXPECT_EQ(Reported(), "");
    EXPECT_TRUE(ReadFileBytes(m_frame->GetSettingsStore()->Path()).Contains("DO_TERMINAL_TYPE=1"));

    // The next connection, and the next start, tell only of what was not silenced.
    m_frame->Destroy();
    testsupport::Pump(50);
    m_frame = new Ombrel(nullptr, 10000, "Ombrel", wxDefaultPosition, wxSize(800, 600), wxDEFAULT_FRAME_STYLE);
    m_frame->Show();
    ScriptedServer second;
    second.Accept().Send("two\xFF\xFD\x18\xFF\xFD\x5B\r\n").Start();
    ConnectTo(second.Port());
    ASSERT_TRUE(OutputContains("two"));
    ASSERT_TRUE(AnswerReport("DO MXP"));
    testsupport::Pump(300);
    EXPECT_EQ(Reported(), "");
}

// TinyMUX asks for the terminal type just as the player types the login. The report comes in the middle of the
// typing and takes none of it: no letter lost, no Space or Enter pressing its buttons, the password masked as
// the whole login line is.
TEST_F(TelnetReports, AReportInTheMiddleOfTypingTakesNoKey)
{
    ScriptedServer server;
    server.Accept().Send("Welcome\r\n").ReceiveLine("connect wizard potrzebie").ReceiveLine("look").Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(OutputContains("Welcome"));
    ASSERT_TRUE(testsupport::GiveFocus(Input()));

    wxUIActionSimulator keys;
    keys.Text("connect ");
    ASSERT_TRUE(WaitUntil([&] { return Input()->GetValue() == "connect "; }, 5000));
    static_cast<GameView&>(*m_frame->CurrentGame()).GameReport("DO TERMINAL_TYPE");
    ASSERT_TRUE(WaitUntil([&] { return Reported() == "DO TERMINAL_TYPE"; }, 5000));
    testsupport::Pump(1000);   // the player pauses between name and password, as long as a box's guard and more
    keys.Text("wizard potrzebie");
    keys.Char(WXK_RETURN);
    keys.Text("look");
    keys.Char(WXK_RETURN);
    EXPECT_TRUE(WaitUntil([&] { return server.Done(); }, 10000)) << server.Received();
    EXPECT_EQ(server.Error(), "");
    EXPECT_EQ(server.Received(), "connect wizard potrzebie\nlook\n");
    EXPECT_EQ(Reported(), "DO TERMINAL_TYPE");
    EXPECT_EQ(wxWindow::FindFocus(), Input());
    EXPECT_FALSE(Output()->GetValue().Contains("potrzebie")) << Output()->GetValue();

    // Answered, it gives the keyboard back to the command field.
    ASSERT_TRUE(AnswerReport("DO TERMINAL_TYPE"));
    EXPECT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == Input(); }, 5000));
}
