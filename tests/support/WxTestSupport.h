#pragma once

#include <wx/window.h>
#include <wx/string.h>

#include <functional>
#include <string>

namespace testsupport {

// Runs the event loop until cond() holds or timeoutMs passes; returns whether it held.
bool WaitUntil(const std::function<bool()>& cond, int timeoutMs = 5000);

// Runs the event loop for about ms milliseconds.
void Pump(int ms = 50);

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

// Folder of the read-only sample data (corpus/, tinymux/).
wxString SharedDir();

} // namespace testsupport
