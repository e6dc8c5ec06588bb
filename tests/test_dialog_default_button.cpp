// Enter confirms a dialog: OK is the default button of every dialog that has one, and a real Enter key
// pressed in a field of Quick Connect accepts it with what was typed.
#include "dialogs/aboutombrel.h"
#include "dialogs/characterdialog.h"
#include "dialogs/connections.h"
#include "dialogs/customcolours.h"
#include "dialogs/editfilterdlg.h"
#include "dialogs/preferences.h"
#include "dialogs/quickconnect.h"
#include "dialogs/startlogdialog.h"
#include "dialogs/worlddialog.h"
#include "tests/support/KeyboardFocus.h"
#include "tests/test_dialog_fixture.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <functional>

using testsupport::FindById;
using testsupport::ShowModalForReal;
using testsupport::TempDir;
using testsupport::WaitUntil;

namespace {

// Gives each test its own frame and settings file, so nothing saved by one test reaches another.
class DefaultButtonTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new SettingsFrame(m_dir.File("ombrel.cfg"));
        // The frame is on screen because simulated keys go through the display to whichever window
        // has the focus.
        m_frame->Show();
    }
    void TearDown() override { m_frame->Destroy(); }

    TempDir m_dir;
    SettingsFrame* m_frame = nullptr;
};

} // namespace

TEST_F(DefaultButtonTest, OkIsTheDefaultButtonOfEveryDialog)
{
    // Functions rather than ready dialogs: each dialog is built when its turn comes, and their
    // different constructor arguments stay out of the loop.
    const std::function<wxDialog*(wxWindow*)> makers[] = {
        [](wxWindow* parent) -> wxDialog* { return new QuickConnect(parent); },
        [](wxWindow* parent) -> wxDialog* { return new Preferences(parent); },
        [](wxWindow* parent) -> wxDialog* { return new Connections(parent); },
        [](wxWindow* parent) -> wxDialog* { return new CustomColours(parent); },
        [](wxWindow* parent) -> wxDialog* { return new editFilterDlg(parent); },
        [](wxWindow* parent) -> wxDialog* { return new AboutOmbrel(parent); },
        [](wxWindow* parent) -> wxDialog* { return new WorldDialog(parent, "Game", World(), wxArrayString()); },
        [](wxWindow* parent) -> wxDialog* {
            return new CharacterDialog(parent, "Character", Character(), wxArrayString(), false, false);
        },
        [](wxWindow* parent) -> wxDialog* { return new StartLogDialog(parent); },
    };
    for (const auto& make : makers) {
        wxDialog* dialog = make(m_frame);
        // The checks are the same for each dialog, so the class name tells which one failed.
        SCOPED_TRACE(dialog->GetClassInfo()->GetClassName());
        auto* ok = FindById<wxButton>(dialog, wxID_OK);
        ASSERT_NE(ok, nullptr);
        // Two separate settings: the default item is the button Enter presses, the affirmative id
        // is the one the dialog treats as acceptance.
        EXPECT_EQ(dialog->GetDefaultItem(), ok);
        EXPECT_EQ(dialog->GetAffirmativeId(), wxID_OK);
        dialog->Destroy();
    }
}

TEST_F(DefaultButtonTest, EnterTypedInQuickConnectAcceptsIt)
{
    // Enter from either field, typed as the player types it (through the X server).
    for (wxWindowID field : {10016, 10017}) {
        auto* dialog = new QuickConnect(m_frame);
        // ChangeValue sets the text without sending the text event that SetValue would send.
        FindById<wxTextCtrl>(dialog, 10016)->ChangeValue("127.0.0.1");
        FindById<wxTextCtrl>(dialog, 10017)->ChangeValue("4000");
        const int result = ShowModalForReal(dialog, [dialog, field] {
            // The focus must arrive before the key is sent. A failed ASSERT here leaves the
            // lambda, not the test.
            ASSERT_TRUE(testsupport::GiveFocus(FindById<wxTextCtrl>(dialog, field)));
            wxUIActionSimulator().Char(WXK_RETURN);
        });
        EXPECT_EQ(result, wxID_OK) << "field " << field;
        // The dialog outlives its modal loop, so the address can still be asked for; the typed
        // "4000" must come back as the number 4000.
        wxIPV4address address;
        EXPECT_TRUE(dialog->getAddr(&address));
        EXPECT_EQ(address.Service(), 4000);
        dialog->Destroy();
    }
}
