#include "settings/DoNotShowAgain.h"

#include <wx/config.h>

namespace {

// A name can be any text; a settings key holds letters, digits and "_" only, so that "/" or "=" in a
// message never makes a group or breaks the line.
wxString KeyOf(const wxString& kind)
{
    wxString key = "/DoNotShowAgain/";
    for (wxUniChar c : kind) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        key += plain ? c : wxUniChar('_');
    }
    return key;
}

} // namespace

bool IsSilenced(const wxConfigBase& config, const wxString& kind) { return config.ReadLong(KeyOf(kind), 0) != 0; }

void Silence(wxConfigBase& config, const wxString& kind) { config.Write(KeyOf(kind), 1L); }
