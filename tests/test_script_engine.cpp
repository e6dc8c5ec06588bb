// The Lua script engine without windows: triggers, highlights and gags on lines, aliases on
// commands, the sandbox and its limits, and how errors reach the player.
#include "scripting/ScriptEngine.h"
#include "tests/support/ScriptTestHost.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using testsupport::Named;
using testsupport::RecordingHost;

// Each test builds its engine from script text and reads back what the host recorded. Output is
// compared as strings such as "echo:hungry" or "send:pong", so the order of effects is checked
// along with their content.
class ScriptEngineTest : public testing::Test
{
protected:
    // Replaces the engine, so triggers and aliases of an earlier Load are gone, while the host and
    // its recorded events stay. Script code runs during the call: whatever the body echoes, and
    // any error it raises, is already in the host when Load returns.
    void Load(const wxString& body, const ScriptLimits& limits = ScriptLimits())
    {
        ScriptSet set;
        set.scripts.push_back(Named("Test", body));
        engine = std::make_unique<ScriptEngine>(host, limits);
        engine->Load(set);
    }
    // Runs one line through the triggers and delivers what they did.
    LineVerdict Line(const wxString& line)
    {
        // OnLine decides the verdict and queues the effects; DeliverQueued then hands them to the
        // host. Without the second call a test would find no events.
        LineVerdict verdict = engine->OnLine(line);
        engine->DeliverQueued();
        return verdict;
    }

    // Declared before the engine, which is constructed on it, so that it is destroyed after the
    // engine.
    RecordingHost host;
    std::unique_ptr<ScriptEngine> engine;
};

TEST_F(ScriptEngineTest, TriggersSeeTheirCapturesOrTheWholeMatch)
{
    struct Case
    {
        // A "re:" prefix selects a regular expression; anything else is a Lua pattern. The text is
        // UTF-8, while the line below is wide characters.
        const char* pattern;
        const wchar_t* line;
        const wchar_t* expected;   // what the trigger echoed, or nullptr when it must not fire
    };
    // With captures the function gets those, without any it gets the whole match. In "re:(a)|(b)"
    // on "b" the first group takes no part but still holds its place, giving "nil|b" and not "b".
    // The empty pattern matches at the start of the line with an empty match, so the expected
    // event is a bare "echo:", which differs from nullptr, where nothing may fire.
    const Case cases[] = {
        {"hungry", L"You are hungry.", L"hungry"},
        {"hungry", L"You are thirsty.", nullptr},
        {"^You", L"You are hungry.", L"You"},
        {"^You", L"Are You there?", nullptr},
        {"(%w+) tells you '(.*)'", L"Bob tells you 'hi there'", L"Bob|hi there"},
        {"(%w+) tells you '(.*)'", L"Bob says 'hi there'", nullptr},
        {"^%d+hp", L"120hp 30mp >", L"120hp"},
        {"^%d+hp", L"hp 120hp", nullptr},
        {"re:^(\\w+) arrives from the (north|south)\\.$", L"Anna arrives from the north.", L"Anna|north"},
        {"re:^(\\w+) arrives from the (north|south)\\.$", L"Anna arrives from the east.", nullptr},
        {"re:(a)|(b)", L"b", L"nil|b"},
        {"re:\\d{2,3} gold", L"You have 150 gold", L"150 gold"},
        {"re:\\d{2,3} gold", L"You have 1 gold", nullptr},
        {"caf\xc3\xa9", L"Le caf\u00e9 est ferm\u00e9", L"caf\u00e9"},
        {"re:(\\w+)\u00e9", L"Le caf\u00e9", L"caf"},
        {"", L"anything", L""},
    };
    for (const Case& c : cases) {
        // The script counts with select('#', ...) because a nil capture would make the length of a
        // table unreliable, and the extra parentheses cut select down to one value. The pattern
        // goes into a [==[ ]==] long string, where Lua leaves backslashes, quotes and percent
        // signs as they are.
        Load(wxString::Format("trigger(%s, function(...) local t = {} for i = 1, select('#', ...) do "
                              "t[i] = tostring((select(i, ...))) end echo(table.concat(t, '|')) end)",
                              wxString::FromUTF8(("[==[" + std::string(c.pattern) + "]==]").c_str())));
        // The host outlives the engine of the previous row, so its events have to go before this
        // row's line is run.
        host.events.clear();
        Line(c.line);
        SCOPED_TRACE(std::string(c.pattern) + " on " + wxString(c.line).utf8_string());
        // The whole list is compared, so a trigger that fired twice on one line would fail too.
        if (c.expected)
            EXPECT_EQ(host.events, std::vector<wxString>{wxString("echo:") + c.expected});
        else
            EXPECT_TRUE(host.events.empty()) << host.events.front();
    }
    // A function with fewer parameters than captures takes the first ones; with more, the rest are nil.
    Load("trigger('(%a+) (%a+) (%a+)', function(a, b) echo(a .. '|' .. b) end)\n"
         "trigger('(%a+) (%a+) (%a+)', function() echo('none') end)\n"
         "trigger('(%a+) (%a+)', function(a, b, c, d) echo(a .. b .. tostring(c) .. tostring(d)) end)\n"
         "trigger('(%a+) (%a+)', print)");
    // All four triggers match the one line and fire in the order they were registered. The last
    // two patterns have two captures, so c and d are nil, and print joins its arguments with a tab
    // before they reach the host as an echo.
    host.events.clear();
    Line(L"one two three");
    EXPECT_EQ(host.events,
              (std::vector<wxString>{"echo:one|two", "echo:none", "echo:onetwonilnil", "echo:one\ttwo"}));
}

