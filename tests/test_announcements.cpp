// New text spoken while the keyboard stays in the command field, in accessible mode: each burst of the
// game's text, after the scripts have hidden what they hide, is one announcement on the main window's
// accessible object and a notification that shows in the status bar; a flood says its first lines and
// how many more came; nothing is said when the mode is off or while the pane itself has the keyboard.
#include "dialogs/ScriptEditorIds.h"
#include "dialogs/editfilterdlg.h"
#include "output/OutputView.h"
#include "tests/support/FakeSpeech.h"
#include "tests/support/KeyboardFocus.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/ScriptedServer.h"
#include "tests/test_dialog_fixture.h"
#include "ui/GamePanel.h"
#include "ui/Ids.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/combobox.h>
#include <wx/socket.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/testing.h>

#include <string>
#include <vector>

using testsupport::FindById;
using testsupport::ScriptedServer;
using testsupport::WaitUntil;

namespace {

class Announcements : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        SetAccessibleMode(true);
        g_signal_connect(gtk_widget_get_accessible(m_frame->m_widget), "announcement",
                         G_CALLBACK(+[](AtkObject*, gchar* text, gpointer heard) {
                             static_cast<std::vector<std::string>*>(heard)->push_back(text);
                         }),
                         &heard);
    }

    void TearDown() override
    {
        if (m_frame) g_signal_handlers_disconnect_by_data(gtk_widget_get_accessible(m_frame->m_widget), &heard);
        MainWindowFixture::TearDown();
    }

    void SetAccessibleMode(bool on)
    {
        m_frame->GetSettingsStore()->Config().Write("/Accessibility/AccessibleMode", on ? 1L : 0L);
        m_frame->ApplySettings();
    }

    OutputView* Output() { return Find<OutputView>(ID_OUTPUT); }

    // Writes a script in the editor, as the player would, and presses OK.
    void WriteScript(const wxString& body)
    {
        wxTEST_DIALOG(Command(ID_MENU_SCRIPTS), ExpectDialog<editFilterDlg>([&](editFilterDlg* dialog) {
                          FindById<wxTextCtrl>(dialog, ID_SCRIPT_NAME)->SetValue("Quiet");
                          // In accessible mode the script is a plain text field.
                          FindById<wxTextCtrl>(dialog, ID_SCRIPT_BODY)->SetValue(body);
                          FindById<wxComboBox>(dialog, ID_SCRIPT_GROUP)->SetValue("Basics");
                          dialog->TransferDataFromWindow();
                      }));
    }

    // The status bar's notification, as a screen reader finds it.
    wxStaticText* Notice()
    {
        for (wxWindow* child : m_frame->GetStatusBar()->GetChildren()) {
            auto* label = dynamic_cast<wxStaticText*>(child);
            if (label && atk_object_get_role(gtk_widget_get_accessible(label->m_widget)) == ATK_ROLE_NOTIFICATION)
                return label;
        }
        return nullptr;
    }

    bool Heard(const std::string& text)
    {
        for (const std::string& said : heard)
            if (said.find(text) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> heard;
};

} // namespace

TEST_F(Announcements, ABurstIsAnnouncedOnceWithoutTheLinesAScriptHides)
{
    WriteScript("gag('^%[OOC%]')\n");
    ScriptedServer server;
    server.Accept()
        .Send("Welcome.\r\n")
        .ReceiveLine("look")
        .Send("A goblin arrives.\r\n[OOC] Bob: spam\r\n\r\nIt snarls at you.\r\n> ")
        .Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return Heard("Welcome."); }, 10000));
    ASSERT_TRUE(testsupport::GiveFocus(Find<wxTextCtrl>(ID_INPUT)));
    heard.clear();
    Type("look");
    ASSERT_TRUE(WaitUntil([&] { return Heard("snarls"); }, 10000));
    // The lines of the reply together; the hidden line and the blank one are not said.
    EXPECT_TRUE(Heard("A goblin arrives.\nIt snarls at you.")) << heard.back();
    for (const std::string& said : heard) {
        EXPECT_EQ(said.find("OOC"), std::string::npos) << said;
        EXPECT_EQ(said.find("\n\n"), std::string::npos) << said;
    }

    // The same words show in the status bar as a notification, for screen readers that speak those.
    wxStaticText* notice = Notice();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->IsShownOnScreen());
    EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(notice->m_widget)), heard.back().c_str());
    AtkObject* bar = atk_object_get_parent(gtk_widget_get_accessible(notice->m_widget));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(atk_object_get_role(bar), ATK_ROLE_STATUSBAR);
}

