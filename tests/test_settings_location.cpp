// Where the settings file lives: beside the executable whatever folder the program was started from, or
// per user.
#include "dialogs/preferences.h"
#include "scripting/ScriptStore.h"
#include "settings/SettingsLocation.h"
#include "tests/support/CountedExpectation.h"
#include "tests/support/WxTestSupport.h"
#include "tests/test_dialog_fixture.h"
#include "ui/Ombrel.h"

#include <gtest/gtest.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/testing.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <cstdlib>
#include <sys/stat.h>

namespace {
// The parent test puts this variable into the environment of the copy it starts. With it set the
// parent half skips, so the copy cannot start further copies; without it the child half skips.
const char* const kChildMarker = "OMBREL_SETTINGS_LOCATION_CHILD";
}

// Runs a copy of this test program from another folder, as the real program would be started.
TEST(SettingsLocation, FileIsWrittenBesideTheExecutableNotTheWorkingFolder)
{
    if (std::getenv(kChildMarker)) GTEST_SKIP() << "runs in the parent only";
    testsupport::TempDir programDir, workingDir;
    const wxString copy = programDir.File("test_program");
    // The settings file is expected in the executable's own folder, so that folder has to be a
    // temporary one; started from its real place, the child would write beside the real test
    // program.
    ASSERT_TRUE(wxCopyFile(wxStandardPaths::Get().GetExecutablePath(), copy));
    ASSERT_EQ(chmod(copy.fn_str(), 0700), 0);

    wxExecuteEnv env;
    env.cwd = workingDir.Path();
    // Once the map has entries it replaces the child's whole environment, so the current variables
    // are copied in before the marker is added. With the marker alone the child would lose the
    // likes of DISPLAY.
    wxGetEnvMap(&env.env);
    env.env[kChildMarker] = "1";
    const wxString command = copy + " --gtest_filter=SettingsLocationChild.*";
    // A synchronous call returns the child's exit code, which gtest makes non-zero when an
    // expectation failed there; -1 means that it could not be started.
    const long rc = wxExecute(command, wxEXEC_SYNC | wxEXEC_NOEVENTS, nullptr, &env);
    EXPECT_EQ(rc, 0);
    // A child that skipped its test would also exit with 0, so the file itself is the proof that
    // it ran.
    EXPECT_TRUE(wxFileExists(programDir.File("ombrel.cfg")));
    EXPECT_FALSE(wxFileExists(workingDir.File("ombrel.cfg")));
}

TEST(SettingsLocationChild, SavesThroughTheMainWindowsStore)
{
    if (!std::getenv(kChildMarker)) GTEST_SKIP() << "runs in the child only";
    SetSettingsFolder(wxString());   // the test program keeps settings in a temporary folder otherwise
    auto* frame = new Ombrel(nullptr, 10000, "Ombrel", wxDefaultPosition, wxSize(800, 600), wxDEFAULT_FRAME_STYLE);
    SettingsStore* store = frame->GetSettingsStore();
    EXPECT_EQ(store->Path(), GetExePathWithoutName() + "ombrel.cfg");
    store->Config().Write("/General/Server", "127.0.0.1");
    EXPECT_TRUE(store->Save());
    frame->Destroy();
}

TEST(SettingsProblem, ADamagedFileIsToldOnceAndLeftUntouched)
{
    if (std::getenv(kChildMarker)) GTEST_SKIP();
    testsupport::TempDir dir;
    const std::string damaged = "[General\nServer=\x01\x02\xFF\n";
    {
        wxFile file(dir.File("ombrel.cfg"), wxFile::write);
        file.Write(damaged.data(), damaged.size());
    }
    const wxString previousFolder = SetSettingsFolder(dir.Path());
    Ombrel* frame = nullptr;
    int told = 0;
    // The wait belongs inside wxTEST_DIALOG because the expected answer is in force only while
    // this code runs, and the message may come some time after Show().
    wxTEST_DIALOG(
        {
            frame = new Ombrel(nullptr, 10000, "Ombrel", wxDefaultPosition, wxSize(800, 600), wxDEFAULT_FRAME_STYLE);
            frame->Show();
            ASSERT_TRUE(testsupport::WaitUntil([&] { return told == 1; }));
        },
        testsupport::Counted(wxExpectModal<wxMessageDialog>(wxOK), told));
    testsupport::Pump(100);   // no second message
    frame->Destroy();
    // Destroy() only queues a top-level window for deletion. The event loop has to run for the
    // frame to go while the settings folder is still the temporary one.
    testsupport::Pump(50);
    SetSettingsFolder(previousFolder);
    wxFile file(dir.File("ombrel.cfg"));
    std::string after(static_cast<size_t>(file.Length()), '\0');
    file.Read(&after[0], after.size());
    EXPECT_EQ(after, damaged);
}