TEST_F(ScriptEngineTest, HighlightsMarkEveryMatchInCharactersAndGagsHideWholeLines)
{
    // The backslashes are read twice, by C++ and by Lua: four in this source leave two in the
    // script and one in the regular expression, which then sees \b. In the first gag, %[ and %]
    // stand for plain brackets and not for a character set.
    Load("highlight('red', 'bright red')\n"
         "highlight('^%d+', 'yellow on blue')\n"
         "highlight('re:\\\\bdragon\\\\b', '#ff8000')\n"
         "gag('^%[OOC%]')\n"
         "gag('spam')\n");
    LineVerdict verdict = Line(L"12 \u00e9t\u00e9 red, red dragon, dragonfly");
    EXPECT_FALSE(verdict.gag);
    // Spans come grouped by highlight in order of registration, not by position in the line: both
    // "red" first, then the number at the start, then the dragon. The order matters to the index
    // used in each check below.
    ASSERT_EQ(verdict.highlights.size(), 4u);
    EXPECT_EQ(verdict.highlights[0].from, 7u);   // characters, though é takes two bytes
    // The end is exclusive: "red" covers characters 7, 8 and 9. Counted in UTF-8 bytes it would
    // have started at 9, since two accented letters stand before it.
    EXPECT_EQ(verdict.highlights[0].to, 10u);
    EXPECT_EQ(verdict.highlights[1].from, 12u);
    // A colour alone sets the text and leaves the background unset; "yellow on blue", checked
    // further down, sets both.
    EXPECT_TRUE(verdict.highlights[1].hasText);
    EXPECT_FALSE(verdict.highlights[1].hasBackground);
    EXPECT_EQ(verdict.highlights[2].from, 0u);
    EXPECT_EQ(verdict.highlights[2].to, 2u);
    EXPECT_TRUE(verdict.highlights[2].hasBackground);
    EXPECT_EQ(verdict.highlights[3].from, 16u);   // "dragonfly" is no dragon
    EXPECT_EQ(verdict.highlights[3].to, 22u);
    // The hex digits are read as red, green and blue: ff is 255, 80 is 128, 00 is 0.
    EXPECT_EQ(verdict.highlights[3].text, (Rgb{255, 128, 0}));

    EXPECT_TRUE(Line("[OOC] Bob: hi").gag);
    EXPECT_TRUE(Line("more spam here").gag);
    // The gag is anchored with ^, so the same tag in the middle of a line does not hide it.
    EXPECT_FALSE(Line("Bob [OOC] hi").gag);
    EXPECT_TRUE(Line("").highlights.empty());
    EXPECT_TRUE(host.Errors().empty());
}

