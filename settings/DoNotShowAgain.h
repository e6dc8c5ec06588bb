#pragma once

#include <wx/string.h>

class wxConfigBase;

// Messages and questions the player asked not to see again ("Do not show this again"), each by a name of its
// own such as the message "DO TERMINAL_TYPE", kept in the settings under "/DoNotShowAgain/".
bool IsSilenced(const wxConfigBase& config, const wxString& kind);
void Silence(wxConfigBase& config, const wxString& kind);
