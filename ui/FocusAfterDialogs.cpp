#include "ui/FocusAfterDialogs.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/toplevel.h>

FocusAfterDialogs::FocusAfterDialogs(wxTopLevelWindow& window, std::function<void()> takeFocus)
    : m_window(window), m_takeFocus(std::move(takeFocus))
{
    Register();
}

FocusAfterDialogs::~FocusAfterDialogs() { *m_alive = false; }

int FocusAfterDialogs::Enter(wxDialog*)
{
    if (m_open++ == 0) {
        // Nothing focused (no window manager made any window active) counts as this window.
        wxWindow* focus = wxWindow::FindFocus();
        m_ours = !focus || wxGetTopLevelParent(focus) == &m_window;
    }
    return wxID_NONE;
}

// The dialog's opener may open the next one as soon as this one closes (Connections, then the password
// question): the keyboard comes back once the opener is done, if no dialog is open by then.
void FocusAfterDialogs::Exit(wxDialog*)
{
    if (--m_open > 0 || !m_ours) return;
    std::weak_ptr<bool> alive = m_alive;
    wxTheApp->CallAfter([this, alive] {
        if (!alive.expired() && m_open == 0 && !m_window.IsBeingDeleted()) m_takeFocus();
    });
}
