/*
 * Maps the fields of the Preferences dialog to settings keys and back. Read uses absolute keys and
 * supplies the defaults; Write moves the config's current path as it goes, so each relative key
 * depends on the SetPath before it. A key changed on one side must change on the other, or the
 * stored choice is no longer found.
 */
#include "settings/PreferenceValues.h"

#include <wx/config.h>

namespace {

bool ReadFlag(const wxConfigBase& config, const wxString& key) { return config.ReadLong(key, 1) != 0; }

} // namespace

PreferenceValues PreferenceValues::Read(const wxConfigBase& config, bool accessibleMode)
{
    PreferenceValues values;
    values.useColours = ReadFlag(config, "/Colours/UseColours");
    values.useCustomColours = ReadFlag(config, "/Colours/UseCustomColours");
    values.enterRepeat = ReadFlag(config, "/Terminal/EnterRepeat");
    // The mode only changes the default: a stored 0 or 1 wins, and as Write stores this key
    // unconditionally, it wins from the first write on.
    values.localEcho = config.ReadLong("/Terminal/LocalEcho", accessibleMode ? 0 : 1) != 0;
    values.separator = config.Read("/Terminal/CommandSeperator", wxString());
    values.commandChar = config.Read("/Terminal/CommandChar", wxString());
    values.quickConnectSave = ReadFlag(config, "/General/QuickConnectSave");
    values.multipleCommands = ReadFlag(config, "/Terminal/MultipleCommands");
    values.keypadWalks = ReadFlag(config, "/Terminal/KeypadWalks");
    values.splitView = ReadFlag(config, "/Terminal/SplitView");
    values.ownVoice = config.ReadLong("/Accessibility/OwnVoice", 0) != 0;
    return values;
}

void PreferenceValues::Write(wxConfigBase& config) const
{
    config.SetPath("/Colours");
    config.Write("UseColours", useColours);
    config.Write("UseCustomColours", useCustomColours);
    config.SetPath("/Terminal");
    config.Write("EnterRepeat", enterRepeat);
    config.Write("LocalEcho", localEcho);
    config.Write("CommandSeperator", separator);
    config.Write("CommandChar", commandChar);
    config.Write("MultipleCommands", multipleCommands);
    // Written once it differs from what a file without it means, so that files of earlier versions stay as they were.
    if (!keypadWalks || config.HasEntry("KeypadWalks")) config.Write("KeypadWalks", keypadWalks);
    // Once the key exists, true must be written too: a stored 0 would otherwise come back after
    // the box is checked again.
    if (!splitView || config.HasEntry("SplitView")) config.Write("SplitView", splitView);
    // The default here is off, so the test is turned round; the key is absolute because the path
    // is still "/Terminal".
    if (ownVoice || config.HasEntry("/Accessibility/OwnVoice")) config.Write("/Accessibility/OwnVoice", ownVoice);
    config.SetPath("/General");
    config.Write("QuickConnectSave", quickConnectSave);
}
