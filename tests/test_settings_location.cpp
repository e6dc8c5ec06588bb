// The settings file lives beside the executable, whatever folder the program was started from.
#include "app/OmbrelApp.h"
#include "mainframe/Ombrel.h"
#include "tests/support/WxTestSupport.h"

#include <gtest/gtest.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <cstdlib>
#include <sys/stat.h>

namespace {
const char* const kChildMarker = "OMBREL_SETTINGS_LOCATION_CHILD";
}

// Runs a copy of this test program from another folder, as the real program would be started.
TEST(SettingsLocation, FileIsWrittenBesideTheExecutableNotTheWorkingFolder)
{
    if (std::getenv(kChildMarker)) GTEST_SKIP() << "runs in the parent only";
    testsupport::TempDir programDir, workingDir;
    const wxString copy = programDir.File("test_program");
    ASSERT_TRUE(wxCopyFile(wxStandardPaths::Get().GetExecutablePath(), copy));
    ASSERT_EQ(chmod(copy.fn_str(), 0700), 0);

    wxExecuteEnv env;
    env.cwd = workingDir.Path();
    wxGetEnvMap(&env.env);
    env.env[kChildMarker] = "1";
    const wxString command = copy + " --gtest_filter=SettingsLocationChild.*";
    const long rc = wxExecute(command, wxEXEC_SYNC | wxEXEC_NOEVENTS, nullptr, &env);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(wxFileExists(programDir.File("ombrel.cfg")));
    EXPECT_FALSE(wxFileExists(workingDir.File("ombrel.cfg")));
}

TEST(SettingsLocationChild, SavesThroughTheMainWindowsStore)
{
    if (!std::getenv(kChildMarker)) GTEST_SKIP() << "runs in the child only";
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
    SetSettingsFolder(dir.Path());
    Ombrel* frame = nullptr;
    wxTEST_DIALOG(
        {
            frame = new Ombrel(nullptr, 10000, "Ombrel", wxDefaultPosition, wxSize(800, 600), wxDEFAULT_FRAME_STYLE);
            frame->Show();
            testsupport::Pump(200);
        },
        wxExpectModal<wxMessageDialog>(wxOK));
    testsupport::Pump(100);   // no second message
    frame->Destroy();
    testsupport::Pump(50);
    SetSettingsFolder(wxString());
    wxFile file(dir.File("ombrel.cfg"));
    std::string after(static_cast<size_t>(file.Length()), '\0');
    file.Read(&after[0], after.size());
    EXPECT_EQ(after, damaged);
}
