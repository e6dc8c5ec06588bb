// Scripts as a player uses them in the main window: written in the script editor, they answer the game,
// expand typed commands, colour and hide lines in the output pane only, and tell their errors once in
// the pane; the scripts file beside the settings keeps them, and a damaged one is named at the start.
#include "dialogs/LuaEditor.h"
#include "dialogs/ScriptEditorIds.h"
#include "dialogs/editfilterdlg.h"
#include "output/OutputView.h"
#include "scripting/ScriptStore.h"
#include "session/ReceivedHistory.h"
#include "settings/SettingsLocation.h"
#include "tests/support/KeyboardFocus.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/ScriptedServer.h"
#include "tests/test_dialog_fixture.h"
#include "ui/Ids.h"
#include "ui/Ombrel.h"
#include "ui/filterwindow.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/ffile.h>
#include <wx/socket.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

namespace {

using testsupport::FindById;
using testsupport::ScriptedServer;
using testsupport::WaitUntil;
using Ms = std::chrono::milliseconds;

#define E "\x1b"

const char* const kPlayerScript =
    "trigger('^You are hungry%.$', function() send('eat bread') echo('Eating.') end)\n"
    "trigger('^(%a+) tells you \\'(.*)\\'$', function(who, what) filter('Tells', who .. ': ' .. what) end)\n"
    "alias('^k (%w+)$', function(target) send('kill ' .. target) end)\n"
    "highlight('dragon', 'bright red')\n"
    "gag('^%[OOC%]')\n";

class ScriptsInWindow : public MainWindowFixture
{
protected:
    OutputView* Output() { return Find<OutputView>(ID_OUTPUT); }
    wxTextCtrl* Input() { return Find<wxTextCtrl>(ID_INPUT); }

    // Writes a script in the editor, as the player would, and presses OK.
    void WriteScript(const wxString& name, const wxString& body, const wxString& group)
    {
        wxTEST_DIALOG(Command(ID_MENU_SCRIPTS), ExpectDialog<editFilterDlg>([&](editFilterDlg* dialog) {
                          FindById<wxTextCtrl>(dialog, ID_SCRIPT_NAME)->SetValue(name);
                          FindById<LuaEditor>(dialog, ID_SCRIPT_BODY)->SetValue(body);
                          FindById<wxComboBox>(dialog, ID_SCRIPT_GROUP)->SetValue(group);
                          dialog->TransferDataFromWindow();   // what OK does before it closes the dialog
                      }));
    }
    wxColour TextColourAt(long position)
    {
        wxTextAttr attr;
        EXPECT_TRUE(Output()->GetStyle(position, attr));
        return attr.GetTextColour();
    }
};

TEST_F(ScriptsInWindow, ATriggerAnswersTheGameAnAliasExpandsAGagHidesAndAHighlightColours)
{
    WriteScript("Play", kPlayerScript, "Basics");
    ScriptedServer server;
    server.Accept()
        .SendInWrites({"Welcome.\r\nYou are hun", "gry.\r\n[OOC] Bob: spam\r\n",
                       "A " E "[32mdra" E "[0mgon arrives.\r\nAnna tells you 'hi'\r\n"})
        .ReceiveLine("eat bread")
        .ReceiveLine("kill orc")
        .Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return Output()->GetValue().Contains("arrives."); }, 10000)) << Output()->GetValue();
    Type("k orc");
    ASSERT_TRUE(WaitUntil([&] { return server.Done(); }, 10000));
    EXPECT_EQ(server.Error(), "");

    const wxString shown = Output()->GetValue();
    EXPECT_FALSE(shown.Contains("[OOC]")) << shown;
    EXPECT_TRUE(shown.Contains("You are hungry.\nEating.\nA dragon arrives.\n")) << shown;
    EXPECT_EQ(TextColourAt(shown.Find("dragon")), wxColour(255, 85, 85));
    EXPECT_EQ(TextColourAt(shown.Find("dragon") + 5), wxColour(255, 85, 85));
    EXPECT_EQ(TextColourAt(shown.Find("arrives")), wxColour(255, 255, 255));
    // The gagged line is still in the history, as received.
    wxString history;
    for (size_t i = 0; i < m_frame->GetMudOutput()->size(); ++i) history += (*m_frame->GetMudOutput())[i];
    EXPECT_TRUE(history.Contains("[OOC] Bob: spam\r\n"));
    // filter() wrote into a filter window of that name.
    FilterWindow* tells = nullptr;
    for (wxWindow* child : m_frame->GetChildren())
        if (auto* w = dynamic_cast<FilterWindow*>(child); w && w->GetTitle() == "Tells") tells = w;
    ASSERT_TRUE(tells);
    EXPECT_EQ(tells->GetOutputWindow()->GetValue(), "Anna: hi\n");

    // The scripts file beside the settings keeps the script for the next start.
    ScriptStore stored(ScriptStore::PathBeside(SettingsFilePath()));
    ASSERT_EQ(stored.Scripts().scripts.size(), 1u);
    EXPECT_EQ(stored.Scripts().scripts[0].name, "Play");
    EXPECT_EQ(stored.Scripts().scripts[0].group, "Basics");
}

