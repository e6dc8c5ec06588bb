// Hostile and runaway scripts: each is stopped, with a message naming it, within the engine's own
// limits, and the client goes on. Every script runs on the test's thread as the client runs it on its
// window's; a watchdog fails the program when one is not stopped.
#include "scripting/ScriptEngine.h"
#include "tests/support/ScriptTestHost.h"
#include "tests/support/StockLua.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using testsupport::Named;
using testsupport::OneScript;
using testsupport::RecordingHost;
using testsupport::Watchdog;

// Time a watchdog gives one script: far more than the limits let it run, also on a loaded machine.
constexpr int kWatchdogSeconds = 120;

// A clock the test moves, and that may move by itself at each reading.
class FakeClock : public ScriptClock
{
public:
    uint64_t Milliseconds() override { return now += step; }
    uint64_t now = 1000000;
    uint64_t step = 0;
};

ScriptLimits TestLimits()
{
    ScriptLimits limits;
    limits.instructions = 1000000;
    limits.milliseconds = 300;
    limits.memoryBytes = 96 << 20;
    return limits;
}

struct Outcome
{
    std::vector<wxString> errors;
    std::vector<wxString> events;
    size_t memory;
    bool stillWorks;   // a trigger of a later script still answers
};

// Loads the script and a well-behaved one after it, under the limits, then sends a line through.
Outcome RunHostile(const wxString& name, const wxString& body, const ScriptLimits& limits,
                   ScriptClock& clock = ScriptClock::System())
{
    Watchdog watchdog(name.utf8_string(), kWatchdogSeconds);
    RecordingHost host;
    Outcome outcome;
    {
        ScriptSet set = OneScript(name, body);
        set.scripts.push_back(Named("after", "trigger('^ping$', function() send('pong') end)"));
        ScriptEngine engine(host, limits, clock);
        engine.Load(set);
        outcome.errors = host.Errors();
        outcome.events = host.events;
        outcome.memory = engine.MemoryUsed();
        host.events.clear();
        engine.OnLine("ping");
        engine.DeliverQueued();
        outcome.stillWorks = host.events == std::vector<wxString>{"send:pong"};
    }   // and the engine closes: no finalizer of the script may hold that up
    return outcome;
}

TEST(ScriptLimits, LibraryLoopsOverACountTheScriptChoosesAreStopped)
{
    struct Case
    {
        const char* name;
        const char* body;
        const char* error;   // after "name:1: "
    };
    const Case cases[] = {
        {"move", "table.move({}, 1, math.maxinteger // 2, 2)", "stopped: it ran longer than 1000000 instructions"},
        {"insert", "table.insert(setmetatable({}, {__len = function() return math.maxinteger - 1 end}), 1, 'x')",
         "stopped: it ran longer than 1000000 instructions"},
        {"remove", "table.remove(setmetatable({}, {__len = function() return math.maxinteger end}), 1)",
         "stopped: it ran longer than 1000000 instructions"},
        {"concat", "table.concat(setmetatable({}, {__index = table.concat}), '', 1, math.maxinteger)",
         "stopped: it ran longer than 1000000 instructions"},
        {"sort", "table.sort(setmetatable({}, {__len = function() return 2^31 - 2 end}), rawequal)",
         "bad argument #1 to 'sort' (a table whose length comes from __len cannot be sorted)"},
        {"finalizer", "setmetatable({}, {__gc = function() while true do end end})\ncollectgarbage()",
         "bad argument #2 to 'setmetatable' (__gc is not available to scripts"},
        {"alias loop", "alias('^x$', function() end)\nwhile true do send('x') end", "stopped: it "},
        {"echo flood", "for i = 1, 1500 do echo(('x'):rep(100000)) end", "stopped: it wrote more than 1 MB in one call"},
        {"send flood", "for i = 1, 5000 do send('north') end", "stopped: it sent more than 1000 commands in one call"},
    };
    ScriptLimits limits = TestLimits();
    limits.milliseconds = 60000;   // what stops them is what they do, not the time it takes
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunHostile(c.name, c.body, limits);
        ASSERT_EQ(outcome.errors.size(), 1u);
        EXPECT_TRUE(outcome.errors[0].StartsWith(wxString(c.name) + ":")) << outcome.errors[0];
        EXPECT_NE(outcome.errors[0].Find(c.error), wxNOT_FOUND) << outcome.errors[0];
        EXPECT_TRUE(outcome.stillWorks);
        EXPECT_LT(outcome.memory, size_t(8) << 20);
        EXPECT_LE(std::count_if(outcome.events.begin(), outcome.events.end(),
                                [](const wxString& e) { return e.StartsWith("echo:x") || e.StartsWith("send:"); }),
                  1000);   // the echoes of a megabyte, the commands of one call
    }
    // What the script asked for, done at once where it is nothing to do.
    const Outcome empty = RunHostile("empty", "echo('[' .. string.rep('', math.maxinteger) .. ']' .. "
                                              "#string.rep('', math.maxinteger, ''))", limits);
    EXPECT_EQ(empty.events, std::vector<wxString>{"echo:[]0"});
}

