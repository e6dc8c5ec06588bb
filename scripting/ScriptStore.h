#pragma once

#include "scripting/ScriptSet.h"

#include <wx/string.h>

// The player's scripts, kept in a file of their own beside the settings file, in UTF-8:
//
//   ombrel-scripts 1
//   group-off Combat              (a group that is switched off)
//   script on 2                   ("on" or "off", then how many lines of Lua follow the next two)
//   name Tells
//   group Communication
//   trigger("(%w+) tells you", function(who) echo(who) end)
//   echo("loaded")
//
// Save writes the whole file through a temporary file in the same folder, so a failed save never
// leaves half a file; a file reached through a symbolic link is saved as the settings file is (the
// link stays, and only a file of the player's own behind it is replaced). A damaged file costs only what is damaged: the scripts read before the fault
// (and what there is of the one it cut) are kept, Problem() names the file and the line, and the
// file itself is kept as "<name>.bad" before the next save replaces it.
class ScriptStore
{
public:
    explicit ScriptStore(const wxString& path);

    // "ombrel-scripts.cfg" in the folder of the settings file at settingsPath.
    static wxString PathBeside(const wxString& settingsPath);

    const wxString& Path() const { return m_path; }
    const ScriptSet& Scripts() const { return m_scripts; }

    // Empty when the file was read whole or does not exist yet; otherwise a sentence for the player.
    const wxString& Problem() const { return m_problem; }

    // Takes these scripts and writes them. They are kept in memory whatever happens; false when the
    // file could not be written, and LastSaveError() says why.
    bool Save(const ScriptSet& scripts);
    const wxString& LastSaveError() const { return m_saveError; }

    static constexpr size_t MaxFileSize = 16 * 1024 * 1024;

private:
    void Load();

    wxString m_path;
    ScriptSet m_scripts;
    wxString m_problem;
    wxString m_saveError;
    bool m_keepAsBad = false;
};