// A timer runs on the window's event loop, its commands go to the game, and its handle stops it.
TEST_F(ScriptsInWindow, ATimerSendsToTheGameFromTheEventLoopUntilCancelled)
{
    WriteScript("Ticks",
                "trigger('^Welcome', function()\n"
                "  local n, ticks = 0\n"
                "  ticks = every(0.05, function()\n"
                "    n = n + 1 send('tick ' .. n)\n"
                "    if n == 3 then ticks:cancel() echo('Done ticking.') end\n"
                "  end)\n"
                "end)",
                "");
    ScriptedServer server;
    server.Accept().Send("Welcome.\r\n").ReceiveLine("tick 1").ReceiveLine("tick 2").ReceiveLine("tick 3").Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return Output()->GetValue().Contains("Done ticking."); }, 10000)) << Output()->GetValue();
    ASSERT_TRUE(server.WaitDone(Ms(10000)));
    EXPECT_EQ(server.Error(), "");
    EXPECT_FALSE(Output()->GetValue().Contains("Script error")) << Output()->GetValue();
}

// Keys a script binds, pressed in the command field: F5 sends its command as if typed, Ctrl+K runs its function.
TEST_F(ScriptsInWindow, KeysAScriptBindsSendTheirCommandOrRunTheirFunction)
{
    WriteScript("Keys", "key('F5', 'kill orc')\nkey('Ctrl+K', function() send('kick') echo('Kicked.') end)", "");
    ScriptedServer server;
    server.Accept().ReceiveLine("kill orc").ReceiveLine("kick").Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return m_frame->IsConnected(); }, 10000));
    ASSERT_TRUE(testsupport::GiveFocus(Input()));
    wxUIActionSimulator keys;
    keys.Char(WXK_F5);
    keys.Char('k', wxMOD_CONTROL);
    ASSERT_TRUE(WaitUntil([&] { return server.Done(); }, 10000)) << Output()->GetValue();
    EXPECT_EQ(server.Error(), "");
    ASSERT_TRUE(WaitUntil([&] { return Output()->GetValue().Contains("Kicked."); }, 10000)) << Output()->GetValue();
    EXPECT_TRUE(Output()->GetValue().Contains("kill orc\n")) << Output()->GetValue();   // echoed as typed
    EXPECT_EQ(Input()->GetValue(), "");
}

