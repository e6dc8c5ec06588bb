#pragma once

#include <wx/font.h>
#include <wx/string.h>

class wxConfigBase;
class wxTopLevelWindow;

// Fonts and window places the player chose, kept in the settings so that the next start has them again.

constexpr const char* OutputFontKey = "/Fonts/Output";
constexpr const char* FilterFontKey = "/Fonts/FilterWindow";

// The font saved under key; fallback when none is saved, it cannot be read, or its face is no longer
// installed.
wxFont ReadFont(const wxConfigBase& config, const wxString& key, const wxFont& fallback);
void WriteFont(wxConfigBase& config, const wxString& key, const wxFont& font);

// Size, position and maximised state under "/Window/"; restoring keeps the window on a screen that exists
// now. RestoreWindowPlace returns false (and changes nothing) when none was saved.
void SaveWindowPlace(wxConfigBase& config, const wxTopLevelWindow& window);
bool RestoreWindowPlace(const wxConfigBase& config, wxTopLevelWindow& window);
