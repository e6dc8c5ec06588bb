// The interpreter the scripts run in: what it holds them to (memory, instructions, time) and which
// libraries they see.
#include "scripting/ScriptEngine.h"
#include "scripting/ScriptLibrary.h"
#include "scripting/ScriptText.h"

#include <lua.hpp>

#include <cstdlib>
#include <cstring>

namespace {

// Allocations this large make the call look at the clock: what copies or builds large strings (a
// concatenation, string.format) does its work in few instructions.
constexpr size_t kTimedAllocation = 64 * 1024;
// Lua's own message when an allocation failed.
constexpr const char* kOutOfMemory = "not enough memory";

} // namespace

ScriptEngine& ScriptEngine::Of(lua_State* L) { return **static_cast<ScriptEngine**>(lua_getextraspace(L)); }

bool ScriptEngine::Memory::Take(size_t bytes)
{
    if (bytes > limit || used > limit - bytes) {
        refused = true;
        return false;
    }
    used += bytes;
    return true;
}

void* ScriptEngine::Allocate(void* memory, void* block, size_t oldSize, size_t newSize)
{
    auto& m = *static_cast<Memory*>(memory);
    const size_t old = block ? oldSize : 0;   // without a block, oldSize tells the kind of object
    if (newSize == 0) {
        std::free(block);
        m.used -= old;
        return nullptr;
    }
    if (newSize > old && m.used - old + newSize > m.limit) {
        m.refused = true;
        return nullptr;   // Lua collects garbage and tries once more before it gives up
    }
    if (newSize >= kTimedAllocation && newSize > old && m.budget &&
        (m.outOfTime || m.budget->CheckTime() == ScriptBudget::Broken::Time)) {
        m.refused = m.outOfTime = true;
        return nullptr;
    }
    void* result = std::realloc(block, newSize);
    if (result) m.used = m.used - old + newSize;
    return result;
}

void ScriptEngine::CountHook(lua_State* L, lua_Debug*)
{
    ScriptEngine& e = Of(L);
    const ScriptBudget::Broken broken = e.m_budget.Spend(HookStep);
    if (broken == ScriptBudget::Broken::None && !e.m_stopped) return;
    Stop(L, 0, broken);
}

void ScriptEngine::Charge(lua_State* L, uint64_t steps)
{
    ScriptEngine& e = Of(L);
    const ScriptBudget::Broken broken = e.m_budget.Spend(steps);
    if (broken != ScriptBudget::Broken::None || e.m_stopped) Stop(L, 1, broken);
}

void ScriptEngine::Stop(lua_State* L, int level, ScriptBudget::Broken broken)
{
    ScriptEngine& e = Of(L);
    if (!e.m_stopped) {
        e.m_stopped = true;
        e.m_stopMessage = "stopped: " + e.m_budget.Message(broken);
        luaL_where(L, level);
        e.m_stopMessage = FromLua(L, -1) + e.m_stopMessage;
        lua_pop(L, 1);
    }
    Stop(L, e.m_stopMessage);
}

void ScriptEngine::StopForMemory(lua_State* L)
{
    ScriptEngine& e = Of(L);
    if (!e.m_stopped) {
        e.m_stopped = true;
        e.m_stopMessage = e.MemoryMessage();
    }
    Stop(L, e.m_stopMessage);
}

void ScriptEngine::Stop(lua_State* L, const wxString& message)
{
    lua_pushstring(L, ToUtf8(message).c_str());
    lua_error(L);
    std::abort();   // lua_error does not return
}

void ScriptEngine::StartBudget()
{
    m_budget.Start();
    m_memory.refused = false;
    m_memory.outOfTime = false;
}

bool ScriptEngine::NoteRefusal()
{
    if (m_stopped || !m_memory.refused) return m_stopped;
    m_stopped = true;
    m_stopMessage = m_memory.outOfTime ? "stopped: " + m_budget.Message(ScriptBudget::Broken::Time) : MemoryMessage();
    return true;
}