// A flood is read in large turns of many 512-byte reads: with scripts on, every line still reaches the
// pane in order, coloured where a read cut it, each trigger's note right after its line and the note
// of the closed connection after the last line.
TEST_F(ScriptsInWindow, AFloodKeepsEveryLineInOrderWithItsHighlightsAndNotes)
{
    WriteScript("Flood", "highlight('dragon', 'bright red')\ntrigger('^You are hungry', function() echo('Eating.') end)\n",
                "");
    std::string sent;
    wxString expected;
    for (int i = 0; i < 3000; ++i) {
        const std::string line = i % 97 == 0 ? "You are hungry " + std::to_string(i) : "line " + std::to_string(i) + ": a dragon is here";
        sent += line + "\r\n";
        expected += line + "\n";
        if (i % 97 == 0) expected += "Eating.\n";
    }
    ScriptedServer server;
    server.Accept().Stream(sent).Close().Start();
    ConnectTo(server.Port());
    // Not connected yet is not connected any more: the end is the note that the server closed.
    ASSERT_TRUE(WaitUntil([&] { return server.Done() && Output()->GetValue().Contains("Connection closed by the server."); },
                          20000));
    EXPECT_EQ(server.Error(), "");
    const wxString shown = Output()->GetValue();
    const int start = shown.Find("line 1:");
    ASSERT_NE(start, wxNOT_FOUND) << shown.Left(300);
    const int end = shown.Find("line 2999: a dragon is here\n");
    ASSERT_NE(end, wxNOT_FOUND);
    EXPECT_TRUE(shown.Mid(start).StartsWith(expected.Mid(expected.Find("line 1:"))));
    EXPECT_TRUE(shown.Mid(end).StartsWith("line 2999: a dragon is here\nConnection closed by the server.\n")) << shown.Mid(end);
    for (size_t at = shown.find("dragon"); at != wxString::npos; at = shown.find("dragon", at + 1)) {
        ASSERT_EQ(TextColourAt(static_cast<long>(at)), wxColour(255, 85, 85)) << at;
        ASSERT_EQ(TextColourAt(static_cast<long>(at) + 5), wxColour(255, 85, 85)) << at;
    }
}

// With scripts on, a prompt shows at once up to a character whose last bytes have not come yet, and
// a prompt that the game ends with a go-ahead is a line for the triggers, over a real connection.
TEST_F(ScriptsInWindow, APromptShowsAtOnceAndAGoAheadMakesItALineForTheTriggers)
{
    WriteScript("Prompt", "highlight('nom', 'bright red')\n"
                          "trigger('^HP (%d+)> $', function(hp) send('hp ' .. hp) end)\n", "");
    ScriptedServer server;
    server.Accept()
        .Send("Ton nom? Ren\xc3")
        .ReceiveLine("seen")
        .Send("\xa9\r\nHP 100> \xff\xf9")
        .ReceiveLine("hp 100")
        .Send("\r\nYou see a troll.\r\n")
        .Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return ServerText() == "Ton nom? Ren"; }, 10000)) << Output()->GetValue();
    m_frame->SendCommand("seen");
    ASSERT_TRUE(WaitUntil([&] { return Output()->GetValue().Contains("troll"); }, 10000)) << Output()->GetValue();
    EXPECT_EQ(ServerText(), wxString::FromUTF8("Ton nom? Ren\xc3\xa9\nHP 100> \nYou see a troll.\n"));
    ASSERT_TRUE(server.WaitDone(Ms(10000)));
    EXPECT_EQ(server.Error(), "");
}

TEST_F(ScriptsInWindow, ScriptErrorsAreToldOnceInThePaneNotInABox)
{
    WriteScript("Broken", "trigger('hit', function()\n  sned('x')\nend)", "");
    ScriptedServer server;
    server.Accept().Send("a hit\r\nanother hit\r\n").Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return Output()->GetValue().Contains("another hit"); }, 10000));
    const wxString shown = Output()->GetValue();
    const wxString error = "Script error: Broken:2: attempt to call a nil value (global 'sned')\n";
    EXPECT_NE(shown.Find(error), wxNOT_FOUND) << shown;
    EXPECT_EQ(shown.Find(error), static_cast<int>(shown.rfind(error))) << shown;
}

// A script that hangs at load would hang (for its time limit) every start: it is stopped, switched off in
// the scripts file and the player told; what it made before it hung is gone with it.
TEST_F(ScriptsInWindow, AScriptStoppedAtLoadIsSwitchedOffAndThePlayerTold)
{
    WriteScript("Hangs", "trigger('hit', function() send('ouch') end)\nwhile true do end", "");
    const wxString shown = Output()->GetValue();
    EXPECT_TRUE(shown.Contains("Script error: Hangs:2: stopped: it ran longer than 10000000 instructions\n")) << shown;
    EXPECT_TRUE(shown.Contains("The script \"Hangs\" failed when it was loaded and is switched off; switch it on "
                               "again in Options, Scripts once it is mended.\n"))
        << shown;
    ScriptStore stored(ScriptStore::PathBeside(SettingsFilePath()));
    ASSERT_EQ(stored.Scripts().scripts.size(), 1u);
    EXPECT_FALSE(stored.Scripts().scripts[0].enabled);

    ScriptedServer server;
    server.Accept().Send("a hit\r\n").ReceiveLine("look").Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return Output()->GetValue().Contains("a hit"); }, 10000));
    Type("look");
    ASSERT_TRUE(server.WaitDone(Ms(10000)));
    EXPECT_EQ(server.Received().find("ouch"), std::string::npos) << server.Received();
}

