#pragma once

#include "settings/WindowPlace.h"

#include <wx/event.h>
#include <wx/font.h>
#include <wx/string.h>

class wxConfigBase;
class wxTopLevelWindow;

// Fonts and the window place the player chose, kept in the settings so that the next start has them again.

constexpr const char* OutputFontKey = "/Fonts/Output";
constexpr const char* FilterFontKey = "/Fonts/FilterWindow";

// The font saved under key; fallback when none is saved, it cannot be read, or its face is no longer
// installed.
wxFont ReadFont(const wxConfigBase& config, const wxString& key, const wxFont& fallback);
void WriteFont(wxConfigBase& config, const wxString& key, const wxFont& font);

// Puts the main window where the player left it, and follows where it is while it is used, so that closing
// it saves its un-maximised place even while it is maximised.
class WindowPlaceKeeper : public wxEvtHandler
{
public:
    explicit WindowPlaceKeeper(wxTopLevelWindow& window);

    // Before the window is shown: the place saved (or a first start's), fitted to the screen it is on.
    void Restore(const wxConfigBase& config);
    void Save(wxConfigBase& config) const;

private:
    void OnSize(wxSizeEvent& event);
    void OnMove(wxMoveEvent& event);
    void OnActivate(wxActivateEvent& event);
    void Follow();

    wxTopLevelWindow& m_window;
    WindowPlace m_place;
    // A window manager has shown the window and placed it, so that it knows the un-maximised size to give it
    // back: before, the toolkit maps it at a size of its own, which the manager would keep as that size.
    bool m_placed = false;
};
