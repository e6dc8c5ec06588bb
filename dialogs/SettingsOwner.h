#pragma once

#include "settings/SettingsStore.h"

#include <memory>

class wxWindow;

// A window that holds the settings store; dialogs find it through their parent chain.
class SettingsOwner
{
public:
    virtual ~SettingsOwner() = default;
    virtual SettingsStore* GetSettingsStore() = 0;
    // Makes store the one that GetSettingsStore returns from now on (the settings moved elsewhere).
    virtual void ReplaceSettingsStore(std::unique_ptr<SettingsStore> store) = 0;
    // Whether the program speaks to a screen reader (settings/AccessibleMode.h); some settings' defaults
    // follow it.
    virtual bool AccessibleMode() const { return false; }
    // Whether the desktop said a screen reader runs, which accessible mode follows until the player chooses.
    virtual bool ScreenReaderRunning() const { return false; }
    // A dialog saved settings while another may still be open over this window: they take effect now.
    virtual void SettingsSaved() {}
};

// The nearest window in this parent chain that holds a store, or nullptr when none does.
SettingsOwner* FindSettingsOwner(wxWindow* window);
// The store of that window, or nullptr.
SettingsStore* FindSettingsStore(wxWindow* window);

// Tells the player why the settings file was not used, in a message box; does nothing when it was used.
// The main window calls it once, after it is shown, so that a damaged file is reported once per start.
void ReportSettingsProblem(const SettingsStore& store);

// Tells the player in a message box that the store could not be saved, naming the file and the reason.
void ReportSaveFailure(const SettingsStore& store);

// Saves the store; when that fails, tells the player (ReportSaveFailure) and returns false.
bool SaveSettingsOrReport(SettingsStore& store);
