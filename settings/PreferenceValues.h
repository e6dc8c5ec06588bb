#pragma once

#include <wx/string.h>

class wxConfigBase;

// The settings of the Preferences dialog, as the program acts on them. A key that is absent, or a number
// that cannot be read, gives the default: every box checked but the own voice, both characters empty.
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
    bool keypadWalks = true;        // "/Terminal/KeypadWalks"
    bool splitView = true;          // "/Terminal/SplitView": the pane's live part while scrolled back
    bool ownVoice = false;          // "/Accessibility/OwnVoice": new text spoken by the desktop's speech service

    // In accessible mode commands are not echoed into the pane unless the player asked for it: a screen
    // reader would say each one again.
    static PreferenceValues Read(const wxConfigBase& config, bool accessibleMode = false);
    // Writes them all, group by group, as files written before expect; leaves the path at "/General".
    void Write(wxConfigBase& config) const;
};
