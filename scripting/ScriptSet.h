#pragma once

#include <wx/string.h>

#include <set>
#include <vector>

// One of the player's scripts: a named piece of Lua in a group. A script with an empty group stands
// on its own.
struct Script
{
    wxString name;
    wxString group;
    wxString body;
    bool enabled = true;
};

// All of the player's scripts, in the order they run, and the groups that are switched off.
struct ScriptSet
{
    std::vector<Script> scripts;
    std::set<wxString> groupsOff;

    // Whether the script runs: it is on and so is its group.
    bool Runs(const Script& script) const { return script.enabled && !groupsOff.count(script.group); }
    // The groups in the order their first script comes.
    std::vector<wxString> Groups() const;
};
