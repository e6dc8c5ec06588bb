#pragma once

#include <wx/string.h>

// Where a script failed: its name, the line (from 1; 0 when not known) and what went wrong there.
struct ScriptErrorPlace
{
    wxString script;
    int line = 0;
    wxString message;   // without the script and line

    bool operator==(const ScriptErrorPlace& other) const
    {
        return script == other.script && line == other.line && message == other.message;
    }
};
