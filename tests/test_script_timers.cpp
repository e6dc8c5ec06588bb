// Timers (after, every) and keys (key) of scripts, on the engine alone: the clock is the test's, and the
// host's wake-ups are written down instead of waited for.
#include "scripting/ScriptEngine.h"
#include "tests/support/ScriptTestHost.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::Named;
using testsupport::OneScript;
using testsupport::RecordingHost;

class TestClock : public ScriptClock
{
public:
    uint64_t Milliseconds() override { return now; }
    uint64_t now = 1000000;
};

// An engine on the test's clock, whose host notes each wake it was asked for.
struct TimerFixture
{
    TestClock clock;
    RecordingHost host;
    ScriptEngine engine{host, ScriptLimits(), clock};

    // Moves the clock to `at` milliseconds after the start, wakes the engine, and gives what the timers did.
    std::vector<wxString> At(uint64_t at)
    {
        clock.now = 1000000 + at;
        host.events.clear();
        engine.RunTimers();
        return Done();
    }
    // The events but the wakes asked for.
    std::vector<wxString> Done() const
    {
        std::vector<wxString> done;
        for (const wxString& e : host.events)
            if (!e.StartsWith("wake:")) done.push_back(e);
        return done;
    }
    std::vector<wxString> Wakes() const
    {
        std::vector<wxString> wakes;
        for (const wxString& e : host.events)
            if (e.StartsWith("wake:")) wakes.push_back(e);
        return wakes;
    }
};

using Events = std::vector<wxString>;

TEST(ScriptTimers, RunWhenTheyAreDueInTheOrderTheyAreDue)
{
    TimerFixture t;
    t.engine.Load(OneScript("Ticks", "after(2, function() echo('two') end)\n"
                                     "every(1, function() echo('every') end)\n"
                                     "after(0.5, function() echo('half') end)\n"
                                     "after(0, function() echo('now') end)"));
    EXPECT_TRUE(t.host.Errors().empty());
    // The host is asked to wake the engine for the first, no sooner than the event loop's next turns.
    EXPECT_EQ(t.host.events.front(), "wake:2000");
    EXPECT_EQ(t.host.events.back(), "wake:10");
    EXPECT_EQ(t.At(10), Events{"echo:now"});
    EXPECT_EQ(t.Wakes(), Events{"wake:490"});
    EXPECT_EQ(t.At(500), Events{"echo:half"});
    EXPECT_EQ(t.At(999), Events{});
    EXPECT_EQ(t.At(1000), Events{"echo:every"});
    // Due together: in the order they were made.
    EXPECT_EQ(t.At(2000), (Events{"echo:two", "echo:every"}));
    EXPECT_EQ(t.engine.ActiveTimers(), 1u);
    // Late by several intervals (a busy window): once, and then on time again.
    EXPECT_EQ(t.At(5500), Events{"echo:every"});
    EXPECT_EQ(t.Wakes(), Events{"wake:1000"});
    EXPECT_EQ(t.At(6400), Events{});
    EXPECT_EQ(t.At(6500), Events{"echo:every"});
}