TEST_F(ScriptEngineTest, AliasesTakeCommandsWithCapturesAndNestWithinALimit)
{
    // The aliases build on each other: "walk" sends "north" and "k rat", and both are aliases
    // themselves. The first pattern needs a space right after the k, so its own result "kill orc"
    // is not taken again.
    Load("alias('^k (%w+)$', function(who) send('kill ' .. who) end)\n"
         "alias('^north$', function() send('north') echo('going north') end)\n"
         "alias('^walk$', function() send('north') send('k rat') end)\n"
         "alias('re:^say (.*)', function(text) send('say ' .. text:upper()) end)\n"
         "alias('^loop$', function() send('loop2') end)\n"
         "alias('^loop2$', function() send('loop') end)\n");
    EXPECT_TRUE(engine->OnCommand("k orc"));
    // False means that no alias took the command. The engine does not send it either: the list
    // below holds "send:kill orc" once, from the alias run one line earlier.
    EXPECT_FALSE(engine->OnCommand("kill orc"));
    EXPECT_TRUE(engine->OnCommand("walk"));
    EXPECT_TRUE(engine->OnCommand("say hello"));
    // Nested aliases run to their end at the point of the send: "walk" gives north, the echo of
    // the north alias, and then kill rat. The "north" sent from inside the north alias goes to the
    // game, because that alias is already running. No DeliverQueued is needed after OnCommand.
    EXPECT_EQ(host.events, (std::vector<wxString>{"send:kill orc", "send:north", "echo:going north",
                                                  "send:kill rat", "send:say HELLO"}));
    // An alias whose function runs does not take its own commands: loop -> loop2 -> loop is sent.
    host.events.clear();
    EXPECT_TRUE(engine->OnCommand("loop"));
    EXPECT_EQ(host.events, std::vector<wxString>{"send:loop"});

    // A chain longer than the limit is cut with a message naming the alias's script and line.
    wxString chain;
    for (int i = 0; i < 20; ++i) chain += wxString::Format("alias('^a%d$', function() send('a%d') end)\n", i, i + 1);
    ScriptLimits limits;
    limits.aliasDepth = 5;
    Load(chain, limits);
    host.events.clear();
    EXPECT_TRUE(engine->OnCommand("a0"));
    // One error for the whole chain: the four outer aliases do not report the failure of the inner
    // one again.
    ASSERT_EQ(host.Errors().size(), 1u);
    EXPECT_TRUE(host.Errors()[0].StartsWith("Test:5: aliases sent commands to aliases more than 5 deep"))
        << host.Errors()[0];
    // The command that was cut off must not slip through to the game as plain text.
    for (const wxString& e : host.events) EXPECT_FALSE(e.StartsWith("send:")) << e;
}

TEST_F(ScriptEngineTest, WhatTriggersDoWaitsUntilTheLineWasHandled)
{
    // Three kinds of effect from one trigger, to show that they share one queue and come out in
    // the order of the calls.
    Load("trigger('^Bob', function() echo('seen') send('wave bob') filter('People', 'Bob came') end)");
    // Calls OnLine directly and not through Line, which would deliver at once and hide the moment
    // in between.
    engine->OnLine("Bob arrives.");
    EXPECT_TRUE(host.events.empty());
    engine->DeliverQueued();
    EXPECT_EQ(host.events, (std::vector<wxString>{"echo:seen", "send:wave bob", "filter:People:Bob came"}));
}

TEST_F(ScriptEngineTest, SpeechWaitsForItsLineAndWrongArgumentsAreNamed)
{
    // The number 42 is accepted as text. A true second argument is recorded as "speak!", while
    // false is the same as leaving it out. The stop keeps its place in the queue behind the speech
    // before it.
    Load("trigger('^Bob', function() speak('Bob is here') speak(42, true) speak('quiet', false) stop_speech() end)");
    engine->OnLine("Bob arrives.");
    EXPECT_TRUE(host.events.empty());
    engine->DeliverQueued();
    EXPECT_EQ(host.events, (std::vector<wxString>{"speak:Bob is here", "speak!:42", "speak:quiet", "stop_speech"}));

    // The second argument must be a real boolean. Lua would count both 'yes' and 1 as true in a
    // condition, but here they are refused, so a misplaced argument is noticed.
    const struct
    {
        const char* call;
        const char* error;
    } wrong[] = {
        {"speak()", "bad argument #1 to 'speak' (string expected, got no value)"},
        {"speak({})", "bad argument #1 to 'speak' (string expected, got table)"},
        {"speak('hi', 'yes')", "bad argument #2 to 'speak' (boolean expected, got string)"},
        {"speak('hi', 1)", "bad argument #2 to 'speak' (boolean expected, got number)"},
    };
    for (const auto& w : wrong) {
        host.events.clear();
        Load(w.call);
        ASSERT_EQ(host.Errors().size(), 1u) << w.call;
        EXPECT_EQ(host.Errors()[0], wxString("Test:1: ") + w.error) << w.call;
        EXPECT_EQ(host.Count("speak"), 0u) << w.call;
    }
}

