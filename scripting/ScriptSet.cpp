/*
 * Collects the distinct groups by linear search; scripts without a group contribute an empty
 * string.
 */
#include "scripting/ScriptSet.h"

#include <algorithm>

std::vector<wxString> ScriptSet::Groups() const
{
    std::vector<wxString> groups;
    for (const Script& script : scripts) {
        if (std::find(groups.begin(), groups.end(), script.group) == groups.end()) groups.push_back(script.group);
    }
    return groups;
}
