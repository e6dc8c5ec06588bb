// The command field's helpers as the player types, with real keys through the X server: Tab completes
// the word being typed from the game's recent text and cycles on, and Ctrl+Up and Ctrl+Down find the
// commands sent before that start with what is typed.
#include "output/OutputView.h"
#include "output/colourise.h"
#include "tests/support/KeyboardFocus.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/ScriptedServer.h"
#include "ui/GamePanel.h"
#include "ui/Ids.h"

#include <wx/textctrl.h>
#include <wx/uiaction.h>

using testsupport::ScriptedServer;
using testsupport::WaitUntil;
using Ms = ScriptedServer::Ms;

namespace {

class CommandFieldKeys : public MainWindowFixture
{
protected:
    wxTextCtrl* Input() { return Find<wxTextCtrl>(ID_INPUT); }
    bool InputBecomes(const wxString& wanted)
    {
        return WaitUntil([&] { return Input()->GetValue() == wanted; }, 3000);
    }

    wxUIActionSimulator m_keys;
};

} // namespace

TEST_F(CommandFieldKeys, TabCompletesFromTheGamesRecentWords)
{
    Colourise("A gobbler waddles in.\r\nThe goblin king glares at you.\r\nHP 12> ", Find<OutputView>(ID_OUTPUT));
    ASSERT_TRUE(testsupport::GiveFocus(Input()));
    m_keys.Text("kill gob");
    ASSERT_TRUE(InputBecomes("kill gob"));
    m_keys.Char(WXK_TAB);
    ASSERT_TRUE(InputBecomes("kill goblin")) << Input()->GetValue();
    m_keys.Char(WXK_TAB);
    ASSERT_TRUE(InputBecomes("kill gobbler")) << Input()->GetValue();
    m_keys.Char(WXK_TAB);
    ASSERT_TRUE(InputBecomes("kill gob")) << Input()->GetValue();
    m_keys.Char(WXK_TAB, wxMOD_SHIFT);
    ASSERT_TRUE(InputBecomes("kill gobbler")) << Input()->GetValue();
    // Typing on starts afresh; the caret stands after the completed word.
    m_keys.Text(" and kin");
    m_keys.Char(WXK_TAB);
    ASSERT_TRUE(InputBecomes("kill gobbler and king")) << Input()->GetValue();
    EXPECT_EQ(Input()->GetInsertionPoint(), Input()->GetLastPosition());
    // A word nothing completes keeps the keyboard in the field.
    m_keys.Text(" xyz");
    m_keys.Char(WXK_TAB);
    m_keys.Text("!");
    ASSERT_TRUE(InputBecomes("kill gobbler and king xyz!")) << Input()->GetValue();
    EXPECT_EQ(wxWindow::FindFocus(), Input());
}

TEST_F(CommandFieldKeys, CtrlUpFindsTheCommandsThatStartWithWhatIsTyped)
{
    ScriptedServer game;
    game.Accept().Sleep(Ms(30000)).Start();
    wxIPV4address address;
    address.Hostname("127.0.0.1");
    address.Service(static_cast<unsigned short>(game.Port()));
    ASSERT_TRUE(m_frame->ConnectTo(address));
    ASSERT_TRUE(WaitUntil([&] { return m_frame->IsConnected(); }, 10000));
    for (const char* command : {"cast 'heal' me", "north", "cast 'fireball' orc", "look"}) Type(command);

    ASSERT_TRUE(testsupport::GiveFocus(Input()));
    m_keys.Text("cast");
    ASSERT_TRUE(InputBecomes("cast"));
    m_keys.Char(WXK_UP, wxMOD_CONTROL);
    ASSERT_TRUE(InputBecomes("cast 'fireball' orc")) << Input()->GetValue();
    m_keys.Char(WXK_UP, wxMOD_CONTROL);
    ASSERT_TRUE(InputBecomes("cast 'heal' me")) << Input()->GetValue();
    m_keys.Char(WXK_DOWN, wxMOD_CONTROL);
    ASSERT_TRUE(InputBecomes("cast 'fireball' orc")) << Input()->GetValue();
    m_keys.Char(WXK_DOWN, wxMOD_CONTROL);
    ASSERT_TRUE(InputBecomes("cast")) << Input()->GetValue();
    // Up on its own still walks every command.
    m_keys.Char(WXK_UP);
    ASSERT_TRUE(InputBecomes("look")) << Input()->GetValue();
}
