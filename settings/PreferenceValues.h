#pragma once

#include <wx/string.h>

class wxConfigBase;

// The eight settings of the Preferences dialog, as the program acts on them. A key that is absent, or a
// number that cannot be read, gives the default: every box checked, both characters empty.
struct PreferenceValues
{
    bool useColours = true;         // "/Colours/UseColours"
    bool useCustomColours = true;   // "/Colours/UseCustomColours"
    bool enterRepeat = true;        // "/Terminal/EnterRepeat"
    bool localEcho = true;          // "/Terminal/LocalEcho"
    wxString separator;             // "/Terminal/CommandSeperator"
    wxString commandChar;           // "/Terminal/CommandChar"
    bool quickConnectSave = true;   // "/General/QuickConnectSave"
    bool multipleCommands = true;   // "/Terminal/MultipleCommands"

    static PreferenceValues Read(const wxConfigBase& config);
    // Writes all eight, group by group, as files written before expect; leaves the path at "/General".
    void Write(wxConfigBase& config) const;
};