TEST_F(ScriptsInWindow, ADamagedScriptsFileIsNamedAtTheStartAndItsScriptsStillRun)
{
    m_frame->Destroy();
    testsupport::Pump(20);
    const wxString path = ScriptStore::PathBeside(SettingsFilePath());
    {
        wxFFile file(path, "wb");
        file.Write(std::string("ombrel-scripts 1\nscript on 1\nname Kept\ngroup \necho('kept ran')\n\x01garbage\n"));
    }
    SeenMessage seen;
    wxTEST_DIALOG(
        {
            m_frame = CreateMainWindow();
            m_frame->Show();
            ASSERT_TRUE(testsupport::WaitUntil([&] { return seen.shown; }));
        },
        ExpectMessage(&seen));
    EXPECT_TRUE(seen.shown);
    EXPECT_NE(seen.message.Find(path), wxNOT_FOUND) << seen.message;
    EXPECT_NE(seen.message.Find("line 6"), wxNOT_FOUND) << seen.message;
    EXPECT_TRUE(Output()->GetValue().Contains("kept ran")) << Output()->GetValue();
}

} // namespace

// Ctrl+S in the editor saves and runs the scripts while it stays open; a script's error, whether it comes
// when the script is loaded or later while it runs (a timer), is marked on its line in the editor.
TEST_F(ScriptsInWindow, CtrlSSavesAndTheEditorMarksTheLineOfEachError)
{
    testsupport::ShowNextForReal shown([&](wxDialog* shownDialog) {
        auto* dialog = static_cast<editFilterDlg*>(shownDialog);
        auto* body = FindById<LuaEditor>(dialog, ID_SCRIPT_BODY);
        FindById<wxTextCtrl>(dialog, ID_SCRIPT_NAME)->SetValue("Clock");
        body->SetValue("local n = 0\nafter(0.01, function()\n  error('the clock broke')\nend)\n");
        ASSERT_TRUE(testsupport::GiveFocus(body));
        wxUIActionSimulator().Char('s', wxMOD_CONTROL);
        EXPECT_TRUE(WaitUntil([&] { return body->MarkedLine() == 3; }, 10000)) << body->MarkedLine();
        EXPECT_EQ(body->AnnotationGetText(2), "the clock broke");
        EXPECT_TRUE(dialog->IsModal());
        EXPECT_TRUE(body->HasFocus());
        ScriptStore saved(ScriptStore::PathBeside(m_frame->GetSettingsStore()->Path()));
        ASSERT_EQ(saved.Scripts().scripts.size(), 1u);
        EXPECT_EQ(saved.Scripts().scripts[0].name, "Clock");

        // A script that does not load: its line is marked, and it is switched off.
        body->SetValue("local n = 0\nn = = 1\n");
        wxUIActionSimulator().Char('s', wxMOD_CONTROL);
        EXPECT_TRUE(WaitUntil([&] { return body->MarkedLine() == 2; }, 10000)) << body->MarkedLine();
        EXPECT_TRUE(body->AnnotationGetText(1).Contains("unexpected symbol")) << body->AnnotationGetText(1);
        EXPECT_FALSE(FindById<wxCheckBox>(dialog, ID_SCRIPT_ON)->GetValue());
        dialog->EndModal(wxID_CANCEL);
    });
    Command(ID_MENU_SCRIPTS);
    EXPECT_TRUE(shown.Shown());
    EXPECT_TRUE(Output()->GetValue().Contains("Script error: Clock:3: the clock broke")) << Output()->GetValue();
}
