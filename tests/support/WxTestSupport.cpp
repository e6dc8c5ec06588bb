#include "tests/support/WxTestSupport.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

namespace testsupport {

bool WaitUntil(const std::function<bool()>& cond, int timeoutMs)
{
    wxStopWatch watch;
    while (!cond()) {
        if (watch.Time() > timeoutMs) return cond();
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        wxMilliSleep(2);
    }
    return true;
}

void Pump(int ms)
{
    wxStopWatch watch;
    while (watch.Time() < ms) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        wxMilliSleep(2);
    }
}

TempDir::TempDir()
{
    wxString base = wxFileName::CreateTempFileName("ombrel-test-");
    wxRemoveFile(base);
    wxFileName::Mkdir(base, 0700, wxPATH_MKDIR_FULL);
    m_path = base + wxFileName::GetPathSeparator();
}

TempDir::~TempDir()
{
    wxFileName::Rmdir(m_path, wxPATH_RMDIR_RECURSIVE);
}

namespace {
const wxDialog* g_shownForReal = nullptr;
}

int ShowModalForReal(wxDialog* dialog, const std::function<void()>& whileShown, int timeoutMs)
{
    const wxDialog* outer = g_shownForReal;
    g_shownForReal = dialog;
    wxTimer guard;
    guard.Bind(wxEVT_TIMER, [dialog](wxTimerEvent&) {
        if (!dialog->IsModal()) return;
        ADD_FAILURE() << "dialog still open: \"" << dialog->GetTitle().utf8_str().data() << "\"";
        dialog->EndModal(wxID_CANCEL);
    });
    guard.StartOnce(timeoutMs);
    dialog->CallAfter(whileShown);
    int result = dialog->ShowModal();
    g_shownForReal = outer;
    return result;
}

bool IsShownForReal(const wxDialog* dialog)
{
    return dialog && dialog == g_shownForReal;
}

wxString FixtureDir()
{
    return wxString(OMBREL_SOURCE_DIR) + "/tests/fixtures/";
}

} // namespace testsupport
