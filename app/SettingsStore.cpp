#include "app/SettingsStore.h"

#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/window.h>

wxFileConfig* FindSettingsStore(wxWindow* window)
{
    for (wxWindow* w = window; w; w = w->GetParent()) {
        if (auto* owner = dynamic_cast<SettingsOwner*>(w)) return owner->GetConfig();
    }
    return nullptr;
}

std::unique_ptr<wxFileConfig> OpenSettingsStore(const wxString& path)
{
    wxLogNull quiet;   // a damaged file is reported by the caller, not by a log window
    auto config = std::make_unique<wxFileConfig>(wxString(), wxString(), path, wxString(),
                                                 wxCONFIG_USE_LOCAL_FILE);
    config->SetRecordDefaults(false);
    return config;
}

bool FlushSettings(wxFileConfig& config, const wxString& path)
{
    bool ok;
    {
        wxLogNull quiet;
        ok = config.Flush();
    }
    if (!ok) {
        wxMessageBox(wxString::Format(_("The settings could not be saved to \"%s\"."), path), "Message",
                     wxOK | wxCENTRE);
    }
    return ok;
}