namespace {

// Global and per-user folders of one test, put back as they were afterwards.
class SettingsPlaces : public testing::Test
{
protected:
    void SetUp() override
    {
        m_previousGlobal = SetSettingsFolder(m_global.Path());
        // Worked out from the current file path, so it has to be read before the next line
        // replaces that folder.
        m_previousUser = UserFolderBefore();
        SetUserSettingsFolder(m_user.File("config/"));   // not made yet, as on a fresh account
    }
    void TearDown() override
    {
        SetSettingsFolder(m_previousGlobal);
        SetUserSettingsFolder(m_previousUser);
    }
    // Cuts the 10 characters of the file name off the end and keeps the slash:
    // "/home/a/ombrel.cfg" gives "/home/a/", the form SetUserSettingsFolder() is given in SetUp().
    static wxString UserFolderBefore()
    {
        wxString path = UserSettingsFilePath();
        return path.Left(path.length() - wxString("ombrel.cfg").length());
    }
    // Goes through the real dialog: 10076 is the per-user button, 10079 the global one, and OK
    // applies the choice. A message that was not expected fails the check at the end, as does an
    // expected one that did not come.
    static void Choose(SettingsFrame* frame, bool perUser, bool expectMessage = false)
    {
        auto* dialog = new Preferences(frame);
        testsupport::FindById<wxRadioButton>(dialog, perUser ? 10076 : 10079)->SetValue(true);
        SeenMessage seen;
        testsupport::ShowModalForReal(dialog, [&] {
            if (expectMessage) {
                wxTEST_DIALOG(Click(dialog, wxID_OK), ExpectMessage(&seen));
                // A refused OK leaves the dialog open, so the modal loop has to be ended by
                // Cancel.
                Click(dialog, wxID_CANCEL);
            } else {
                Click(dialog, wxID_OK);
            }
        });
        EXPECT_EQ(seen.shown, expectMessage) << seen.message.utf8_str().data();
        dialog->Destroy();
    }

    // These live until the fixture is destroyed, which gtest does after TearDown() has put the
    // earlier folders back.
    testsupport::TempDir m_global, m_user;
    wxString m_previousGlobal, m_previousUser;
};

} // namespace

TEST_F(SettingsPlaces, GlobalByDefaultAndFindingOutWritesNothing)
{
    std::unique_ptr<SettingsStore> store = OpenChosenSettings();
    EXPECT_EQ(store->Path(), m_global.File("ombrel.cfg"));
    EXPECT_FALSE(IsPerUser(*store));
    auto* frame = new SettingsFrame(store->Path());
    auto* dialog = new Preferences(frame);
    EXPECT_TRUE(testsupport::FindById<wxRadioButton>(dialog, 10079)->GetValue());
    EXPECT_FALSE(testsupport::FindById<wxRadioButton>(dialog, 10076)->GetValue());
    EXPECT_TRUE(testsupport::FindById<wxRadioButton>(dialog, 10079)->IsEnabled());
    dialog->Destroy();
    frame->Destroy();
    EXPECT_FALSE(wxFileExists(m_global.File("ombrel.cfg")));
    EXPECT_FALSE(wxDirExists(m_user.File("config")));
}

TEST_F(SettingsPlaces, SwitchingCopiesTheSettingsAndTheChoiceIsRemembered)
{
    // Only the path is taken from the store found here; the frame opens a store of its own on it.
    auto* frame = new SettingsFrame(OpenChosenSettings()->Path());
    frame->Store().Config().Write("/General/Server", "mud.example.org");
    ASSERT_TRUE(frame->Store().Save());

    Choose(frame, true);
    EXPECT_EQ(frame->Store().Path(), m_user.File("config/ombrel.cfg"));
    // This looks at the folders afresh, as the next start does, and must land on the same file as
    // the store the frame already holds.
    EXPECT_EQ(OpenChosenSettings()->Path(), m_user.File("config/ombrel.cfg"));
    EXPECT_EQ(SettingsStore(m_user.File("config/ombrel.cfg")).Config().Read("/General/Server"), "mud.example.org");

    // Per-user settings change on their own; the global file keeps what it had.
    frame->Store().Config().Write("/General/Server", "other.example.org");
    ASSERT_TRUE(frame->Store().Save());
    EXPECT_EQ(SettingsStore(m_global.File("ombrel.cfg")).Config().Read("/General/Server"), "mud.example.org");
    auto* dialog = new Preferences(frame);
    EXPECT_TRUE(testsupport::FindById<wxRadioButton>(dialog, 10076)->GetValue());
    dialog->Destroy();

    // Going back copies the per-user values over the global file, so its "mud.example.org" gives
    // way to "other.example.org".
    Choose(frame, false);
    EXPECT_EQ(frame->Store().Path(), m_global.File("ombrel.cfg"));
    EXPECT_EQ(OpenChosenSettings()->Path(), m_global.File("ombrel.cfg"));
    SettingsStore global(m_global.File("ombrel.cfg"));
    EXPECT_EQ(global.Config().Read("/General/Server"), "other.example.org");
    // This entry makes a start choose the per-user file, so it must not be carried along into the
    // global one.
    EXPECT_FALSE(global.Config().HasEntry("/General/PerUserConfiguration"));
    frame->Destroy();
}

