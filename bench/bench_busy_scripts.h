/*
 * Builds the source of one Lua script in a string, a line per trigger or highlight, and returns it
 * as the only script of a new ScriptSet. Loops over the monster and weapon names stamp out most
 * lines, so the counts depend on the lengths of those lists. The handlers share the globals hits
 * and seen, which the script's first line sets before a handler can use them.
 */
#pragma once

// The scripts of a player with a busy set: 100 triggers (plain text, Lua patterns and regular
// expressions, some firing on most lines of the corpus) and 20 highlights.
#include "scripting/ScriptSet.h"

inline ScriptSet BusyScripts()
{
    static const char* const monsters[] = {"bandit", "goblin", "troll", "wraith", "kobold", "skeleton", "wolf",
                                           "giant rat", "orc", "dragon"};
    static const char* const weapons[] = {"sword", "axe", "mace", "dagger", "spear", "staff", "claws", "fists"};
    wxString body = "hits, seen = 0, {}\n";
    for (const char* monster : monsters) {   // 40 plain
        body += wxString::Format("trigger('The %s dies', function() send('get all corpse') end)\n", monster);
        body += wxString::Format("trigger('%s arrives', function() seen['%s'] = true end)\n", monster, monster);
        body += wxString::Format("trigger('^A %s is here', function() hits = hits + 1 end)\n", monster);
        body += wxString::Format("trigger('You flee from the %s', function() hits = 0 end)\n", monster);
    }
    for (const char* weapon : weapons) {   // 32 Lua patterns
        // Format turns %% into a single %, so the script holds '^Your sword (%a+) the (.-)!
        // %[(%d+)%]$'. "Your sword slashes the orc! [12]" gives slashes, orc and 12, and adds 12
        // to hits.
        body += wxString::Format("trigger('^Your %s (%%a+) the (.-)! %%[(%%d+)%%]$', "
                                 "function(verb, target, damage) hits = hits + tonumber(damage) end)\n", weapon);
        body += wxString::Format("trigger('^The (.-) (%%a+) you with its %s! %%[(%%d+)%%]$', "
                                 "function(who, verb, damage) hits = hits - tonumber(damage) end)\n", weapon);
        body += wxString::Format("trigger('(%%w+) drops? an? %s', function(who) end)\n", weapon);
        body += wxString::Format("trigger('^You wield an? %s%%.$', function() end)\n", weapon);
    }
    // Appended without Format, so each % is written once here. These four lines bring the triggers
    // to 40 + 32 + 4 + 24 = 100.
    body += "trigger('^<(%d+)hp (%d+)m (%d+)mv>', function(hp) if tonumber(hp) < 20 then send('quaff heal') end end)\n";
    body += "trigger('^(%a+) says, \\'(.*)\\'$', function(who, what) end)\n";
    body += "trigger('^%[gossip%] (%a+): (.*)$', function(who, what) end)\n";
    body += "trigger('^(%a+) tells you \\'(.*)\\'$', function(who, what) filter('Tells', who .. ': ' .. what) end)\n";
    for (int i = 0; i < 24; ++i) {   // 24 regular expressions
        // Four backslashes here leave two in the script, which Lua's string reads as one, so the
        // expression receives \w.
        body += wxString::Format("trigger('re:^(\\\\w+) (casts|utters) the words \\'spell%d\\'', function(who) end)\n", i);
    }
    for (const char* monster : monsters) {   // 20 highlights
        body += wxString::Format("highlight('%s', 'bright red')\n", monster);
        body += wxString::Format("highlight('re:\\\\b%s\\\\b corpse', 'yellow on blue')\n", monster);
    }
    ScriptSet set;
    Script script;
    script.name = "Busy";
    script.body = body;
    set.scripts.push_back(script);
    return set;
}