TEST_F(ScriptEngineTest, ScriptsThatRunForeverOrEatMemoryAreStoppedAndTheRestGoesOn)
{
    // One script that fails while it loads, with the text its error must contain. Rows whose text
    // starts with the message leave the line number open.
    struct Case
    {
        const char* name;
        const char* body;
        const char* error;   // what the message says after the script's name
    };
    // The pcall and coroutine rows matter most: a stop that pcall could catch, or that did not
    // reach into a new coroutine, would let the outer loop go round for good. The string rows ask
    // for about 1 GB in a single allocation, where the table row grows step by step. Malformed
    // patterns, regular expressions and colours are reported when they are registered, with the
    // line of that call, and not when a line first meets them.
    const Case cases[] = {
        {"loop", "\n\nwhile true do end", "loop:3: stopped: it ran longer than"},
        {"pcall loop", "while true do pcall(function() while true do end end) end", "stopped: it ran longer than"},
        {"coroutine loop", "while true do coroutine.resume(coroutine.create(function() while true do end end)) end",
         "stopped: it ran longer than"},
        {"table", "local t = {} for i = 1, 1e9 do t[i] = i end", "stopped: the scripts used more than 8 MB"},
        {"string", "local s = string.rep('x', 1e9)", "stopped: the scripts used more than 8 MB"},
        {"pcall string", "while true do pcall(string.rep, 'x', 1e9) end", "stopped: the scripts used more than 8 MB"},
        {"syntax", "trigger('x', function()\n  echo('x'\nend)", "syntax:3: ')' expected (to close '(' at line 2)"},
        {"runtime", "local x = nil\nx.y = 1", "runtime:2: attempt to index a nil value"},
        {"pattern", "\ntrigger('(%w+', function() end)", "pattern:2: unfinished capture"},
        {"set", "gag('[abc')", "set:1: malformed pattern (missing ']')"},
        {"capture index", "gag('(a)%2')", "capture index:1: invalid capture index %2"},
        {"regex", "trigger('re:(a', function() end)", "regex:1: bad regular expression"},
        {"colour", "highlight('x', 'mauve')", "colour:1: unknown colour \"mauve\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptSet set;
        set.scripts.push_back(Named(c.name, c.body));
        // A healthy script behind the failing one; its "pong" shows that loading went on and that
        // the engine still works afterwards.
        set.scripts.push_back(Named("after", "trigger('ping', function() send('pong') end)"));
        ScriptLimits limits;
        // Small enough that the endless loops end quickly. The memory limit of 8 << 20 is 8388608
        // bytes, which the messages call 8 MB.
        limits.instructions = 1000000;
        limits.memoryBytes = 8 << 20;
        host.events.clear();
        // Built by hand because Load makes a set of one script, always named "Test", and here two
        // scripts with names of their own are needed.
        engine = std::make_unique<ScriptEngine>(host, limits);
        engine->Load(set);
        // A single error, even from the loops that catch errors and would raise the next one at
        // once.
        ASSERT_EQ(host.Errors().size(), 1u);
        EXPECT_NE(host.Errors()[0].Find(wxString(c.name) + ":"), wxNOT_FOUND) << host.Errors()[0];
        EXPECT_NE(host.Errors()[0].Find(c.error), wxNOT_FOUND) << host.Errors()[0];
        // What the stopped script had allocated must be given back: less than half of the limit
        // may still be in use, or the scripts after it would run short.
        EXPECT_LT(engine->MemoryUsed(), size_t(4) << 20);
        host.events.clear();
        Line("ping");
        EXPECT_EQ(host.events, std::vector<wxString>{"send:pong"});
    }
}

TEST_F(ScriptEngineTest, AnErrorInATriggerIsToldOnceWithItsScriptAndLine)
{
    Load("trigger('hit', function()\n  local n = nil\n  return n + 1\nend)\n"
         "trigger('loop', function() while true do end end)");
    // The trigger fails on each of the three lines, but the player reads the message once.
    for (int i = 0; i < 3; ++i) Line("a hit");
    ASSERT_EQ(host.Errors(), std::vector<wxString>{"Test:3: attempt to perform arithmetic on a nil value (local 'n')"});
    host.events.clear();
    for (int i = 0; i < 2; ++i) Line("loop");
    ASSERT_EQ(host.Errors().size(), 1u);
    EXPECT_TRUE(host.Errors()[0].StartsWith("Test:5: stopped: it ran longer than")) << host.Errors()[0];

    // Triggers that fire on one line each answer for themselves: one that fails or runs too long stops
    // alone, and the next runs with the whole instruction limit.
    ScriptLimits limits;
    // Each of the first two loops goes round 150000 times, at one instruction or more per round.
    // Together they would pass 200000, so "second" can be echoed only if the count starts anew for
    // each trigger.
    limits.instructions = 200000;
    Load("trigger('x', function() for i = 1, 150000 do end echo('first') end)\n"
         "trigger('x', function() for i = 1, 150000 do end echo('second') end)\n"
         "trigger('x', function() error('third') end)\n"
         "trigger('x', function() while true do end end)\n"
         "trigger('x', function() echo('fifth') end)",
         limits);
    host.events.clear();
    Line("x");
    // Errors travel in the same stream as the effects of the triggers, so each stands at the
    // position of the trigger that raised it, between the echoes of its neighbours.
    ASSERT_EQ(host.events.size(), 5u);
    EXPECT_EQ(host.events[0], "echo:first");
    EXPECT_EQ(host.events[1], "echo:second");
    EXPECT_TRUE(host.events[2].StartsWith("echo:Script error: Test:3: third")) << host.events[2];
    EXPECT_TRUE(host.events[3].StartsWith("echo:Script error: Test:4: stopped: it ran longer than 200000"))
        << host.events[3];
    EXPECT_EQ(host.events[4], "echo:fifth");
}

TEST_F(ScriptEngineTest, TheSandboxHasNoFilesProcessOrInternals)
{
    // The checks speak up only when something forbidden is found, so each breach would add an
    // event to the list below. Loading text at run time stays allowed, but the string that starts
    // like a precompiled chunk is refused: load gives nil and a message there and does not raise
    // an error.
    Load("for _, name in ipairs({'io', 'os', 'package', 'debug', 'require', 'dofile', 'loadfile'}) do\n"
         "  if _G[name] ~= nil then echo('has ' .. name) end\n"
         "end\n"
         "if string.dump then echo('has string.dump') end\n"
         "local ok, err = load('\\27Lua\\84\\0')\n"
         "if ok then echo('loaded bytecode') else echo('refused: ' .. err) end\n"
         "echo(load('return 1 + 1')())\n"
         "print('a', 1, nil)\n");
    EXPECT_EQ(host.events, (std::vector<wxString>{"echo:refused: attempt to load a binary chunk (mode is 't')",
                                                  "echo:2", "echo:a\t1\tnil"}));
}

TEST_F(ScriptEngineTest, ScriptsAndGroupsThatAreOffDoNotRun)
{
    // Three ways to stand: "a" is on in a group that is on, "b" is on but its group is off, and
    // "c" is off itself although its group is on. Both switches must be on for a script to run.
    ScriptSet set;
    set.scripts.push_back(Named("a", "echo('a')", "g1"));
    set.scripts.push_back(Named("b", "echo('b')", "g2"));
    set.scripts.push_back(Named("c", "echo('c')", "g1"));
    set.scripts[2].enabled = false;
    set.groupsOff.insert("g2");
    engine = std::make_unique<ScriptEngine>(host);
    engine->Load(set);
    EXPECT_EQ(host.events, std::vector<wxString>{"echo:a"});
    // The script that ran registered no trigger, highlight or gag, so the engine reports that it
    // has no interest in lines.
    EXPECT_FALSE(engine->WatchesLines());
}

// The engine's C++ code raises Lua errors while objects with destructors are alive (a pattern being
// registered, a message being made): the Lua it links must unwind them, as a C++ exception does, and
// not jump over them as the C build's longjmp would.
TEST(ScriptEngineLua, ALuaErrorUnwindsTheCppObjectsOfTheFunctionThatRaisedIt)
{
    // Static so that the destructor of the local struct may name it. The lambda below must capture
    // nothing, or it would not convert to a plain Lua C function.
    static bool destroyed;
    struct Guard
    {
        ~Guard() { destroyed = true; }
    };
    // A static keeps its value when the test is repeated in one process, so it has to be reset
    // before the guard exists.
    destroyed = false;
    lua_State* L = luaL_newstate();
    lua_pushcfunction(L, [](lua_State* L) -> int {
        Guard guard;
        const std::string owned(100, 'x');   // on the heap: a skipped destructor leaks it
        return luaL_error(L, "raised with %d bytes held", static_cast<int>(owned.size()));
    });
    // No arguments, no results and no message handler: the error leaves only its message on the
    // stack, which the next check reads from the top.
    EXPECT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRRUN);
    // luaL_error puts a position in front only when the function that raised the error is Lua
    // code. This one is C++, so the text is exact.
    EXPECT_STREQ(lua_tostring(L, -1), "raised with 100 bytes held");
    EXPECT_TRUE(destroyed);
    lua_close(L);
}

} // namespace

