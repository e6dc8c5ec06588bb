#pragma once

#include <wx/string.h>

#include <memory>

class SettingsStore;

// Where the settings live. "Global configuration" is "ombrel.cfg" beside the executable (SettingsFilePath);
// "Per-user configuration" is "ombrel.cfg" in the user's configuration folder (XDG: $XDG_CONFIG_HOME or
// ~/.config). The choice is the player's own, kept in the per-user file; when the folder beside the
// executable cannot be written (a system-wide install) the settings are per-user whatever was chosen.
// Finding out where they live never writes anything.

// The running executable's folder, with a trailing separator. The settings file lives there.
wxString GetExePathWithoutName();

// "ombrel.cfg" in the executable's folder, or in the folder tests chose with SetSettingsFolder (which
// returns the folder chosen before; empty stands for the executable's folder).
wxString SettingsFilePath();
wxString SetSettingsFolder(const wxString& folderWithSeparator);

// The per-user settings file, in the folder tests chose with SetUserSettingsFolder or the user's own.
wxString UserSettingsFilePath();
void SetUserSettingsFolder(const wxString& folderWithSeparator);

bool CanWriteGlobalSettings();
bool IsPerUser(const SettingsStore& store);

// The settings in the place chosen. Per-user settings that were never saved start from the global file,
// so that what an administrator put there holds until the player saves settings of their own.
std::unique_ptr<SettingsStore> OpenChosenSettings();

// Copies every setting of current to the other place, saves it there and records the choice. Returns the
// store of the new place, or nullptr with a sentence for the player in *error (nothing then changed
// place).
std::unique_ptr<SettingsStore> MoveSettings(SettingsStore& current, bool perUser, wxString* error);
