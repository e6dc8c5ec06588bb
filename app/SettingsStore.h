#pragma once

#include <wx/fileconf.h>
#include <wx/string.h>

class wxWindow;

#include <memory>

// A window that holds the settings store; dialogs find it through their parent.
class SettingsOwner
{
public:
    virtual ~SettingsOwner() = default;
    virtual wxFileConfig* GetConfig() = 0;
};

// The store a window of this parent chain uses, or nullptr when none of its ancestors holds one.
wxFileConfig* FindSettingsStore(wxWindow* window);

// Opens the settings store on this file. It records no defaults: reading never writes.
std::unique_ptr<wxFileConfig> OpenSettingsStore(const wxString& path);

// Writes the store to its file. On failure it tells the player, naming the file, and returns false.
bool FlushSettings(wxFileConfig& config, const wxString& path);