// The cheap test that spares most lines a real match must never turn down a line that matches.
TEST(ScriptPattern, ThePrefilterPassesEveryMatchingLineAndTurnsDownOthers)
{
    // A pattern with a line it matches and, where possible, a line that the cheap test alone has
    // to reject.
    struct Case
    {
        const char* pattern;
        const char* matching;
        const char* other;   // a line without the pattern's plain stretch (nullptr: no stretch is sure)
    };
    // The plain stretch must be in every match, so optional parts break it: "colou?r of" can count
    // on "colo" and "r of", but not on the u. Alternatives, case-insensitive parts and text after
    // (*ACCEPT) promise nothing, and (?x) makes blanks and the # comment vanish from the pattern.
    // In \Qa.b\E+c the plus repeats just the b. "^x" must turn down "yx", which holds the x but
    // not at its start.
    const Case cases[] = {
        {"re:^(\\w+) (casts|utters) the words 'x'", "Bob utters the words 'x'", "Bob utters words"},
        {"re:\\bdragon\\b corpse", "a dragon corpse", "a dragon"},
        {"re:colou?r of", "color of", "cool"},
        {"re:ab+c", "abbbc", "ac"},
        {"re:a\\.b\\+c", "a.b+c", "ab+c"},
        {"re:x{0}yes", "yes", "no"},
        {"re:\\x41BC", "ABC", nullptr},
        {"re:\\p{Lu}ob says", "Bob says", nullptr},
        {"re:(?i)hello", "HELLO", nullptr},
        {"re:hello|bye", "bye", nullptr},
        {"re:[[:digit:]]+ gold", "12 gold", nullptr},
        {"re:[]x] marks", "] marks", "] signs"},
        {"re:caf\xc3\xa9 au lait", "caf\xc3\xa9 au lait", "cafe ou lait"},
        {"^Your %a+ (%a+) the (.-)! %[(%d+)%]$", "Your sword hits the rat! [3]", "My sword hits the rat! [3]"},
        {"colou?r of", "color of", "cool"},
        {"%d+ gold", "12 gold", "12 silver"},
        {"[%]x] marks", "] marks", "] signs"},
        {"%bxy and", "xay and", "xay or"},
        {"%f[%w]the end", "the end", "the start"},
        {"a*b", "b", nullptr},
        {"(%w+) drops? an? sword", "Bob drop a sword", "Your sword hits"},
        {"re:^(\\w+) hits (\\w+) with a sword", "Bob hits Al with a sword", "Bob hits Al with a stick"},
        {"^x", "xy", "yx"},
        {"re:\\d{2,3} gold", "You have 150 gold", "You have 150 silver"},
        {"re:a{0}cd", "cd", "ad"},
        {"re:ab{0,1}cd", "acd", "abd"},
        {"re:\\Qa.b\\E+c", "a.bbc", "a.c"},
        {"re:\\Q.x\\E", ".x", "x."},
        {"re:x(?i)abc", "xABC", nullptr},
        {"re:(?i:ab)cd", "ABcd", "ABce"},
        {"re:\\x{41}BC", "ABC", "ABD"},
        {"re:\\p{Lu}ob says", "Bob says", "Bob said"},
        {"re:[[:alpha:]]+ hits (?:you|him)", "orc hits you", "orc misses you"},
        {"re:you (*ACCEPT)hit", "you ", nullptr},
        {"re:(?x) a b # c", "ab", nullptr},
        {"re:sword{ 2}", "sword{ 2}", "swore"},   // read as plain text by older PCRE2, a quantifier by newer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        const ScriptPattern pattern(c.pattern);
        // Checked first and fatally: a pattern that did not compile would make the checks after it
        // meaningless.
        ASSERT_EQ(pattern.Error(), "");
        EXPECT_TRUE(pattern.MayMatch(c.matching));
        std::vector<ScriptPattern::Span> spans;
        std::string error;
        // Proves that the line really matches, so that letting it pass above was required and not
        // just a lucky guess.
        EXPECT_EQ(pattern.Find(c.matching, 0, spans, error), ScriptPattern::Result::Match);
        // A null entry claims nothing: the cheap test may pass lines that do not match, since the
        // real match still follows.
        if (c.other) {
            EXPECT_FALSE(pattern.MayMatch(c.other));
        }
    }
}