// In accessible mode the game hears that the player uses a screen reader (MTTS 64: it may leave out its art),
// and typed commands are not echoed into the pane, where the screen reader would say each one again, unless
// the player asked for the echo.
TEST_F(Announcements, TheGameHearsOfTheScreenReaderAndCommandsAreEchoedOnlyWhenAsked)
{
    const std::string send = "\xff\xfa\x18\x01\xff\xf0";
    m_frame->GetSettingsStore()->Config().Write("/DoNotShowAgain/DO_TERMINAL_TYPE", 1L);   // no report box
    ScriptedServer server;
    server.Accept()
        .Send("\xff\xfd\x18" + send + send + send + "Welcome.\r\n")
        .ReceiveBytes(3 + 12 + 20 + 14)   // WILL TTYPE, then OMBREL, XTERM-256COLOR and MTTS 333, each IS
        .ReceiveLine("look")
        .Send("A dark room.\r\n")
        .ReceiveLine("smile")
        .Send("You smile.\r\n")
        .Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return Output()->GetValue().Contains("Welcome."); }, 10000));
    ASSERT_TRUE(testsupport::GiveFocus(Find<wxTextCtrl>(ID_INPUT)));
    Type("look");
    ASSERT_TRUE(WaitUntil([&] { return Output()->GetValue().Contains("A dark room."); }, 10000));
    EXPECT_EQ(Output()->GetValue().Find("look"), wxNOT_FOUND) << Output()->GetValue();
    EXPECT_NE(server.Received().find("MTTS 333"), std::string::npos);   // 1 | 4 | 8 | 64 | 256

    m_frame->GetSettingsStore()->Config().Write("/Terminal/LocalEcho", 1L);
    m_frame->ApplySettings();
    Type("smile");
    ASSERT_TRUE(WaitUntil([&] { return Output()->GetValue().Contains("You smile."); }, 10000));
    EXPECT_NE(Output()->GetValue().Find("smile\n"), wxNOT_FOUND) << Output()->GetValue();
}

TEST_F(Announcements, AFloodSaysItsFirstLinesAndHowManyMoreCame)
{
    constexpr int kLines = 5000;
    std::string flood;
    for (int i = 0; i < kLines; ++i) flood += "flood line " + std::to_string(i) + "\r\n";
    ScriptedServer server;
    server.Accept().Stream(flood).Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return Output()->GetValue().Contains("flood line 4999\n"); }, 30000));
    const size_t rows = static_cast<size_t>(Output()->GetClientSize().y / Output()->GetCharHeight());
    // Every line was either said or counted among those that came, once.
    int said = 0, counted = 0;
    auto tally = [&] {
        said = counted = 0;
        for (const std::string& announcement : heard) {
            size_t start = 0, lines = 0;
            for (size_t end; (end = announcement.find('\n', start)) != std::string::npos || start < announcement.size();
                 start = end + 1) {
                const std::string line = announcement.substr(start, end == std::string::npos ? end : end - start);
                ++lines;
                unsigned more = 0;
                if (line.rfind("flood line ", 0) == 0) ++said;
                else if (sscanf(line.c_str(), "(%u more lines)", &more) == 1) counted += static_cast<int>(more);
                if (end == std::string::npos) break;
            }
            EXPECT_LE(lines, rows + 1) << announcement;
        }
        return said + counted >= kLines;
    };
    ASSERT_TRUE(WaitUntil(tally, 10000)) << said << " said, " << counted << " counted";
    // The client's notes (connecting, connected) may be among those counted.
    EXPECT_LE(said + counted, kLines + 2);
    EXPECT_LE(heard.size(), 4u);
}

