// A game in play is never dropped without a word: Exit, and connecting again in the same tab, ask first,
// until the player asks not to be asked again.
#include "output/OutputView.h"
#include "settings/SettingsStore.h"
#include "tests/support/AnswerQuestion.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/ScriptedServer.h"
#include "ui/GamePanel.h"
#include "ui/Ids.h"

#include <wx/modalhook.h>
#include <wx/notebook.h>
#include <wx/richmsgdlg.h>
#include <wx/sckaddr.h>
#include <wx/testing.h>

using testsupport::AnswerQuestion;
using testsupport::ScriptedServer;
using testsupport::WaitUntil;
using Ms = std::chrono::milliseconds;

namespace {

// Counts the dialogs that would have been shown, and shows none.
class NoQuestions : public wxModalDialogHook
{
public:
    NoQuestions() { Register(); }
    ~NoQuestions() override { Unregister(); }
    int count = 0;

protected:
    int Enter(wxDialog*) override
    {
        ++count;
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

wxIPV4address Address(int port)
{
    wxIPV4address address;
    address.Hostname("127.0.0.1");
    address.Service(static_cast<unsigned short>(port));
    return address;
}

class LiveGameQuestions : public MainWindowFixture
{
protected:
    GamePanel* Game() { return m_frame->CurrentGame(); }
    void Play(ScriptedServer& server)
    {
        ASSERT_TRUE(m_frame->ConnectTo(Address(server.Port())));
        ASSERT_TRUE(WaitUntil([&] { return m_frame->IsConnected(); }, 10000));
    }
    // A main window as the next start opens it, with the settings the last one saved.
    void StartAgain()
    {
        m_frame = new Ombrel(nullptr, 10000, "Ombrel", wxDefaultPosition, wxSize(800, 600), wxDEFAULT_FRAME_STYLE);
        m_frame->Show();
        testsupport::Pump(50);
    }
};

} // namespace

TEST_F(LiveGameQuestions, ExitWhileConnectedAsksAndCancelKeepsPlaying)
{
    ScriptedServer game;
    game.Accept().Send("Welcome.\r\n").ReceiveLine("look").ReceiveClose().Start();
    Play(game);

    wxString asked, checkBox;
    wxTEST_DIALOG(Command(ID_MENU_EXIT), AnswerQuestion(wxID_NO, true, &asked, &checkBox));
    EXPECT_TRUE(asked.Contains("127.0.0.1")) << asked;
    EXPECT_EQ(checkBox, "Do not ask again");
    ASSERT_TRUE(m_frame);
    EXPECT_FALSE(m_frame->IsBeingDeleted());
    EXPECT_TRUE(m_frame->IsConnected());
    Type("look");   // still playing
    // A "no" is not remembered: the player is asked again.
    wxTEST_DIALOG(Command(ID_MENU_EXIT), AnswerQuestion(wxID_YES, false));
    EXPECT_TRUE(WaitUntil([&] { return !m_frame; }, 5000));
    EXPECT_TRUE(game.WaitDone());
    EXPECT_EQ(game.Error(), "");
}

TEST_F(LiveGameQuestions, DoNotAskAgainLetsTheNextExitCloseAtOnce)
{
    {
        NoQuestions none;   // nothing in play: nothing to ask
        m_frame->Close(false);
        EXPECT_TRUE(WaitUntil([&] { return !m_frame; }, 5000));
        EXPECT_EQ(none.count, 0);
    }
    StartAgain();
    ScriptedServer first;
    first.Accept().Send("One.\r\n").ReceiveClose().Start();
    Play(first);
    wxTEST_DIALOG(Command(ID_MENU_EXIT), AnswerQuestion(wxID_YES, true));
    ASSERT_TRUE(WaitUntil([&] { return !m_frame; }, 5000));

    StartAgain();
    ScriptedServer second;
    second.Accept().Send("Two.\r\n").ReceiveClose().Start();
    Play(second);
    NoQuestions none;
    m_frame->Close(false);
    EXPECT_TRUE(WaitUntil([&] { return !m_frame; }, 5000));
    EXPECT_EQ(none.count, 0);
}

TEST_F(LiveGameQuestions, ConnectingAgainInAPlayingTabAsksFirst)
{
    ScriptedServer first, second, third;
    first.Accept().Send("One.\r\n").ReceiveClose().Start();
    second.Accept().Send("Two.\r\n").ReceiveClose().Start();
    third.Accept().Send("Three.\r\n").Sleep(Ms(8000)).Start();
    Play(first);

    // Cancelled: the game in play goes on, and nothing else is connected.
    wxString asked;
    wxTEST_DIALOG(EXPECT_FALSE(m_frame->ConnectTo(Address(second.Port()))),
                  AnswerQuestion(wxID_NO, false, &asked));
    EXPECT_TRUE(asked.Contains("127.0.0.1")) << asked;
    EXPECT_TRUE(m_frame->IsConnected());
    EXPECT_FALSE(first.Done());

    wxTEST_DIALOG(EXPECT_TRUE(m_frame->ConnectTo(Address(second.Port()))), AnswerQuestion(wxID_YES, true));
    EXPECT_TRUE(first.WaitDone());
    EXPECT_EQ(first.Error(), "");
    ASSERT_TRUE(WaitUntil([&] { return m_frame->IsConnected() && Game()->Output()->GetValue().Contains("Two."); },
                          10000));

    // Not asked again, in this window or the next.
    {
        NoQuestions none;
        EXPECT_TRUE(m_frame->ConnectTo(Address(third.Port())));
        EXPECT_EQ(none.count, 0);
    }
    EXPECT_TRUE(second.WaitDone());
    EXPECT_EQ(second.Error(), "");
    ASSERT_TRUE(WaitUntil([&] { return Game()->Output()->GetValue().Contains("Three."); }, 10000));
    SettingsStore saved(m_frame->GetSettingsStore()->Path());
    EXPECT_EQ(saved.Config().ReadLong("/DoNotShowAgain/Close_a_connection_to_connect_again", 0), 1);
    EXPECT_FALSE(saved.Config().HasEntry("/DoNotShowAgain/Close_connections_to_exit"));
}

// Quick Connect's question where the game goes already says that "This Tab" closes the game in play: no
// second question then. A remembered "This Tab" asks.
TEST_F(LiveGameQuestions, ThisTabAnsweredIsNotAskedTwiceRememberedItIs)
{
    ScriptedServer first, second, third;
    first.Accept().Send("One.\r\n").ReceiveClose().Start();
    second.Accept().Send("Two.\r\n").ReceiveClose().Start();
    third.Accept().Send("Three.\r\n").Sleep(Ms(8000)).Start();
    Play(first);

    // "This Tab", remembered.
    wxTEST_DIALOG(EXPECT_TRUE(m_frame->ConnectToAddress(Address(second.Port()))), AnswerQuestion(wxID_NO, true));
    EXPECT_EQ(m_frame->Games().size(), 1u);
    EXPECT_TRUE(first.WaitDone());
    ASSERT_TRUE(WaitUntil([&] { return Game()->Output()->GetValue().Contains("Two."); }, 10000));

    wxTEST_DIALOG(EXPECT_FALSE(m_frame->ConnectToAddress(Address(third.Port()))), AnswerQuestion(wxID_NO, false));
    EXPECT_TRUE(m_frame->IsConnected());
    EXPECT_FALSE(second.Done());
}
