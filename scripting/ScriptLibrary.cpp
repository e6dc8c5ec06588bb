#include "scripting/ScriptLibrary.h"

#include "scripting/ScriptEngine.h"

#include <lua.hpp>

#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr lua_Unsigned kMaxUnsigned = std::numeric_limits<lua_Unsigned>::max();

// Elements from first to last, both included; none when last comes before first.
lua_Unsigned Span(lua_Integer first, lua_Integer last)
{
    if (last < first) return 0;
    const lua_Unsigned gap = static_cast<lua_Unsigned>(last) - static_cast<lua_Unsigned>(first);
    return gap == kMaxUnsigned ? gap : gap + 1;
}

// Calls the library's own function (upvalue 1) with the arguments on the stack.
int Original(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// Functions whose work grows with a string they scan, without allocating what the clock is looked at
// for elsewhere.
int Timed(lua_State* L)
{
    ScriptEngine::Charge(L, 0);
    return Original(L);
}

// The string is filled by doubling what is written, in a few copies however many repeats: Lua's own
// copies once per repeat, also when there is nothing to copy.
int Rep(lua_State* L)
{
    size_t length = 0, separatorLength = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    const lua_Integer count = luaL_checkinteger(L, 2);
    const char* separator = luaL_optlstring(L, 3, "", &separatorLength);
    ScriptEngine::Charge(L, 0);
    const size_t unit = length + separatorLength;
    if (count <= 0 || unit == 0) {
        lua_pushliteral(L, "");
        return 1;
    }
    constexpr size_t kMaxSize = std::numeric_limits<size_t>::max() < static_cast<lua_Unsigned>(LUA_MAXINTEGER)
                                    ? std::numeric_limits<size_t>::max()
                                    : static_cast<size_t>(LUA_MAXINTEGER);
    if (unit < length || unit > kMaxSize / static_cast<lua_Unsigned>(count))
        return luaL_error(L, "resulting string too large");
    const size_t total = static_cast<size_t>(count) * unit - separatorLength;
    luaL_Buffer buffer;
    char* out = luaL_buffinitsize(L, &buffer, total);
    std::memcpy(out, text, length);
    if (count > 1) std::memcpy(out + length, separator, separatorLength);
    // What is written so far is whole repeats, so a copy of it continues the pattern.
    for (size_t filled = count > 1 ? unit : length; filled < total;) {
        const size_t copy = filled < total - filled ? filled : total - filled;
        std::memcpy(out + filled, out, copy);
        filled += copy;
    }
    luaL_pushresultsize(&buffer, total);
    return 1;
}

// table.insert and table.remove, as the library has them, with their moves counted.
int Insert(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    const lua_Integer end = luaL_intop(+, luaL_len(L, 1), 1);   // the first empty place
    lua_Integer position = end;
    switch (lua_gettop(L)) {
    case 2:
        break;
    case 3:
        position = luaL_checkinteger(L, 2);
        luaL_argcheck(L, static_cast<lua_Unsigned>(position) - 1u < static_cast<lua_Unsigned>(end), 2,
                      "position out of bounds");
        ScriptEngine::Charge(L, Span(position, end - 1));
        for (lua_Integer i = end; i > position; --i) {
            lua_geti(L, 1, i - 1);
            lua_seti(L, 1, i);
        }
        break;
    default:
        return luaL_error(L, "wrong number of arguments to 'insert'");
    }
    lua_seti(L, 1, position);
    return 0;
}

int Remove(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    const lua_Integer size = luaL_len(L, 1);
    lua_Integer position = luaL_optinteger(L, 2, size);
    if (position != size) {
        luaL_argcheck(L, static_cast<lua_Unsigned>(position) - 1u <= static_cast<lua_Unsigned>(size), 2,
                      "position out of bounds");
    }
    if (position < size) ScriptEngine::Charge(L, Span(position, size - 1));
    lua_geti(L, 1, position);
    for (; position < size; ++position) {
        lua_geti(L, 1, position + 1);
        lua_seti(L, 1, position);
    }
    lua_pushnil(L);
    lua_seti(L, 1, position);
    return 1;
}

// Moves the library refuses to make (too many elements, a destination past the largest integer) are
// left to it to refuse, not charged.
int Move(lua_State* L)
{
    const lua_Integer first = luaL_checkinteger(L, 2), last = luaL_checkinteger(L, 3), to = luaL_checkinteger(L, 4);
    if (last >= first && (first > 0 || last < LUA_MAXINTEGER + first) && to <= LUA_MAXINTEGER - (last - first))
        ScriptEngine::Charge(L, Span(first, last));
    return Original(L);
}

// The length, where the last element is not given, is asked for once here and handed on, so that a __len
// that answers differently the second time cannot make the count larger than the one charged.
int Concat(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    const lua_Integer first = luaL_optinteger(L, 3, 1);
    const lua_Integer last = lua_isnoneornil(L, 4) ? luaL_len(L, 1) : luaL_checkinteger(L, 4);
    ScriptEngine::Charge(L, Span(first, last));
    lua_settop(L, 2);
    lua_pushinteger(L, first);
    lua_pushinteger(L, last);
    return Original(L);
}


// Sorting n elements compares about n log n times.
int Sort(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    if (luaL_getmetafield(L, 1, "__len") != LUA_TNIL)
        return luaL_argerror(L, 1, "a table whose length comes from __len cannot be sorted");
    const lua_Unsigned n = lua_rawlen(L, 1);
    lua_Unsigned log = 1;
    while (log < 64 && (n >> log) != 0) ++log;
    ScriptEngine::Charge(L, n > kMaxUnsigned / log ? kMaxUnsigned : n * log);
    return Original(L);
}

int SetMetatable(lua_State* L)
{
    if (lua_type(L, 2) == LUA_TTABLE) {
        lua_pushliteral(L, "__gc");
        if (lua_rawget(L, 2) != LUA_TNIL)
            return luaL_argerror(L, 2, "__gc is not available to scripts (a finalizer cannot be stopped)");
        lua_pop(L, 1);
    }
    return Original(L);
}

// The original stays reachable to the replacement only. Lua names a function in its messages by where
// it finds it among the loaded libraries, so the original is filed there under its full name, for a
// "bad argument #1 to 'utf8.len'" where it would say '?'.
void Replace(lua_State* L, const char* table, const char* name, lua_CFunction function)
{
    if (table)
        lua_getglobal(L, table);
    else
        lua_pushglobaltable(L);
    lua_getfield(L, -1, name);
    luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, (std::string(table ? table : LUA_GNAME) + "." + name).c_str());
    lua_pop(L, 1);
    lua_pushcclosure(L, function, 1);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

} // namespace

void OpenCheckedLibrary(lua_State* L)
{
    Replace(L, LUA_STRLIBNAME, "rep", &Rep);
    Replace(L, LUA_TABLIBNAME, "insert", &Insert);
    Replace(L, LUA_TABLIBNAME, "remove", &Remove);
    Replace(L, LUA_TABLIBNAME, "move", &Move);
    Replace(L, LUA_TABLIBNAME, "concat", &Concat);
    Replace(L, LUA_TABLIBNAME, "sort", &Sort);
    Replace(L, nullptr, "setmetatable", &SetMetatable);
    for (const char* name : {"len", "offset", "codepoint"}) Replace(L, LUA_UTF8LIBNAME, name, &Timed);
    for (const char* name : {"tonumber", "rawequal", "collectgarbage"}) Replace(L, nullptr, name, &Timed);
    Replace(L, LUA_TABLIBNAME, "unpack", &Timed);   // as many elements as the stack takes
}
