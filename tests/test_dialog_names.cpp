// Every dialog as a screen reader finds it on the accessibility bus: each control that Tab can reach is
// named, by its own label or by the label beside it, so that Orca says what a field is for and not just
// "text". ctest runs this program with a bus of its own (tools/with-accessibility-bus.sh).
#include "dialogs/AccessibleNames.h"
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

#include <wx/richmsgdlg.h>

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

    // What the bus lists of the window: "role: title", then its controls; fails the test for each control
    // without a name.
    static std::string Controls(wxTopLevelWindow* window)
    {
        const std::string title(window->GetTitle().utf8_string());
        const testsupport::BusAnswer answer = testsupport::AskAccessibilityBus(
            {"/usr/bin/python3", OMBREL_SOURCE_DIR "/tests/support/window_controls.py", std::to_string(getpid()), title});
        EXPECT_EQ(answer.status, 0) << title << ":\n" << answer.output;
        return answer.output;
    }
};

} // namespace

// A dialog is said to be one as it opens (a plain window would be "frame", and its text not read).
TEST_F(DialogNames, EveryControlOfEveryDialogHasANameAndTheDialogIsOne)
{
    World world;
    world.name = "Tavern";
    world.host = "mud.example.org";
    world.port = "4000";
    Character character;
    character.name = "Anna";
    character.login = Character::DefaultLogin();
    const std::function<wxDialog*()> dialogs[] = {
        [&] { return new Preferences(m_frame); },
        [&] { return new Connections(m_frame); },
        [&] { return new QuickConnect(m_frame); },
        [&] { return new WorldDialog(m_frame, "Edit Game", world, wxArrayString()); },
        [&] { return new CharacterDialog(m_frame, "Edit Character", character, wxArrayString(), false, false); },
        [&] { return new CustomColours(m_frame); },
        [&] { return new editFilterDlg(m_frame); },
    };
    for (const auto& open : dialogs) {
        wxDialog* dialog = open();
        dialog->Show();
        const std::string controls = Controls(dialog);
        EXPECT_EQ(controls.rfind("dialog: ", 0), 0u) << controls;
        dialog->Destroy();
    }
}

// The main window's command field and a filter window's tools and field, which no label stands before.
TEST_F(DialogNames, TheMainWindowAndFilterWindowsNameTheirControls)
{
    const std::string main = Controls(m_frame);
    EXPECT_NE(main.find("text: Command"), std::string::npos) << main;
    FilterWindow* filter = m_frame->OpenFilterWindow("Tells");
    const std::string tells = Controls(filter);
    EXPECT_NE(tells.find("text: Filter"), std::string::npos) << tells;
    filter->Destroy();
}

// A question asked in a message box is read out whole as it comes, and its check box by its own words.
TEST_F(DialogNames, AQuestionIsAnAlertWhoseCheckBoxSaysItsOwnWords)
{
    wxRichMessageDialog ask(m_frame, "You are connected to Tavern. Close the connection and exit?", "Question",
                            wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    ask.ShowCheckBox("Do not ask again");
    SpeakAsAlert(ask);
    std::string controls;
    testsupport::ShowModalForReal(&ask, [&] {
        controls = Controls(&ask);
        ask.EndModal(wxID_NO);
    });
    EXPECT_EQ(controls.rfind("alert: Question", 0), 0u) << controls;
    EXPECT_NE(controls.find("says: You are connected to Tavern."), std::string::npos) << controls;
    EXPECT_NE(controls.find("check box: Do not ask again"), std::string::npos) << controls;
}
