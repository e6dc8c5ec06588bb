#include "tests/support/WxTestSupport.h"

#include <wx/app.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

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

wxString SharedDir()
{
    return wxString(OMBREL_SHARED_DIR) + wxFileName::GetPathSeparator();
}

} // namespace testsupport
