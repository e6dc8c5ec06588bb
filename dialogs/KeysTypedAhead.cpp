#include "dialogs/KeysTypedAhead.h"

#include <wx/dialog.h>
#include <wx/time.h>

KeysTypedAhead::KeysTypedAhead(wxDialog& dialog, Forward forward, int guardMs)
    : m_dialog(dialog), m_forward(std::move(forward)), m_guardMs(guardMs)
{
    m_dialog.Bind(wxEVT_SHOW, &KeysTypedAhead::OnShow, this);
    m_dialog.Bind(wxEVT_CHAR_HOOK, &KeysTypedAhead::OnCharHook, this);
}

bool KeysTypedAhead::Passed() const
{
    return m_shownAt >= 0 && wxGetLocalTimeMillis() - m_shownAt >= m_guardMs;
}

// A message box makes its controls only as it is shown, so the characters are watched from then on.
void KeysTypedAhead::OnShow(wxShowEvent& event)
{
    event.Skip();
    if (!event.IsShown() || m_shownAt >= 0) return;
    m_shownAt = wxGetLocalTimeMillis();
    WatchCharacters(&m_dialog);
}

void KeysTypedAhead::WatchCharacters(wxWindow* window)
{
    window->Bind(wxEVT_CHAR, &KeysTypedAhead::OnChar, this);
    for (wxWindow* child : window->GetChildren()) WatchCharacters(child);
}

// Enter and Escape act on the dialog before any control sees them; every other key is let through so that
// the toolkit makes the character it types, which OnChar then takes.
void KeysTypedAhead::OnCharHook(wxKeyEvent& event)
{
    if (Passed()) {
        event.Skip();
        return;
    }
    const int code = event.GetKeyCode();
    if (code == WXK_RETURN || code == WXK_NUMPAD_ENTER) {
        m_forward(event);
        return;
    }
    if (code == WXK_ESCAPE) return;
    event.Skip();
}

void KeysTypedAhead::OnChar(wxKeyEvent& event)
{
    if (Passed()) {
        event.Skip();
        return;
    }
    m_forward(event);
}