// The checked functions do what Lua's own do, errors included, wherever they are inside their limits.
// (table.remove's position out of bounds is argument #2, where the Lua linked says #1.)
TEST(ScriptLimits, TheCheckedLibraryFunctionsAgreeWithLuasOwn)
{
    testsupport::ExpectSameAsStockLua(std::string(testsupport::kShow) + R"lua(
local function list(t) return '{' .. table.concat(t, ',', 1, select('#', table.unpack(t))) .. '}' end
local cases = {
  function() return string.rep('ab', 3) end, function() return string.rep('ab', 3, ', ') end,
  function() return string.rep('x', 0) end, function() return string.rep('x', -1) end,
  function() return string.rep('', 5, '-') end, function() return string.rep('abc', 1, '-') end,
  function() local s = string.rep('xyz', 1001, '..') return #s, s:sub(1, 12), s:sub(-12) end,
  function() return ('ab'):rep(7, '') end, function() return string.rep('x', math.maxinteger, 'yy') end,
  function() return string.rep('x', 2.5) end, function() return string.rep() end, function() return string.rep('x') end,
  function() return string.rep(12, 2, 3) end, function() return ('\0'):rep(3, '\0') == '\0\0\0\0\0' end,
  function() local t = {1, 2, 3} table.insert(t, 'x') table.insert(t, 1, 'y') return list(t) end,
  function() local t = {1, 2, 3} table.insert(t, 4, 'z') return list(t) end,
  function() table.insert({1, 2, 3}, 5, 'z') end, function() table.insert({1, 2, 3}, 0, 'z') end,
  function() table.insert({}) end, function() table.insert({}, 1, 2, 3) end, function() table.insert('s', 1) end,
  function() table.insert({}, 'a', 1) end,
  function() local t = {1, 2, 3} return table.remove(t), list(t) end,
  function() local t = {1, 2, 3} return table.remove(t, 1), list(t) end,
  function() local t = {1, 2, 3} return table.remove(t, 4), list(t) end,
  function() return table.remove({}) end, function() return table.remove({}, 0) end,
  function() local t = setmetatable({}, {__len = function() return 2 end, __index = function(_, k) return k * 10 end})
    return table.remove(t, 1), rawget(t, 1), rawget(t, 2) end,
  function() return list(table.move({1, 2, 3}, 1, 3, 2)) end, function() return list(table.move({1, 2, 3}, 2, 3, 1)) end,
  function() return list(table.move({1, 2, 3}, 1, 3, 3, {})) end, function() return list(table.move({}, 1, 0, 5)) end,
  function() return table.move({}, 1, 2) end, function() return table.move({}, 0, math.maxinteger, 1) end,
  function() return table.concat({1, 2, 3}) end, function() return table.concat({1, 2, 3}, ', ') end,
  function() return table.concat({1, 2, 3}, ', ', 2) end, function() return table.concat({1, 2, 3}, ', ', 2, 3) end,
  function() return table.concat({1, 2, 3}, '', 3, 2) end, function() return table.concat({1, {}, 3}) end,
  function() return table.concat('x') end, function() return table.concat({}, 1, 2) end,
  function() return table.concat({'a', 'b'}, nil, nil, 1) end,
  function() return table.unpack({1, 2, 3}) end, function() return table.unpack({1, 2, 3}, 2, 5) end,
  function() return table.unpack({}, 1, 1e7) end,
  function() local t = {3, 1, 2} table.sort(t) return list(t) end,
  function() local t = {3, 1, 2} table.sort(t, function(a, b) return a > b end) return list(t) end,
  function() table.sort({1, 'x'}) end, function() table.sort('x') end,
  function() return setmetatable({}, {__index = {a = 1}}).a end, function() return getmetatable(setmetatable({}, nil)) end,
  function() return setmetatable({}, 5) end,
  function() return setmetatable(setmetatable({}, {__metatable = 'locked'}), {}) end,
  function() return utf8.len('caf\195\169'), utf8.len({}) end, function() return tonumber('0x10'), tonumber('z', 36) end,
  function() return tonumber() end, function() return rawequal('a', 'a') end, function() return collectgarbage('bogus') end,
}
local lines = {}
for i, case in ipairs(cases) do
  local ok, a, b, c = pcall(case)
  -- A checked function names the library's own that it hands the work to in full: 'table.move'.
  lines[#lines + 1] = i .. ' ' .. (ok and show(a, b, c) or 'error: ' .. tostring(a):gsub('^.-:%d+: ', ''):gsub("to '%w+%.", "to '"))
end
return table.concat(lines, '\n')
)lua");
}

// Work that takes time in few instructions: long strings made, scanned or parsed in a loop, and full
// collections of a large heap. Each is stopped by the time it took.
TEST(ScriptLimits, ScriptsThatAreSlowWithoutManyInstructionsAreStoppedByTime)
{
    struct Case
    {
        const char* name;
        const char* body;
    };
    const Case cases[] = {
        {"rep", "while true do local s = ('x'):rep(1e7) end"},
        {"concatenation", "local s = ('x'):rep(1e7)\nwhile true do local t = s .. 'y' end"},
        {"utf8.len", "local s = ('x'):rep(3e7)\nwhile true do local n = utf8.len(s) end"},
        {"plain find", "local s = ('x'):rep(3e7)\nwhile true do local n = s:find('y', 1, true) end"},
        {"load", "local s = (' '):rep(3e7)\nwhile true do load(s) end"},
        {"collect", "local t = {}\nfor i = 1, 3e5 do t[i] = {} end\nwhile true do collectgarbage() end"},
    };
    ScriptLimits limits = TestLimits();
    limits.instructions = 100000000;   // the time, not the instructions, must stop them
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunHostile(c.name, c.body, limits);
        ASSERT_EQ(outcome.errors.size(), 1u);
        EXPECT_TRUE(outcome.errors[0].StartsWith(wxString(c.name) + ":")) << outcome.errors[0];
        EXPECT_NE(outcome.errors[0].Find("stopped: it ran longer than 300 ms"), wxNOT_FOUND) << outcome.errors[0];
        EXPECT_TRUE(outcome.stillWorks);
    }
}

