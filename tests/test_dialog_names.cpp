// Every dialog as a screen reader finds it on the accessibility bus: each control that Tab can reach is
// named, by its own label or by the label beside it, so that Orca says what a field is for and not just
// "text". ctest runs this program with a bus of its own (tools/with-accessibility-bus.sh).
#include "dialogs/characterdialog.h"
#include "dialogs/connections.h"
#include "dialogs/customcolours.h"
#include "dialogs/editfilterdlg.h"
#include "dialogs/preferences.h"
#include "dialogs/quickconnect.h"
#include "dialogs/worlddialog.h"
#include "tests/support/AccessibilityBus.h"
#include "tests/support/MainWindowFixture.h"
#include "ui/filterwindow.h"

#include <functional>
#include <string>
#include <unistd.h>

namespace {

class DialogNames : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        if (!testsupport::OnAccessibilityBus()) GTEST_SKIP() << "run through ctest (on a bus of its own)";
        MainWindowFixture::SetUp();
    }

    // The window's controls as the bus lists them; fails the test for each one without a name.
    void ExpectEveryControlNamed(wxTopLevelWindow* window)
    {
        window->Show();
        const std::string title(window->GetTitle().utf8_string());
        const testsupport::BusAnswer answer = testsupport::AskAccessibilityBus(
            {"/usr/bin/python3", OMBREL_SOURCE_DIR "/tests/support/window_controls.py", std::to_string(getpid()), title});
        EXPECT_EQ(answer.status, 0) << title << ":\n" << answer.output;
        window->Destroy();
    }
};

} // namespace

TEST_F(DialogNames, EveryControlOfEveryDialogHasAName)
{
    World world;
    world.name = "Tavern";
    world.host = "mud.example.org";
    world.port = "4000";
    Character character;
    character.name = "Anna";
    character.login = Character::DefaultLogin();
    const std::function<wxTopLevelWindow*()> windows[] = {
        [&] { return new Preferences(m_frame); },
        [&] { return new Connections(m_frame); },
        [&] { return new QuickConnect(m_frame); },
        [&] { return new WorldDialog(m_frame, "Edit Game", world, wxArrayString()); },
        [&] { return new CharacterDialog(m_frame, "Edit Character", character, wxArrayString(), false, false); },
        [&] { return new CustomColours(m_frame); },
        [&] { return new editFilterDlg(m_frame); },
        [&] { return m_frame->OpenFilterWindow("Tells"); },
    };
    for (const auto& open : windows) ExpectEveryControlNamed(open());
}