wxString ScriptEngine::MemoryMessage() const
{
    return wxString::Format("stopped: the scripts used more than %zu MB of memory", m_limits.memoryBytes >> 20);
}

// pcall, xpcall and coroutine.resume catch errors; one that stops a script for breaking a limit must
// go on up to the client, or a script could loop around it for ever.
int ScriptEngine::LuaGuarded(lua_State* L)
{
    ScriptEngine& e = Of(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    if (!e.m_stopped && lua_gettop(L) >= 2 && lua_isboolean(L, 1) && !lua_toboolean(L, 1) &&
        lua_type(L, 2) == LUA_TSTRING && std::strcmp(lua_tostring(L, 2), kOutOfMemory) == 0)
        e.NoteRefusal();
    if (!e.m_stopped) return lua_gettop(L);
    Stop(L, e.m_stopMessage);
}

// load() takes source text only: a compiled chunk can break the interpreter's memory safety. Parsing
// a long text takes time without instructions, so the clock is looked at first.
int ScriptEngine::LuaLoadText(lua_State* L)
{
    Charge(L, 0);
    if (lua_gettop(L) >= 3) {
        lua_pushliteral(L, "t");
        lua_replace(L, 3);
    } else {
        lua_settop(L, 2);
        lua_pushliteral(L, "t");
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

int ScriptEngine::OpenSandbox(lua_State* L)
{
    static const luaL_Reg libraries[] = {{LUA_GNAME, luaopen_base},          {LUA_STRLIBNAME, luaopen_string},
                                         {LUA_TABLIBNAME, luaopen_table},    {LUA_MATHLIBNAME, luaopen_math},
                                         {LUA_UTF8LIBNAME, luaopen_utf8},    {LUA_COLIBNAME, luaopen_coroutine}};
    for (const luaL_Reg& library : libraries) {
        luaL_requiref(L, library.name, library.func, 1);
        lua_pop(L, 1);
    }
    OpenCheckedLibrary(L);
    lua_pushglobaltable(L);
    for (const char* name : {"dofile", "loadfile"}) {
        lua_pushnil(L);
        lua_setfield(L, -2, name);
    }
    auto wrap = [L](int table, const char* name, lua_CFunction wrapper) {
        lua_getfield(L, table, name);
        lua_pushcclosure(L, wrapper, 1);
        lua_setfield(L, table < 0 ? table - 1 : table, name);
    };
    wrap(-1, "load", &LuaLoadText);
    wrap(-1, "pcall", &LuaGuarded);
    wrap(-1, "xpcall", &LuaGuarded);
    lua_getglobal(L, LUA_COLIBNAME);
    wrap(-1, "resume", &LuaGuarded);
    lua_pop(L, 1);
    lua_getglobal(L, LUA_STRLIBNAME);
    lua_pushnil(L);
    lua_setfield(L, -2, "dump");
    static const luaL_Reg patterns[] = {{"find", &LuaFind}, {"match", &LuaMatch}, {"gmatch", &LuaGmatch},
                                        {"gsub", &LuaGsub}};
    for (const luaL_Reg& function : patterns) {
        lua_pushcfunction(L, function.func);
        lua_setfield(L, -2, function.name);
    }
    lua_pop(L, 1);

    OpenTimers(L);
    static const luaL_Reg api[] = {{"trigger", &LuaTrigger}, {"alias", &LuaAlias}, {"highlight", &LuaHighlight},
                                   {"gag", &LuaGag},         {"send", &LuaSend},   {"echo", &LuaEcho},
                                   {"print", &LuaPrint},     {"filter", &LuaFilter}, {"after", &LuaAfter},
                                   {"every", &LuaEvery},     {"key", &LuaKey},     {"speak", &LuaSpeak},
                                   {"stop_speech", &LuaStopSpeech}};
    for (const luaL_Reg& function : api) {
        lua_pushcfunction(L, function.func);
        lua_setfield(L, -2, function.name);
    }
    Of(L).m_gameData.Open(L);
    lua_pop(L, 1);
    return 0;
}