// The clock is looked at in the instruction hook and in the library's loops: a clock that moves 10 ms at
// each look stops a loop of either after about a hundred looks, whatever the instruction limit.
TEST(ScriptLimits, TheTimeLimitIsLookedAtInTheHookAndInLibraryCalls)
{
    FakeClock clock;
    clock.step = 10;
    ScriptLimits limits;
    limits.milliseconds = 1000;
    for (const char* body : {"while true do end", "for i = 1, 150 do local s = ('x'):rep(10) end",
                             "for i = 1, 150 do table.concat({}) end"}) {
        SCOPED_TRACE(body);
        const Outcome outcome = RunHostile("clock", body, limits, clock);
        ASSERT_EQ(outcome.errors.size(), 1u);
        EXPECT_NE(outcome.errors[0].Find("stopped: it ran longer than 1000 ms"), wxNOT_FOUND) << outcome.errors[0];
    }
    // A script that looks less often than the limit runs to its end.
    clock.step = 0;
    EXPECT_TRUE(RunHostile("clock", "for i = 1, 150 do local s = ('x'):rep(10) end", limits, clock).errors.empty());
}

TEST(ScriptLimits, HandlersCountAgainstTheScriptsLimits)
{
    // 300,000 highlights in one call: the number of handlers is bounded.
    ScriptLimits limits = TestLimits();
    limits.instructions = 100000000;
    limits.milliseconds = 60000;
    Outcome many = RunHostile("many", "for i = 1, 300000 do highlight('word' .. i, 'red') end", limits);
    ASSERT_EQ(many.errors.size(), 1u);
    EXPECT_EQ(many.errors[0],
              "many:1: too many handlers: the scripts may make at most 10000 triggers, aliases, highlights and gags");
    EXPECT_TRUE(many.stillWorks);   // the script failed at load, and its handlers went with it

    // Large compiled expressions: their memory counts against the scripts' cap.
    limits.memoryBytes = 16 << 20;
    const Outcome large = RunHostile(
        "large", "for i = 1, 10000 do highlight('re:' .. ('(?:ab|cd[e-h]+x)'):rep(300) .. i, 'red') end", limits);
    ASSERT_EQ(large.errors.size(), 1u);
    EXPECT_EQ(large.errors[0], "large: stopped: the scripts used more than 16 MB of memory");

    // A trigger that makes handlers on each line reaches the bound and says so once; each line is matched
    // with what there is, without the work growing with the square of the handlers.
    Watchdog watchdog("a trigger that makes handlers", kWatchdogSeconds);
    RecordingHost host;
    ScriptLimits growLimits = TestLimits();
    growLimits.milliseconds = 60000;   // what stops it is the bound on handlers, however slow the machine
    ScriptEngine engine(host, growLimits);
    engine.Load(OneScript("Grow", "n = 0\ntrigger('line', function() for i = 1, 500 do n = n + 1 "
                                  "highlight('^w' .. n .. '$', 'red') end end)"));
    for (int i = 0; i < 40; ++i) {
        engine.OnLine(wxString::Format("line %d", i));
        engine.DeliverQueued();
    }
    ASSERT_EQ(host.Errors().size(), 1u);
    EXPECT_TRUE(host.Errors()[0].StartsWith("Grow:2: too many handlers")) << host.Errors()[0];
    // The first and the last that were made are there; the one past the bound was never made.
    for (const char* line : {"w1", "w9999"}) EXPECT_EQ(engine.OnLine(line).highlights.size(), 1u) << line;
    EXPECT_TRUE(engine.OnLine("w10000").highlights.empty());
}