TEST_F(Announcements, NothingIsSaidWhenTheModeIsOffOrThePaneHasTheKeyboard)
{
    GamePanel* game = m_frame->CurrentGame();
    ASSERT_TRUE(testsupport::GiveFocus(game->Input()));
    SetAccessibleMode(false);
    game->WriteNote("First note.");
    SetAccessibleMode(true);

    // The pane tells what settled once it is shown: wait until it told this, with the pane in the keyboard.
    ASSERT_TRUE(testsupport::GiveFocus(Output()));
    bool settled = false;
    auto told = [&](wxCommandEvent& event) {
        settled = settled || event.GetString().Contains("Second note.");
        event.Skip();
    };
    Output()->Bind(EVT_OUTPUT_TEXT_SETTLED, told);
    game->WriteNote("Second note.");
    ASSERT_TRUE(WaitUntil([&] { return settled; }, 10000));
    Output()->Unbind(EVT_OUTPUT_TEXT_SETTLED, told);

    ASSERT_TRUE(testsupport::GiveFocus(game->Input()));
    game->WriteNote("Third note.");
    ASSERT_TRUE(WaitUntil([&] { return Heard("Third note."); }, 10000));
    for (const std::string& said : heard) {
        EXPECT_EQ(said.find("First note."), std::string::npos) << said;
        EXPECT_EQ(said.find("Second note."), std::string::npos) << said;
    }
}

// The own voice speaks each burst through the desktop's speech service instead of the screen reader, with
// accessible mode or without it. While no service answers, the screen reader has the bursts after all,
// and the player is told once.
TEST_F(Announcements, TheOwnVoiceSpeaksBurstsInsteadOfTheScreenReader)
{
    testsupport::FakeSpeech::Record speech;
    m_frame->OwnVoice().SetService(std::make_unique<testsupport::FakeSpeech>(speech));
    SetAccessibleMode(false);
    m_frame->GetSettingsStore()->Config().Write("/Accessibility/OwnVoice", 1L);
    m_frame->ApplySettings();
    GamePanel* game = m_frame->CurrentGame();
    ASSERT_TRUE(testsupport::GiveFocus(game->Input()));
    auto spoken = [&](const std::string& text) {
        for (const std::string& said : speech.said)
            if (said.find(text) != std::string::npos) return true;
        return false;
    };
    game->WriteNote("The bell rings.");
    ASSERT_TRUE(WaitUntil([&] { return spoken("The bell rings."); }, 10000));
    EXPECT_TRUE(heard.empty()) << heard.front();
    wxStaticText* notice = Notice();
    EXPECT_TRUE(!notice || !notice->GetLabel().Contains("bell")) << notice->GetLabel();

    speech.available = false;
    game->WriteNote("A crow caws.");
    ASSERT_TRUE(WaitUntil([&] { return Heard("A crow caws."); }, 10000));
    game->WriteNote("A dog barks.");
    ASSERT_TRUE(WaitUntil([&] { return Heard("A dog barks."); }, 10000));
    const wxString pane = Output()->GetValue();
    size_t told = 0;
    for (size_t at = pane.find("speech-dispatcher"); at != wxString::npos; at = pane.find("speech-dispatcher", at + 1))
        ++told;
    EXPECT_EQ(told, 1u) << pane;

    // Switched off, the bursts are the screen reader's again.
    speech.available = true;
    speech.said.clear();
    SetAccessibleMode(true);
    m_frame->GetSettingsStore()->Config().Write("/Accessibility/OwnVoice", 0L);
    m_frame->ApplySettings();
    game->WriteNote("The wind howls.");
    ASSERT_TRUE(WaitUntil([&] { return Heard("The wind howls."); }, 10000));
    EXPECT_TRUE(speech.said.empty()) << speech.said.front();
}