TEST(ScriptTimers, AHandleCancelsItsTimerAlsoFromItsOwnFunction)
{
    TimerFixture t;
    t.engine.Load(OneScript("Cancel", R"lua(
local n = 0
local tick
tick = every(1, function()
  n = n + 1
  echo('tick ' .. n)
  if n == 3 then echo(tostring(tick:cancel())) end
end)
local later = after(1, function() echo('never') end)
every(1, function() echo('first cancelled: ' .. tostring(later:cancel())) end)
echo(tostring(later:cancel()) .. ' ' .. tostring(later:cancel()))
local other
after(0.5, function() echo('other: ' .. tostring(other:cancel())) end)
other = after(0.5, function() echo('cancelled by the one before') end)
echo(tostring(tick))
)lua"));
    ASSERT_TRUE(t.host.Errors().empty()) << t.host.Errors()[0];
    ASSERT_EQ(t.Done().size(), 2u);
    EXPECT_EQ(t.Done()[0], "echo:true false");
    EXPECT_TRUE(t.Done()[1].StartsWith("echo:timer: ")) << t.Done()[1];
    EXPECT_EQ(t.At(500), Events{"echo:other: true"});
    EXPECT_EQ(t.At(1000), (Events{"echo:tick 1", "echo:first cancelled: false"}));
    EXPECT_EQ(t.At(2000), (Events{"echo:tick 2", "echo:first cancelled: false"}));
    EXPECT_EQ(t.At(3000), (Events{"echo:tick 3", "echo:true", "echo:first cancelled: false"}));
    EXPECT_EQ(t.At(4000), Events{"echo:first cancelled: false"});
    EXPECT_EQ(t.engine.ActiveTimers(), 1u);
}

TEST(ScriptTimers, WrongArgumentsAndTheThousandAndFirstAreRefused)
{
    struct Case
    {
        const char* body;
        const char* error;   // after "Bad:1: "
    };
    const Case cases[] = {
        {"after(-1, function() end)", "bad argument #1 to 'after' (the delay must be from 0 to 604800 seconds)"},
        {"after(0/0, function() end)", "bad argument #1 to 'after' (the delay must be from 0 to 604800 seconds)"},
        {"after(1e300, function() end)", "bad argument #1 to 'after' (the delay must be from 0 to 604800 seconds)"},
        {"every(0, function() end)", "bad argument #1 to 'every' (the interval must be from 0.01 to 604800 seconds)"},
        {"every(1, 'north')", "bad argument #2 to 'every' (function expected, got string)"},
        {"after('soon', print)", "bad argument #1 to 'after' (number expected, got string)"},
        {"local t = after(1, print) t.cancel()", "bad argument #1 to 'cancel' (timer expected, got no value)"},
        {"getmetatable(after(1, print)).__gc = print", "attempt to index a string value"},
        {"for i = 1, 1001 do after(1, print) end",
         "too many timers: the scripts may have at most 1000 waiting at once"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        TimerFixture t;
        t.engine.Load(OneScript("Bad", c.body));
        ASSERT_EQ(t.host.Errors().size(), 1u);
        EXPECT_EQ(t.host.Errors()[0], wxString("Bad:1: ") + c.error);
        // The script failed at load: its timers went with it.
        EXPECT_EQ(t.engine.ActiveTimers(), 0u);
    }
    // A thousand are there, also when made by several scripts and by triggers; what ran frees its place.
    TimerFixture t;
    ScriptSet set;
    set.scripts.push_back(Named("Many", "for i = 1, 999 do after(1 + i / 1000, function() end) end"));
    set.scripts.push_back(Named("More", "after(1, function() end)\n"
                                        "trigger('^more$', function() after(5, function() echo('made by a trigger') end) end)"));
    t.engine.Load(set);
    EXPECT_TRUE(t.host.Errors().empty());
    EXPECT_EQ(t.engine.ActiveTimers(), 1000u);
    t.engine.OnLine("more");
    t.engine.DeliverQueued();
    ASSERT_EQ(t.host.Errors().size(), 1u);
    EXPECT_EQ(t.host.Errors()[0], "More:2: too many timers: the scripts may have at most 1000 waiting at once");
    t.At(1000);
    EXPECT_EQ(t.engine.ActiveTimers(), 999u);
    t.engine.OnLine("more");
    EXPECT_EQ(t.engine.ActiveTimers(), 1000u);
    EXPECT_EQ(t.At(6000), Events{"echo:made by a trigger"});
}

TEST(ScriptTimers, ATimerThatFailsStopsWithOneReportAndTheOthersGoOn)
{
    testsupport::Watchdog watchdog("timers that fail", 120);
    TimerFixture t;
    ScriptSet set;
    set.scripts.push_back(Named("Fails", "every(1, function() error('no luck') end)"));
    set.scripts.push_back(Named("Loops", "every(1, function() while true do end end)"));
    set.scripts.push_back(Named("Floods", "every(0.01, function() send('a') send('b') end)"));
    set.scripts.push_back(Named("Fine", "every(1, function() echo('fine') end)"));
    t.engine.Load(set);
    std::vector<wxString> errors;
    for (uint64_t at = 10; at <= 3000; at += 10) {
        t.At(at);
        for (const wxString& error : t.host.Errors()) errors.push_back(error);
    }
    // The flood reaches a hundred commands in its first half second, the others fail at their first run.
    EXPECT_EQ(errors, (Events{"Floods:1: triggers and timers sent more than 100 commands within a second, which "
                              "looks like a loop: no more are sent until they slow down",
                              "Fails:1: no luck", "Loops:1: stopped: it ran longer than 10000000 instructions"}));
    EXPECT_EQ(t.At(4000), Events{"echo:fine"});
    EXPECT_EQ(t.engine.ActiveTimers(), 1u);
}

TEST(ScriptTimers, StopWhenTheScriptsAreLoadedAgain)
{
    TimerFixture t;
    t.engine.Load(OneScript("Tick", "every(1, function() echo('old') end)"));
    EXPECT_EQ(t.At(1000), Events{"echo:old"});
    t.engine.Load(OneScript("Tick", "every(1, function() echo('new') end)"));
    EXPECT_EQ(t.engine.ActiveTimers(), 1u);
    EXPECT_EQ(t.At(2000), Events{"echo:new"});
    t.engine.Load(ScriptSet());
    EXPECT_EQ(t.At(3000), Events{});
    EXPECT_EQ(t.engine.ActiveTimers(), 0u);
}

// A host whose event loop runs while a script's call is in progress (a box it shows for an echo): a timer
// due then waits for the call to end, and nothing runs inside it.
TEST(ScriptTimers, AWakeInsideACallWaitsForItsEnd)
{
    class NestedLoopHost : public RecordingHost
    {
    public:
        ScriptEngine* engine = nullptr;
        void Echo(const wxString& text) override
        {
            RecordingHost::Echo(text);
            if (engine) engine->RunTimers();
        }
    };
    TestClock clock;
    NestedLoopHost host;
    ScriptEngine engine(host, ScriptLimits(), clock);
    host.engine = &engine;
    engine.Load(OneScript("Nested", "every(1, function() echo('a') echo('b') end)\n"
                                    "every(1, function() echo('c') end)"));
    clock.now += 1000;
    host.events.clear();
    engine.RunTimers();
    std::vector<wxString> done;
    for (const wxString& e : host.events)
        if (!e.StartsWith("wake:")) done.push_back(e);
    EXPECT_EQ(done, (Events{"echo:a", "echo:b", "echo:c"}));
    EXPECT_EQ(engine.ActiveTimers(), 2u);
}

} // namespace
