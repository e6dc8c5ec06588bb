#include "dialogs/KeysTypedAhead.h"

#include <wx/dialog.h>
#include <wx/time.h>

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <cstdint>

namespace {

// The X server's present time, in the time stamps of its key events; -1 where the dialog is not on X11.
long long ServerTime(wxDialog& dialog)
{
#ifdef GDK_WINDOWING_X11
    GtkWidget* widget = dialog.GetHandle();
    GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
    if (window && GDK_IS_X11_WINDOW(window)) return gdk_x11_get_server_time(window);
#endif
    (void)dialog;
    return -1;
}

} // namespace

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

bool KeysTypedAhead::TypedAhead(const wxKeyEvent& key) const
{
    if (m_shownAtServer < 0 || key.GetTimestamp() == 0) return !Passed();
    // X time stamps are milliseconds that wrap at 32 bits; a key pressed before the dialog was shown is
    // before it by a small difference, not after it by nearly 50 days.
    const auto sinceShown = static_cast<int32_t>(static_cast<uint32_t>(key.GetTimestamp()) -
                                                 static_cast<uint32_t>(m_shownAtServer));
    return sinceShown < m_guardMs;
}

// A message box makes its controls only as it is shown, so the characters are watched from then on.
void KeysTypedAhead::OnShow(wxShowEvent& event)
{
    event.Skip();
    if (!event.IsShown() || m_shownAt >= 0) return;
    m_shownAtServer = ServerTime(m_dialog);
    // Taken after asking the server, so that once Passed() says so, a key pressed is past the guard by
    // the server's time stamps too.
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
    if (!TypedAhead(event)) {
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
    if (!TypedAhead(event)) {
        event.Skip();
        return;
    }
    m_forward(event);
}