TEST_F(SettingsPlaces, AnUnwritableProgramFolderMakesThemPerUser)
{
    // A file where the folder should be cannot be written even by root.
    {
        wxFile blocker(m_global.File("blocked"), wxFile::write);
    }
    SetSettingsFolder(m_global.File("blocked/"));
    EXPECT_FALSE(CanWriteGlobalSettings());
    // Nothing has been saved per user yet, so the state of the program folder alone decides here.
    std::unique_ptr<SettingsStore> store = OpenChosenSettings();
    EXPECT_TRUE(IsPerUser(*store));
    auto* frame = new SettingsFrame(store->Path());
    auto* dialog = new Preferences(frame);
    EXPECT_TRUE(testsupport::FindById<wxRadioButton>(dialog, 10076)->GetValue());
    EXPECT_FALSE(testsupport::FindById<wxRadioButton>(dialog, 10079)->IsEnabled());
    EXPECT_EQ(testsupport::ShowModalForReal(dialog, [dialog] { Click(dialog, wxID_OK); }), wxID_OK);
    dialog->Destroy();
    EXPECT_TRUE(wxFileExists(m_user.File("config/ombrel.cfg")));   // its folder was made

    // Asking for global then is refused with a message, and nothing moves.
    Choose(frame, false, true);
    // Choose() sets the radio button from code, which works although it is disabled; the check
    // made on OK is therefore what keeps the settings per user.
    EXPECT_TRUE(IsPerUser(frame->Store()));
    frame->Destroy();
}

TEST_F(SettingsPlaces, TheMainWindowUsesThePlaceChosen)
{
    // No global file exists, only this one with its entry set to 1. Save() has to make the config
    // folder on the way.
    SettingsStore user(m_user.File("config/ombrel.cfg"));
    user.Config().Write("/General/PerUserConfiguration", 1L);
    ASSERT_TRUE(user.Save());
    auto* frame = CreateMainWindow();
    EXPECT_EQ(frame->GetSettingsStore()->Path(), m_user.File("config/ombrel.cfg"));
    frame->Destroy();
}

TEST_F(SettingsPlaces, ScriptsMoveWithTheSettingsAndThePlayerIsToldWhereBothAre)
{
    ScriptSet scripts;
    scripts.scripts.push_back({"Hunger", "", "trigger(\"^You are hungry\", function() send(\"eat\") end)", true});
    // PathBeside() derives the script file from the settings file: ombrel.cfg gives
    // ombrel-scripts.cfg in the same folder. It is saved before the main window is made, so that
    // there is something to move.
    ASSERT_TRUE(ScriptStore(ScriptStore::PathBeside(m_global.File("ombrel.cfg"))).Save(scripts));
    auto* frame = CreateMainWindow();
    auto* dialog = new Preferences(frame);
    testsupport::FindById<wxRadioButton>(dialog, 10076)->SetValue(true);
    SeenMessage seen;
    // Here the message tells of success and OK ends the dialog, so Choose(), which presses Cancel
    // after an expected message, does not fit.
    testsupport::ShowModalForReal(dialog, [&] { wxTEST_DIALOG(Click(dialog, wxID_OK), ExpectMessage(&seen)); });
    dialog->Destroy();
    const wxString userScripts = m_user.File("config/ombrel-scripts.cfg");
    EXPECT_TRUE(seen.message.Contains(m_user.File("config/ombrel.cfg"))) << seen.message;
    EXPECT_TRUE(seen.message.Contains(userScripts)) << seen.message;
    frame->Destroy();

    // The next start reads them from beside the settings it uses.
    ASSERT_EQ(OpenChosenSettings()->Path(), m_user.File("config/ombrel.cfg"));
    const ScriptStore moved(ScriptStore::PathBeside(OpenChosenSettings()->Path()));
    ASSERT_EQ(moved.Scripts().scripts.size(), 1u);
    EXPECT_EQ(moved.Scripts().scripts[0].name, "Hunger");
    EXPECT_EQ(moved.Scripts().scripts[0].body, scripts.scripts[0].body);
}
