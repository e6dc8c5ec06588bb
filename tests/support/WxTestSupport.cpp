/*
 * Runs the wx event loop for tests, makes temporary folders and lets chosen modal dialogs appear.
 * WaitUntilDrawn builds on WaitUntil, which handles events between looks at its condition.
 * ShowModalForReal and the hook of ShowNextForReal share g_shownForReal, the dialog now let
 * through, which IsShownForReal compares with; both put the former value back afterwards, so that
 * dialogs can nest.
 */
#include "tests/support/WxTestSupport.h"

#include "tests/support/PixelProbe.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace testsupport {

bool WaitUntil(const std::function<bool()>& cond, int timeoutMs)
{
    wxStopWatch watch;
    while (!cond()) {
        // One more look after the time is up, so a condition that has just come true still counts.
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
    // At least once, however late this thread runs on a busy machine: what is already pending is handled.
    wxStopWatch watch;
    do {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        wxMilliSleep(2);
    } while (watch.Time() < ms);
}

bool WaitUntilDrawn(const wxWindow* window, int timeoutMs)
{
    return WaitUntil(
        [window] {
            const ScreenPixels shown = ScreenPixels::OfClientArea(window);
            // Multiplying avoids a rounded division: 100 by 50 pixels need 1250 in the background
            // colour. An empty picture is ruled out first, as 0 >= 0 would pass.
            return !shown.IsEmpty() && shown.Count(window->GetBackgroundColour()) * 4 >= shown.Width() * shown.Height();
        },
        timeoutMs);
}

TempDir::TempDir()
{
    wxString base = wxFileName::CreateTempFileName("ombrel-test-");
    // CreateTempFileName leaves a file behind; it makes way for a folder of the same unique name.
    wxRemoveFile(base);
    wxFileName::Mkdir(base, 0700, wxPATH_MKDIR_FULL);
    m_path = base + wxFileName::GetPathSeparator();
}

TempDir::~TempDir()
{
    wxFileName::Rmdir(m_path, wxPATH_RMDIR_RECURSIVE);
}

int PermissionsOf(const wxString& path)
{
    struct stat info;
    // The mask drops the file type: 0100644 becomes 0644.
    return stat(path.fn_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

// umask returns the mask it replaces, and the destructor sets that again. The mask holds for the
// whole process.
ScopedUmask::ScopedUmask(unsigned mask) : m_previous(umask(static_cast<mode_t>(mask))) {}

ScopedUmask::~ScopedUmask() { umask(static_cast<mode_t>(m_previous)); }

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
    // ShowModal returns only when the dialog ends, so both the timer and whileShown are set up
    // before it and run from its loop.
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

class ShowNextForReal::Hook : public wxModalDialogHook
{
public:
    explicit Hook(std::function<void(wxDialog*)> whileShown) : m_whileShown(std::move(whileShown)) {}
    bool shown = false;

protected:
    // wxID_NONE lets the dialog open. Hooks registered later are asked first, so g_shownForReal is
    // already set when a guard registered earlier looks at it.
    int Enter(wxDialog* dialog) override
    {
        // A dialog that another of these hooks shows is not this one's: each takes the next one of its own.
        if (shown || IsShownForReal(dialog)) return wxID_NONE;
        shown = true;
        m_outer = g_shownForReal;
        g_shownForReal = dialog;
        dialog->CallAfter([this, dialog] { m_whileShown(dialog); });
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        // Exit is called for other dialogs too; only the one let through restores the former
        // value.
        if (dialog == g_shownForReal) g_shownForReal = m_outer;
    }

private:
    std::function<void(wxDialog*)> m_whileShown;
    const wxDialog* m_outer = nullptr;
};

ShowNextForReal::ShowNextForReal(std::function<void(wxDialog*)> whileShown) : m_hook(new Hook(std::move(whileShown)))
{
    m_hook->Register();
}

ShowNextForReal::~ShowNextForReal()
{
    m_hook->Unregister();
    delete m_hook;
}

bool ShowNextForReal::Shown() const { return m_hook->shown; }

wxString FixtureDir()
{
    return wxString(OMBREL_SOURCE_DIR) + "/tests/fixtures/";
}

} // namespace testsupport
