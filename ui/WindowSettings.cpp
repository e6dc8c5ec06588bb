#include "ui/WindowSettings.h"

#include <wx/config.h>
#include <wx/display.h>
#include <wx/fontenum.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace {

// Room a window manager's frame (title bar, borders) may take from a window that fills the screen.
constexpr int kDecorations = 64;

} // namespace

wxFont ReadFont(const wxConfigBase& config, const wxString& key, const wxFont& fallback)
{
    const wxString description = config.Read(key, wxString());
    if (description.empty()) return fallback;
    wxFont font;
    if (!font.SetNativeFontInfo(description) || !font.IsOk()) return fallback;
    // A face that is gone comes back as some other face (Pango's "Sans"); the fallback is ours to choose.
    const wxString face = font.GetFaceName();
    if (face.empty() || !description.Lower().StartsWith(face.Lower()) || !wxFontEnumerator::IsValidFacename(face)) {
        return fallback;
    }
    return font;
}

void WriteFont(wxConfigBase& config, const wxString& key, const wxFont& font)
{
    config.Write(key, font.GetNativeFontInfoDesc());
}

WindowPlaceKeeper::WindowPlaceKeeper(wxTopLevelWindow& window) : m_window(window)
{
    m_window.Bind(wxEVT_SIZE, &WindowPlaceKeeper::OnSize, this);
    m_window.Bind(wxEVT_MOVE, &WindowPlaceKeeper::OnMove, this);
    m_window.Bind(wxEVT_ACTIVATE, &WindowPlaceKeeper::OnActivate, this);
}

void WindowPlaceKeeper::Restore(const wxConfigBase& config)
{
    WindowPlace saved;
    const bool any = WindowPlace::Read(config, &saved);
    // A place saved on a screen that is gone comes back on the main one.
    int display = any ? wxDisplay::GetFromPoint(saved.normal.GetTopLeft()) : wxNOT_FOUND;
    if (display == wxNOT_FOUND) display = 0;
    const wxRect area = wxDisplay(static_cast<unsigned>(display)).GetClientArea();
    m_place = any ? saved.FittedTo(area) : WindowPlace::FirstStart(area);
    m_window.SetMinSize(wxSize(std::min(WindowPlace::kMinimumWidth, area.width),
                               std::min(WindowPlace::kMinimumHeight, area.height)));
    m_window.SetSize(m_place.normal);
}

void WindowPlaceKeeper::Save(wxConfigBase& config) const
{
    WindowPlace place = m_place;
    // Without a window manager nothing is ever maximised: the player's choice stays as it was.
    if (m_placed) place.maximized = m_window.IsMaximized();
    const wxRect now = m_window.GetRect();
    if (!m_window.IsMaximized() && !m_window.IsIconized() && now.width >= WindowPlace::kMinimumWidth &&
        now.height >= WindowPlace::kMinimumHeight) {
        place.normal = now;
    }
    place.Write(config);
}

void WindowPlaceKeeper::OnSize(wxSizeEvent& event)
{
    event.Skip();
    Follow();
}

void WindowPlaceKeeper::OnMove(wxMoveEvent& event)
{
    event.Skip();
    Follow();
}

void WindowPlaceKeeper::Follow()
{
    if (!m_placed || !m_window.IsShown() || m_window.IsMaximized() || m_window.IsIconized()) return;
    const wxRect now = m_window.GetRect();
    if (now.width < WindowPlace::kMinimumWidth || now.height < WindowPlace::kMinimumHeight) return;
    // While maximising and restoring, some window managers give the window the whole screen before they
    // say it is maximised: that is no size to give back.
    int display = wxDisplay::GetFromWindow(&m_window);
    if (display == wxNOT_FOUND) display = 0;
    const wxRect area = wxDisplay(static_cast<unsigned>(display)).GetClientArea();
    if (now.width >= area.width - kDecorations && now.height >= area.height - kDecorations) return;
    m_place.normal = now;
}

void WindowPlaceKeeper::OnActivate(wxActivateEvent& event)
{
    event.Skip();
    if (m_placed || !event.GetActive()) return;
    m_placed = true;
    // A window manager may place a new window where it likes, and the toolkit may map it at a size of its
    // own: the player's place wins, and is the size the manager gives back after maximising.
    if (m_window.GetRect() != m_place.normal) m_window.SetSize(m_place.normal);
    if (m_place.maximized) m_window.Maximize();
}