TEST(ScriptLimits, WhatWaitsToBeWrittenCountsAgainstTheMemoryLimit)
{
    // Each trigger may write its megabyte, but a batch of lines cannot pile up more than the scripts may hold.
    Watchdog watchdog("a batch of echoes", kWatchdogSeconds);
    RecordingHost host;
    ScriptLimits limits = TestLimits();
    limits.memoryBytes = 32 << 20;
    ScriptEngine engine(host, limits);
    engine.Load(OneScript("Echo", "big = ('x'):rep(900000)\ntrigger('^flood', function() echo(big) end)"));
    std::vector<std::string> texts(100, "flood");
    std::vector<ScriptLine> lines;
    for (const std::string& text : texts) lines.push_back({text, text.size()});
    engine.OnLines(lines);
    EXPECT_LT(engine.MemoryUsed(), size_t(32) << 20);
    engine.DeliverQueued();
    EXPECT_LT(host.Count("echo:xxx"), 100u);
    EXPECT_GT(host.Count("echo:xxx"), 1u);
    ASSERT_EQ(host.Errors().size(), 1u);
    EXPECT_EQ(host.Errors()[0], "Echo:2: stopped: the scripts used more than 32 MB of memory");
    EXPECT_LT(engine.MemoryUsed(), size_t(4) << 20);
}

TEST(ScriptLimits, ScriptsOpenABoundedNumberOfFilterWindowsInASession)
{
    Watchdog watchdog("filter windows", kWatchdogSeconds);
    RecordingHost host;
    ScriptEngine engine(host, TestLimits());
    const wxString body = "for i = 1, 2000 do filter('Window ' .. i, 'text') end";
    engine.Load(OneScript("Windows", body));
    engine.Load(OneScript("Windows", "filter('Window 3', 'again')\n" + body));   // reloaded: the names stay counted
    std::set<wxString> windows;
    for (const wxString& e : host.events)
        if (e.StartsWith("filter:")) windows.insert(e.AfterFirst(':').BeforeFirst(':'));
    EXPECT_EQ(windows.size(), 20u);
    EXPECT_EQ(host.Count("filter:Window 3:again"), 1u);
    ASSERT_EQ(host.Errors().size(), 2u);   // once at each load
    EXPECT_EQ(host.Errors()[0],
              "Windows:1: the scripts may write to at most 20 filter windows: \"Window 21\" was not opened");
}

TEST(ScriptLimits, ScriptsThatFailAtLoadAreListed)
{
    RecordingHost host;
    ScriptLimits limits = TestLimits();
    ScriptEngine engine(host, limits);
    ScriptSet set;
    set.scripts.push_back(Named("good", "trigger('x', function() end)"));
    set.scripts.push_back(Named("loops", "while true do end"));
    set.scripts.push_back(Named("syntax", "trigger("));
    set.scripts.push_back(Named("fails", "trigger('boom', function() send('boom') end)\nerror('no')"));
    set.scripts.push_back(Named("off", "while true do end"));
    set.scripts.back().enabled = false;
    engine.Load(set);
    const std::vector<ScriptFailure>& failures = engine.LoadFailures();
    ASSERT_EQ(failures.size(), 3u);
    EXPECT_EQ(failures[0].index, 1u);
    EXPECT_EQ(failures[0].script, "loops");
    EXPECT_EQ(failures[0].message, "Script error: loops:1: stopped: it ran longer than 1000000 instructions");
    EXPECT_EQ(failures[1].script, "syntax");
    EXPECT_EQ(failures[2].script, "fails");
    EXPECT_EQ(failures[2].message, "Script error: fails:2: no");
    // What a script made before it failed is gone with it.
    host.events.clear();
    engine.OnLine("boom");
    engine.DeliverQueued();
    EXPECT_TRUE(host.events.empty());
    EXPECT_TRUE(engine.WatchesLines());   // the good script's trigger
    engine.Load(OneScript("good", "echo('fine')"));
    EXPECT_TRUE(engine.LoadFailures().empty());
}

} // namespace

