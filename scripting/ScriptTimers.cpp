// Timers scripts make with after() and every(): kept by the engine, run when the host wakes it on the
// event loop, each run a call under the limits of a trigger.
#include "scripting/ScriptEngine.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>

namespace {

// The registry's name of the metatable of timer handles.
constexpr const char* kTimerHandle = "timer";
// Longest delay or interval, in seconds: a week.
constexpr lua_Number kLongestDelay = 7 * 24 * 3600;
// Shortest interval of every(), in seconds.
constexpr lua_Number kShortestInterval = 0.01;
// Timers run at most this often (milliseconds), so that timers due at once or a timer that makes another
// due at once leave the event loop time to draw and to take keys.
constexpr uint64_t kShortestWake = 10;
// What a map's node holds besides the timer, roughly.
constexpr size_t kMapNode = 48;

} // namespace

void ScriptEngine::OpenTimers(lua_State* L)
{
    luaL_newmetatable(L, kTimerHandle);
    lua_newtable(L);
    lua_pushcfunction(L, &LuaCancelTimer);
    lua_setfield(L, -2, "cancel");
    lua_setfield(L, -2, "__index");
    // The handle's metatable stays the engine's: a script can neither change it nor add a finalizer.
    lua_pushliteral(L, "timer");
    lua_setfield(L, -2, "__metatable");
    lua_pop(L, 1);
}

int ScriptEngine::LuaAfter(lua_State* L) { return MakeTimer(L, false); }
int ScriptEngine::LuaEvery(lua_State* L) { return MakeTimer(L, true); }

int ScriptEngine::MakeTimer(lua_State* L, bool repeats)
{
    ScriptEngine& e = Of(L);
    const lua_Number seconds = luaL_checknumber(L, 1);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    const lua_Number shortest = repeats ? kShortestInterval : 0;
    if (!(seconds >= shortest && seconds <= kLongestDelay)) {   // NaN too
        return luaL_argerror(L, 1, lua_pushfstring(L, "%s must be from %s to %d seconds",
                                                   repeats ? "the interval" : "the delay", repeats ? "0.01" : "0",
                                                   static_cast<int>(kLongestDelay)));
    }
    if (e.m_timers.size() >= e.m_limits.timers) {
        return luaL_error(L, "too many timers: the scripts may have at most %d waiting at once",
                          static_cast<int>(e.m_limits.timers));
    }
    // Whatever may raise comes before the engine keeps anything.
    auto* handle = static_cast<uint64_t*>(lua_newuserdatauv(L, sizeof(uint64_t), 0));
    luaL_setmetatable(L, kTimerHandle);
    lua_pushvalue(L, 2);
    const int function = luaL_ref(L, LUA_REGISTRYINDEX);
    const uint64_t milliseconds = static_cast<uint64_t>(std::llround(seconds * 1000));
    Timer timer;
    timer.interval = std::max<uint64_t>(1, milliseconds);
    timer.due = e.m_clock.Milliseconds() + (repeats ? timer.interval : milliseconds);
    timer.repeats = repeats;
    timer.function = function;
    timer.script = e.m_current ? *e.m_current : wxString();
    timer.bytes = sizeof(Timer) + kMapNode + timer.script.length() * sizeof(wxChar);
    if (!e.m_memory.Take(timer.bytes)) {
        luaL_unref(L, LUA_REGISTRYINDEX, function);
        StopForMemory(L);
    }
    *handle = e.m_nextTimer++;
    e.m_timers.emplace(*handle, std::move(timer));
    e.AskWake();
    return 1;
}

int ScriptEngine::LuaCancelTimer(lua_State* L)
{
    ScriptEngine& e = Of(L);
    const uint64_t id = *static_cast<uint64_t*>(luaL_checkudata(L, 1, kTimerHandle));
    const auto timer = e.m_timers.find(id);
    lua_pushboolean(L, timer != e.m_timers.end());
    if (timer != e.m_timers.end()) e.DropTimer(timer);
    return 1;
}

void ScriptEngine::DropTimer(std::map<uint64_t, Timer>::iterator timer)
{
    luaL_unref(m_lua, LUA_REGISTRYINDEX, timer->second.function);
    m_memory.used -= timer->second.bytes;
    m_timers.erase(timer);
}

void ScriptEngine::AskWake()
{
    if (m_timers.empty()) return;
    uint64_t earliest = UINT64_MAX;
    for (const auto& timer : m_timers) earliest = std::min(earliest, timer.second.due);
    if (earliest >= m_wakeAt) return;   // the host wakes the engine sooner already
    const uint64_t now = m_clock.Milliseconds();
    m_wakeAt = std::max(earliest, now + kShortestWake);
    m_host.WakeTimersIn(m_wakeAt - now);
}

void ScriptEngine::RunTimers()
{
    m_wakeAt = UINT64_MAX;
    if (!m_lua || m_timers.empty()) return;
    // Woken by an event loop that runs inside a call into the scripts (a box a host shows): later.
    if (m_callDepth > 0) {
        AskWake();
        return;
    }
    const uint64_t now = m_clock.Milliseconds();
    // The timers due now, in the order they were due; those their functions make wait for the next wake.
    m_dueTimers.clear();
    for (const auto& timer : m_timers)
        if (timer.second.due <= now) m_dueTimers.emplace_back(timer.second.due, timer.first);
    std::sort(m_dueTimers.begin(), m_dueTimers.end());
    for (const auto& due : m_dueTimers) {
        auto timer = m_timers.find(due.second);
        if (timer == m_timers.end()) continue;   // cancelled by one that ran before it
        // A repeating timer late by more than its interval runs once, not once for each interval missed.
        Timer& t = timer->second;
        if (t.repeats) t.due = t.due + t.interval > now ? t.due + t.interval : now + t.interval;
        const wxString script = t.script;   // the function may cancel its own timer
        const bool repeats = t.repeats;
        m_current = &script;
        lua_rawgeti(m_lua, LUA_REGISTRYINDEX, t.function);
        m_timerRuns = true;
        const bool ran = Call(0, 0, nullptr);
        m_timerRuns = false;
        m_current = nullptr;
        // A timer whose function failed stops, so that its error is told once.
        timer = m_timers.find(due.second);
        if (timer != m_timers.end() && (!repeats || !ran)) DropTimer(timer);
    }
    AskWake();
}
