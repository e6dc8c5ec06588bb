/*
 * Describes in a constant array what scripts can call or read, each entry giving a name, call
 * form, short sentence and Lua example, with the number of entries beside it. It is plain data:
 * the array makes nothing callable, and names such as gmcp and on_gmcp are put into the
 * interpreter by ScriptGameData::Open. A new function therefore has to be added in both places.
 * The header has to be included here, because its extern declarations give these const objects
 * external linkage.
 */
#include "scripting/ScriptFunctions.h"

// The strings follow the order of ScriptFunction's fields: name, call, what, example. The examples
// are Lua inside C++ literals, so their quotes are escaped.
const ScriptFunction kScriptFunctions[] = {
    {"trigger", "trigger(pattern, fn)", "Calls fn with the captures for each received line that matches.",
     "trigger(\"^(%w+) tells you '(.*)'$\", function(who, what) filter(\"Tells\", who .. \": \" .. what) end)"},
    {"alias", "alias(pattern, fn)", "Calls fn with the captures for a typed command that matches, instead of sending it.",
     "alias(\"^k (%w+)$\", function(target) send(\"kill \" .. target) end)"},
    {"highlight", "highlight(pattern, colour)", "Shows every match in a received line in the colour.",
     "highlight(\"tells you\", \"bright yellow on blue\")"},
    {"gag", "gag(pattern)", "Hides matching received lines from the output pane.", "gag(\"^%[Newbie%]\")"},
    {"send", "send(text)", "Sends a command to the game (aliases apply to it).", "send(\"look\")"},
    {"echo", "echo(text)", "Writes a note into the output pane; print does the same.", "echo(\"Scripts loaded.\")"},
    {"filter", "filter(name, text)", "Writes a line into the filter window of that name, opening one if needed.",
     "filter(\"Tells\", \"Bob: hi\")"},
    {"after", "after(seconds, fn)", "Calls fn once, seconds from now; returns a timer with cancel().",
     "local t = after(5, function() send(\"stand\") end)"},
    {"every", "every(seconds, fn)", "Calls fn every seconds until cancelled; returns a timer with cancel().",
     "local t = every(60, function() send(\"save\") end)"},
    {"key", "key(name, command or fn)", "Binds a key to a command or a function; nil frees it.",
     "key(\"F5\", \"cast heal\")"},
    {"gmcp", "gmcp", "The last value of each GMCP package.", "echo(\"Room: \" .. gmcp.Room.Info.name)"},
    {"msdp", "msdp", "The last value of each MSDP variable.", "echo(\"Health: \" .. msdp.HEALTH)"},
    {"on_gmcp", "on_gmcp(name, fn)", "Calls fn(value, package) for each GMCP message of the package or below it.",
     "on_gmcp(\"Char.Vitals\", function(v) echo(\"HP \" .. v.hp) end)"},
    {"on_msdp", "on_msdp(name, fn)", "Calls fn(value, variable) for each report of the MSDP variable.",
     "on_msdp(\"HEALTH\", function(v) echo(\"HP \" .. v) end)"},
    {"send_gmcp", "send_gmcp(package, value)", "Sends a GMCP message; the value goes as JSON.",
     "send_gmcp(\"Char.Skills.Get\", {group = \"attainment\"})"},
    {"send_msdp", "send_msdp(variable, value...)", "Sends an MSDP variable with its values.",
     "send_msdp(\"REPORT\", \"HEALTH\")"},
};

// Computed here because the header's declaration has no array size, so sizeof would not compile
// elsewhere. It follows the array when entries are added.
const std::size_t kScriptFunctionCount = sizeof kScriptFunctions / sizeof kScriptFunctions[0];
