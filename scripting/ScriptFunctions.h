#pragma once

#include <cstddef>

// The functions and tables the scripts can use, each with a line that shows it at work, for the script
// editor to offer: a script writer sees what there is and how it is called without leaving the editor.
struct ScriptFunction
{
    const char* name;       // "trigger", or a table: "gmcp"
    const char* call;       // "trigger(pattern, fn)"
    const char* what;       // a short sentence
    const char* example;    // Lua that works as it stands
};

extern const ScriptFunction kScriptFunctions[];
extern const std::size_t kScriptFunctionCount;