namespace {

TEST(SendLoopGuard, RefusesTheRepeatsAndTheRateOfALoop)
{
    using Verdict = SendLoopGuard::Verdict;
    SendLoopGuard::Limits limits;
    limits.perSecond = 5;
    limits.repeats = 3;
    limits.repeatGapMilliseconds = 1000;
    struct Step
    {
        int trigger;          // 0: no trigger's
        const char* command;
        uint64_t at;
        Verdict verdict;
    };
    const std::vector<std::vector<Step>> runs = {
        // The same command from the same trigger, each soon after the last: the third is refused, and so
        // is every one after it until the trigger rests.
        {{1, "eat", 0, Verdict::Send}, {1, "eat", 900, Verdict::Send}, {1, "eat", 1800, Verdict::Repeating},
         {1, "eat", 2700, Verdict::Repeating}, {1, "eat", 3700, Verdict::Send}},
        // Another command, or another trigger, in between is no repeat.
        {{1, "eat", 0, Verdict::Send}, {1, "drink", 10, Verdict::Send}, {1, "eat", 20, Verdict::Send},
         {2, "eat", 30, Verdict::Send}, {1, "eat", 1200, Verdict::Send}},
        // More than five commands within a second, from any sender, are too fast.
        {{0, "a", 0, Verdict::Send}, {0, "b", 100, Verdict::Send}, {0, "c", 200, Verdict::Send},
         {1, "d", 300, Verdict::Send}, {2, "e", 400, Verdict::Send}, {0, "f", 999, Verdict::TooFast},
         {0, "g", 1100, Verdict::Send}},
    };
    for (size_t r = 0; r < runs.size(); ++r) {
        SCOPED_TRACE(r);
        SendLoopGuard guard(limits);
        SendLoopGuard::Repeats triggers[3];
        for (const Step& step : runs[r]) {
            SCOPED_TRACE(step.at);
            EXPECT_EQ(guard.Check(step.trigger ? &triggers[step.trigger] : nullptr, step.command, step.at),
                      step.verdict);
        }
    }
}

TEST(ScriptLimits, ATriggerThatSendsWhatTheGameEchoesIsStoppedWithANote)
{
    FakeClock clock;
    RecordingHost host;
    ScriptEngine engine(host, ScriptLimits(), clock);
    engine.Load(OneScript("Echo", "trigger('^You say', function() send('say hello') end)"));
    auto echoOfTheGame = [&] {
        engine.OnLine("You say 'hello'");
        engine.DeliverQueued();
        clock.now += 80;   // the game's answer to each command
    };
    for (int i = 0; i < 30; ++i) echoOfTheGame();
    EXPECT_EQ(host.Count("send:"), 19u);
    ASSERT_EQ(host.Errors().size(), 1u);
    EXPECT_EQ(host.Errors()[0], "Echo:1: this trigger sent \"say hello\" 20 times in a row, each within 1000 ms of the "
                                "last, which looks like a loop: it was not sent again");
    // After a rest the trigger sends again.
    clock.now += 5000;
    host.events.clear();
    echoOfTheGame();
    EXPECT_EQ(host.events, std::vector<wxString>{"send:say hello"});

    // Different commands, faster than any player's triggers send them.
    clock.now += 5000;
    engine.Load(OneScript("Walk", "trigger('^go (%d+)', function(n) send('walk ' .. n) end)"));
    host.events.clear();
    std::vector<std::string> texts;
    for (int i = 0; i < 150; ++i) texts.push_back("go " + std::to_string(i));
    std::vector<ScriptLine> lines;
    for (const std::string& text : texts) lines.push_back({text, text.size()});
    engine.OnLines(lines);
    engine.DeliverQueued();
    EXPECT_EQ(host.Count("send:"), 100u);
    ASSERT_EQ(host.Errors().size(), 1u);
    EXPECT_EQ(host.Errors()[0], "Walk:1: triggers and timers sent more than 100 commands within a second, which "
                                "looks like a loop: no more are sent until they slow down");
}

} // namespace
