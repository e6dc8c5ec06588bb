/*
 * Finds the settings store by walking from a window up through its parents, and tells the player
 * when the settings could not be used or saved. The store stays with the window found, and callers
 * must expect nullptr.
 */
#include "dialogs/SettingsOwner.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/window.h>

SettingsOwner* FindSettingsOwner(wxWindow* window)
{
    // The walk starts at window itself, so an owner finds itself; a null window gives nullptr.
    for (wxWindow* w = window; w; w = w->GetParent()) {
        if (auto* owner = dynamic_cast<SettingsOwner*>(w)) return owner;
    }
    return nullptr;
}

SettingsStore* FindSettingsStore(wxWindow* window)
{
    SettingsOwner* owner = FindSettingsOwner(window);
    return owner ? owner->GetSettingsStore() : nullptr;
}

void ReportSettingsProblem(const SettingsStore& store)
{
    if (!store.Problem().empty()) wxMessageBox(store.Problem(), "Message", wxOK | wxCENTRE);
}

void ReportSaveFailure(const SettingsStore& store)
{
    wxMessageBox(wxString::Format(_("Your settings could not be saved to \"%s\": %s."), store.Path(),
                                  store.LastSaveError()),
                 "Message", wxOK | wxCENTRE);
}

bool SaveSettingsOrReport(SettingsStore& store)
{
    if (store.Save()) return true;
    ReportSaveFailure(store);
    return false;
}
