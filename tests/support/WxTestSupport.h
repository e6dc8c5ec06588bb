#pragma once

#include <wx/window.h>

class wxDialog;
#include <wx/string.h>

#include <functional>
#include <string>

namespace testsupport {

// Runs the event loop until cond() holds or timeoutMs passes; returns whether it held.
bool WaitUntil(const std::function<bool()>& cond, int timeoutMs = 5000);

// Runs the event loop for about ms milliseconds: for a test that shows nothing more happens in that time.
// A test that waits for something to happen waits for it with WaitUntil.
void Pump(int ms = 50);

// Runs the event loop until the window's client area shows its background colour in at least a quarter of
// its pixels on the screen: it is mapped, placed and drawn, so that a mouse click there reaches it. False
// when it did not within the time.
bool WaitUntilDrawn(const wxWindow* window, int timeoutMs = 10000);

// The descendant of parent (or parent itself) with this id and type, or nullptr.
template <typename T>
T* FindById(wxWindow* parent, wxWindowID id)
{
    return dynamic_cast<T*>(wxWindow::FindWindowById(id, parent));
}

// A fresh, empty folder under the system temporary folder, removed by the destructor.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const wxString& Path() const { return m_path; }     // with a trailing separator
    wxString File(const wxString& name) const { return m_path + name; }

private:
    wxString m_path;
};

// Shows the dialog modally for real (the guard against unexpected dialogs lets this one through), runs
// whileShown from inside its modal loop, and returns what ShowModal returned. whileShown is expected to end
// the dialog; one still open after timeoutMs fails the test and is cancelled.
int ShowModalForReal(wxDialog* dialog, const std::function<void()>& whileShown, int timeoutMs = 10000);

// Whether this dialog is being shown by ShowModalForReal or ShowNextForReal.
bool IsShownForReal(const wxDialog* dialog);

// The permission bits of the file at path (as 0644), or -1 when there is none.
int PermissionsOf(const wxString& path);

// While it lives, files are made under this umask; 022, a common one, lets everyone read what is made.
class ScopedUmask
{
public:
    explicit ScopedUmask(unsigned mask);
    ~ScopedUmask();
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    unsigned m_previous;
};

// Folder of the test fixtures kept in the repository (tests/fixtures/).
wxString FixtureDir();

// While it lives, the next modal dialog that a window opens (say, Preferences from a menu) is shown for
// real, so that its own OK handler runs; whileShown runs inside its modal loop and is expected to end it.
class ShowNextForReal
{
public:
    explicit ShowNextForReal(std::function<void(wxDialog*)> whileShown);
    ~ShowNextForReal();
    ShowNextForReal(const ShowNextForReal&) = delete;
    ShowNextForReal& operator=(const ShowNextForReal&) = delete;
    bool Shown() const;

private:
    class Hook;
    Hook* m_hook;
};

} // namespace testsupport