// The index that picks the patterns a line may match, among many with pairs in common, must let through
// every pattern that matches, in order, and only few that do not.
TEST(ScriptPattern, TheIndexOfManyPatternsLetsThroughEveryOneThatMatchesInOrder)
{
    std::vector<std::string> texts;
    // Each monster gives four patterns that share most of their byte pairs, so the index has to
    // tell them apart by more than a common start.
    for (const char* monster : {"bandit", "goblin", "troll", "orc", "giant rat"}) {
        texts.push_back(std::string("The ") + monster + " dies");
        texts.push_back(std::string(monster) + " arrives");
        texts.push_back(std::string("re:\\b") + monster + "\\b corpse");
        texts.push_back(monster);
    }
    // These differ in the weapon alone; everything around it is the same in all three.
    for (const char* weapon : {"sword", "axe", "fists"})
        texts.push_back(std::string("^The (.-) (%a+) you with its ") + weapon + "! %[(%d+)%]$");
    texts.push_back("a*b");      // no pair: always looked at
    texts.push_back("^xy");      // one pair
    texts.push_back("re:o|t");   // no pair sure
    // With 26 patterns before it, spell0 has index 26, spell38 has 64 and spell69 has 95.
    // Candidates are thus found on both sides of bit 64.
    for (int i = 0; i < 70; ++i) texts.push_back("spell" + std::to_string(i));   // past one word of bits
    std::vector<ScriptPattern> patterns;
    for (const std::string& text : texts) patterns.emplace_back(text);
    std::vector<const ScriptPattern*> pointers;
    // Taken in a loop of its own, after the vector has stopped growing: adding a pattern may move
    // the earlier ones and leave their addresses dangling.
    for (const ScriptPattern& pattern : patterns) pointers.push_back(&pattern);
    PatternIndex index;
    index.Build(pointers);
    // Patterns without a sure pair count as well, so indexes from the index, from patterns and
    // from texts all mean the same entry.
    ASSERT_EQ(index.Size(), patterns.size());

    // "spell7 and spell69" matches three patterns, because spell6 is part of spell69. The empty
    // line has no pairs at all and must still be handled.
    const char* const lines[] = {"The goblin dies", "The giant rat arrives", "A troll corpse lies here. The orc dies",
                                 "The bandit hits you with its fists! [12]", "xyz", "spell7 and spell69", "", "nothing"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        BytePairs pairs;
        // The pairs of a line are collected once and then serve all patterns, which is what makes
        // the index cheaper than asking each one.
        pairs.Build(line);
        std::vector<size_t> visited;
        index.ForEachCandidate(pairs, [&visited](size_t i) { visited.push_back(i); });
        EXPECT_TRUE(std::is_sorted(visited.begin(), visited.end()));
        std::vector<size_t> matching;
        // Runs every pattern in full as the yardstick: whatever matches here must also have been
        // visited.
        for (size_t i = 0; i < patterns.size(); ++i) {
            std::vector<ScriptPattern::Span> spans;
            std::string error;
            if (patterns[i].Find(line, 0, spans, error) == ScriptPattern::Result::Match) {
                matching.push_back(i);
                EXPECT_NE(std::find(visited.begin(), visited.end(), i), visited.end()) << texts[i];
            }
        }
        // Without an upper bound an index that visits everything would pass. Of 96 patterns at
        // most 8 may be looked at in vain, also on a line that matches none.
        EXPECT_LE(visited.size(), matching.size() + 8);
    }
}
