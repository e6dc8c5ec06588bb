// One wx application for the whole test program, started on the (virtual) display.
#include "settings/SettingsLocation.h"
#include "tests/support/WxTestSupport.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/testing.h>
#include <wx/toplevel.h>

// Outside the anonymous namespace: wxIMPLEMENT_APP_NO_MAIN defines wxGetApp() for it, which no test calls.
class TestApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

namespace {

// A modal dialog that no test expected fails the test and is cancelled instead of hanging the run.
// wxTEST_DIALOG's own hook is registered later and so is asked first.
class UnexpectedDialogHook : public wxModalDialogHook
{
protected:
    int Enter(wxDialog* dialog) override
    {
        if (testsupport::IsShownForReal(dialog)) return wxID_NONE;
        ADD_FAILURE() << "unexpected modal dialog: " << dialog->GetClassInfo()->GetClassName()
                      << " \"" << dialog->GetTitle().utf8_str().data() << "\"";
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

// Windows a test left open would otherwise leak into the next test.
class CloseLeftoverWindows : public testing::EmptyTestEventListener
{
    void OnTestEnd(const testing::TestInfo&) override
    {
        for (wxWindow* w : wxTopLevelWindows) w->Destroy();
        for (int i = 0; i < 10 && !wxTopLevelWindows.empty(); ++i) {
            wxTheApp->Yield(true);
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
        }
    }
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(TestApp);

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& cond,
                          const wxString& msg) {
        ADD_FAILURE_AT(file.utf8_str().data(), line) << cond.utf8_str().data() << ": " << msg.utf8_str().data();
    });
    if (!wxEntryStart(argc, argv)) return 2;
    wxTheApp->CallOnInit();
    wxInitAllImageHandlers();
    wxLog::SetActiveTarget(new wxLogStderr);   // no log windows: they would wait for a click
    UnexpectedDialogHook hook;
    hook.Register();
    testing::UnitTest::GetInstance()->listeners().Append(new CloseLeftoverWindows);
    int rc;
    {
        wxEventLoopGuarantor loop;   // wxYield does nothing without an active loop
        // Settings that windows read or save go to folders of this run, never beside the program or
        // into the player's own configuration.
        testsupport::TempDir settingsFolder, userSettingsFolder;
        SetSettingsFolder(settingsFolder.Path());
        SetUserSettingsFolder(userSettingsFolder.Path());
        rc = RUN_ALL_TESTS();
    }
    hook.Unregister();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
