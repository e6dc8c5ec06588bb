/*
 * Carries game data between JSON and Lua in both directions. Incoming, Deliver picks the handlers
 * that match a message, LuaStore turns its value into Lua and keeps it in the table of its
 * protocol, and LuaRunHandlers then calls the handlers with that same value; a Run passes the
 * state between these steps. Outgoing, LuaSend converts the arguments to JSON under a size budget
 * and hands the encoded message to the engine's queue. Open comes first on a fresh interpreter,
 * Loaded once the scripts have run, and Close when the interpreter goes. The list of interests is
 * derived from the handlers and made again when they change.
 */
#include "scripting/ScriptGameData.h"

#include "telnet/GmcpMessage.h"
#include "telnet/MsdpMessage.h"
#include "scripting/ScriptEngine.h"

#include <nlohmann/json.hpp>

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>

using nlohmann::json;

namespace {

// Registry keys of the two root tables. LuaStore finds them here and not through the globals, so a
// script that assigns to gmcp does not redirect where values are kept.
constexpr const char* kGmcpTable = "ombrel.gmcp";
constexpr const char* kMsdpTable = "ombrel.msdp";
// The metatable of the tables of package names: a name missing as written is looked for without case.
constexpr const char* kPackageTable = "ombrel.gamedata.package";
// Size of the buffer LuaSend provides; snprintf cuts longer reasons to fit.
constexpr size_t kErrorSize = 200;

const char* RootOf(GameDataProtocol protocol) { return protocol == GameDataProtocol::Msdp ? kMsdpTable : kGmcpTable; }

// Pushes the value for the scripts: objects and arrays as tables, null as nil. Returns how many values
// it made, which count as the scripts' instructions.
uint64_t PushJson(lua_State* L, const json& value)
{
    // The value counts itself, then adds what is inside it; keys are not counted.
    // {"hp":10,"mp":[1,2]} makes 5: the object, 10, the array and its two numbers.
    uint64_t made = 1;
    switch (value.type()) {
    case json::value_t::boolean:
        lua_pushboolean(L, value.get<bool>());
        break;
    case json::value_t::number_integer:
        lua_pushinteger(L, static_cast<lua_Integer>(value.get<json::number_integer_t>()));
        break;
    case json::value_t::number_unsigned: {
        const auto number = value.get<json::number_unsigned_t>();
        // Lua integers are signed, so a larger number becomes a float: it may lose its last digits
        // but does not wrap to a negative.
        if (number <= static_cast<json::number_unsigned_t>(LUA_MAXINTEGER))
            lua_pushinteger(L, static_cast<lua_Integer>(number));
        else
            lua_pushnumber(L, static_cast<lua_Number>(number));
        break;
    }
    case json::value_t::number_float:
        lua_pushnumber(L, value.get<json::number_float_t>());
        break;
    case json::value_t::string: {
        const std::string& text = value.get_ref<const std::string&>();
        lua_pushlstring(L, text.data(), text.size());
        break;
    }
    case json::value_t::array: {
        // Each level reserves its own slots, for the table and one item, because a C function
        // starts with only a limited stack. luaL_checkstack raises a Lua error, so this has to run
        // inside a protected call.
        luaL_checkstack(L, 2, "game data nested too deep");
        lua_createtable(L, static_cast<int>(value.size()), 0);
        lua_Integer index = 0;
        for (const json& item : value) {
            made += PushJson(L, item);
            // The index also advances for a null, which leaves a hole: [1,null,3] gives t[1] and
            // t[3], with t[2] nil.
            lua_rawseti(L, -2, ++index);
        }
        break;
    }
    case json::value_t::object: {
        luaL_checkstack(L, 3, "game data nested too deep");
        lua_createtable(L, 0, static_cast<int>(value.size()));
        for (auto item = value.cbegin(); item != value.cend(); ++item) {
            lua_pushlstring(L, item.key().data(), item.key().size());
            made += PushJson(L, item.value());
            // A null member leaves no entry, so scripts cannot tell it from a missing key.
            lua_rawset(L, -3);
        }
        break;
    }
    // One value is pushed here too, since the callers count on exactly one per call.
    default:   // null
        lua_pushnil(L);
        break;
    }
    return made;
}

// Pushes the key under which the table at index holds name, compared without case: name itself when
// it holds none. Returns how many keys it looked at, which count as the scripts' instructions.
uint64_t PushKeyWithoutCase(lua_State* L, int table, std::string_view name)
{
    // This copy stays on the stack as the result if nothing better is found; the lookup uses up a
    // second one. The table index must be absolute, as the pushes would shift a relative one.
    lua_pushlstring(L, name.data(), name.size());
    lua_pushvalue(L, -1);
    if (lua_rawget(L, table) != LUA_TNIL) {
        lua_pop(L, 1);
        return 1;
    }
    lua_pop(L, 1);
    uint64_t looked = 1;
    lua_pushnil(L);
    while (lua_next(L, table)) {
        ++looked;
        lua_pop(L, 1);
        size_t length = 0;
        // The type is checked first because lua_tolstring turns a number key into a string in
        // place, which would confuse lua_next.
        const char* key = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &length) : nullptr;
        if (key && SameGameDataName(std::string_view(key, length), name)) {
            // The stored spelling takes the place of the name asked for: with "Char" in the table,
            // "char" gives "Char", so a later write goes to the existing entry. When no key
            // matches, lua_next has popped its last key and the name is left on top.
            lua_replace(L, -2);
            break;
        }
    }
    return looked;
}

// Makes one level of packages, which finds names without case. Tables made by PushJson do not get
// this metatable, so the keys inside a value stay exact.
void NewPackageTable(lua_State* L)
{
    lua_newtable(L);
    luaL_setmetatable(L, kPackageTable);
}

// What one outgoing message may still use, shared by all its values: several arguments to
// send_msdp draw on the same allowance. The error buffer belongs to the caller and must outlive
// the budget.
struct Budget
{
    size_t left = kMaxGameDataMessage;
    char* error;
    uint64_t values = 0;   // converted, which count as the scripts' instructions

    bool Spend(size_t bytes)
    {
        // Counted before the check, so a refused value is charged as well.
        ++values;
        // Compared before subtracting, because the unsigned remainder would wrap to a huge number.
        if (bytes <= left) {
            left -= bytes;
            return true;
        }
        std::snprintf(error, kErrorSize, "the value is larger than %zu MB", kMaxGameDataMessage >> 20);
        return false;
    }
};

// Declared ahead because tables and their items convert each other. False means the reason is in
// the budget's error and out is not to be used.
bool ToJson(lua_State* L, int index, int depth, Budget& budget, json& out);

// A table whose keys are 1 to n is an array; any other, an object with keys that are strings or numbers.
bool TableToJson(lua_State* L, int table, int depth, Budget& budget, json& out)
{
    // The outermost table has depth 0, so kMaxGameDataDepth nested tables pass and the next is
    // refused. This is also what ends the recursion for a table that holds itself.
    if (depth >= kMaxGameDataDepth || !lua_checkstack(L, 4)) {
        std::snprintf(budget.error, kErrorSize, "the value is nested more than %d levels deep (or holds itself)",
                      kMaxGameDataDepth);
        return false;
    }
    // For a table with holes Lua may give any border as its length, so the keys are counted and
    // checked as well.
    const lua_Unsigned length = lua_rawlen(L, table);
    lua_Unsigned keys = 0;
    bool sequence = true;
    lua_pushnil(L);
    while (lua_next(L, table)) {
        ++keys;
        // Keys are distinct, so when each is an integer from 1 to length and there are length of
        // them, they are exactly 1 to length.
        sequence = sequence && lua_isinteger(L, -2) && lua_tointeger(L, -2) >= 1 &&
                   static_cast<lua_Unsigned>(lua_tointeger(L, -2)) <= length;
        lua_pop(L, 1);
    }
    // An empty table fails this test and becomes an object. So does {10, nil, 30}: it has two
    // keys, which match neither a length of 3 nor a length of 1.
    if (sequence && keys == length && length > 0) {
        out = json::array();
        for (lua_Unsigned i = 1; i <= length; ++i) {
            lua_rawgeti(L, table, static_cast<lua_Integer>(i));
            json item;
            const bool converted = ToJson(L, -1, depth + 1, budget, item);
            // Popped before the result is looked at, so the stack is level on failure too.
            lua_pop(L, 1);
            if (!converted) return false;
            out.push_back(std::move(item));
        }
        return true;
    }
    out = json::object();
    lua_pushnil(L);
    while (lua_next(L, table)) {
        // The key is read without lua_tolstring on a number, which would change it under lua_next.
        char number[64];
        // The length of the key, hiding the table's length above.
        size_t length = 0;
        const char* key = nullptr;
        if (lua_type(L, -2) == LUA_TSTRING) {
            key = lua_tolstring(L, -2, &length);
        } else if (lua_isinteger(L, -2)) {
            length = static_cast<size_t>(std::snprintf(number, sizeof number, LUA_INTEGER_FMT, lua_tointeger(L, -2)));
            key = number;
        } else if (lua_type(L, -2) == LUA_TNUMBER) {
            length = static_cast<size_t>(std::snprintf(number, sizeof number, LUA_NUMBER_FMT, lua_tonumber(L, -2)));
            key = number;
        }
        if (!key) {
            std::snprintf(budget.error, kErrorSize, "a table key that is a %s cannot be sent", luaL_typename(L, -2));
            // Leaving the loop early means removing both the value and the key, which lua_next
            // would otherwise have consumed.
            lua_pop(L, 2);
            return false;
        }
        json item;
        // The key is paid for before the value is converted, so a message already too large goes
        // no further. In {hp = 10} the key costs 6 and the number 24.
        const bool converted = budget.Spend(length + 4) && ToJson(L, -1, depth + 1, budget, item);
        lua_pop(L, 1);
        if (!converted) {
            lua_pop(L, 1);
            return false;
        }
        // A number key and a string key with the same text, such as 1 and "1" in a table that is
        // no array, meet here; the one visited last stays.
        out[std::string(key, length)] = std::move(item);
    }
    return true;
}

bool ToJson(lua_State* L, int index, int depth, Budget& budget, json& out)
{
    // TableToJson pushes keys and values, so a relative index such as -1 would soon point at
    // something else.
    index = lua_absindex(L, index);
    switch (lua_type(L, index)) {
    case LUA_TNIL:
        out = nullptr;
        return budget.Spend(4);
    case LUA_TBOOLEAN:
        out = lua_toboolean(L, index) != 0;
        return budget.Spend(5);
    case LUA_TNUMBER:
        if (lua_isinteger(L, index)) {
            out = static_cast<json::number_integer_t>(lua_tointeger(L, index));
        } else if (std::isfinite(lua_tonumber(L, index))) {
            out = lua_tonumber(L, index);
        } else {
            // JSON has no form for infinity or NaN.
            std::snprintf(budget.error, kErrorSize, "a number that is not finite cannot be sent");
            return false;
        }
        return budget.Spend(24);
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        // Paid for before the copy, so an oversized string is not duplicated first.
        if (!budget.Spend(length + 2)) return false;
        out = std::string(text, length);
        return true;
    }
    case LUA_TTABLE:
        return TableToJson(L, index, depth, budget, out);
    default:
        std::snprintf(budget.error, kErrorSize, "a %s cannot be sent", luaL_typename(L, index));
        return false;
    }
}

// A package name is a word: no spaces or control characters, which would end it on the wire.
bool IsPackageName(std::string_view name)
{
    if (name.empty()) return false;
    for (char c : name) {
        // Without the cast, bytes above 0x7F could be negative where char is signed and be refused
        // as control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte == 0x7F) return false;
    }
    return true;
}

// Makes the data of a message from the name (argument 1) and the values after it; false, with why in
// the budget's error, when they cannot be sent.
bool Encode(lua_State* L, GameDataProtocol protocol, std::string& data, Budget& budget)
{
    char* const error = budget.error;
    size_t length = 0;
    // Both callers have run luaL_checkstring on argument 1, so this is not null, and the text
    // lives as long as the argument stays on the stack.
    const char* name = lua_tolstring(L, 1, &length);
    if (protocol == GameDataProtocol::Gmcp) {
        json value;
        if (!IsPackageName(std::string_view(name, length))) {
            std::snprintf(error, kErrorSize, "a package name is a word without spaces");
            return false;
        }
        if (!ToJson(L, 2, 0, budget, value)) return false;
        data = WriteGmcp(std::string_view(name, length), value);
        return true;
    }
    // One value for each argument after the name: three arguments give two values, the name alone
    // gives none.
    std::vector<json> values(static_cast<size_t>(std::max(lua_gettop(L) - 1, 0)));
    for (size_t i = 0; i < values.size(); ++i) {
        if (!ToJson(L, static_cast<int>(i) + 2, 0, budget, values[i])) return false;
    }
    if (WriteMsdp(std::string_view(name, length), values, data)) return true;
    std::snprintf(error, kErrorSize, "MSDP cannot carry the bytes 0 to 6");
    return false;
}

} // namespace

// Lua calls plain functions without an object, so the static callbacks find theirs through the
// engine of the state.
ScriptGameData& ScriptGameData::Of(lua_State* L) { return ScriptEngine::Of(L).m_gameData; }

void ScriptGameData::Open(lua_State* L)
{
    luaL_newmetatable(L, kPackageTable);
    lua_pushcfunction(L, &LuaIndexWithoutCase);
    lua_setfield(L, -2, "__index");
    // Brings the global table back to the top, where the -2 indexes below expect it.
    lua_pop(L, 1);
    for (const auto& [global, root] : {std::pair{"gmcp", kGmcpTable}, std::pair{"msdp", kMsdpTable}}) {
        NewPackageTable(L);
        // The registry and the global name the same table, so what LuaStore writes through one is
        // read through the other.
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, root);
        lua_setfield(L, -2, global);
    }
    static const luaL_Reg api[] = {{"on_gmcp", &LuaOnGmcp},
                                   {"on_msdp", &LuaOnMsdp},
                                   {"send_gmcp", &LuaSendGmcp},
                                   {"send_msdp", &LuaSendMsdp}};
    for (const luaL_Reg& function : api) {
        lua_pushcfunction(L, function.func);
        lua_setfield(L, -2, function.name);
    }
    // From here until Loaded, Register does not announce new names one by one.
    m_loading = true;
}

void ScriptGameData::Loaded()
{
    m_loading = false;
    // One call covers what the scripts registered while loading, and it is made for an empty list
    // too.
    m_engine.m_host.GameDataInterestsChanged(m_interests);
}

void ScriptGameData::Close()
{
    m_loading = false;
    // The registry references are not released one by one, because the registry goes with the
    // interpreter.
    m_handlers.clear();
    m_interests = GameDataInterests();
}

void ScriptGameData::DropHandlers(size_t first)
{
    if (first >= m_handlers.size()) return;
    lua_State* L = m_engine.m_lua;
    // Taken from the back, so the indexes below first keep their meaning. With five handlers and
    // first 3, the handlers 4 and 3 go, each giving back its reference and its memory.
    while (m_handlers.size() > first) {
        luaL_unref(L, LUA_REGISTRYINDEX, m_handlers.back().function);
        m_engine.m_memory.used -= m_handlers.back().bytes;
        m_handlers.pop_back();
    }
    // Counted afresh because a remaining handler may listen to the same name as a dropped one. The
    // host is not told from here.
    CountInterests();
}

void ScriptGameData::CountInterests()
{
    // The first spelling stays: handlers for "Char" and then "char" give the one name "Char".
    m_interests = GameDataInterests();
    for (const Handler& handler : m_handlers) {
        std::vector<std::string>& names =
            handler.protocol == GameDataProtocol::Gmcp ? m_interests.gmcpPackages : m_interests.msdpVariables;
        const bool known = std::any_of(names.begin(), names.end(),
                                       [&handler](const std::string& other) { return SameGameDataName(other, handler.name); });
        if (!known) names.push_back(handler.name);
    }
}

int ScriptGameData::LuaIndexWithoutCase(lua_State* L)
{
    // Lua calls __index only after the plain lookup has missed; argument 1 is the table and 2 the
    // key. A key that is not a string gives nil.
    size_t length = 0;
    const char* name = lua_type(L, 2) == LUA_TSTRING ? lua_tolstring(L, 2, &length) : nullptr;
    if (!name) return 0;
    ScriptEngine::Charge(L, PushKeyWithoutCase(L, 1, std::string_view(name, length)));
    // A raw read, since an ordinary one would call this function again for a name that is not
    // there.
    lua_rawget(L, 1);
    return 1;
}

// Each handler is memory of the scripts and is looked at for every message, so their number is bounded
// as that of triggers is.
int ScriptGameData::Register(lua_State* L, GameDataProtocol protocol)
{
    size_t length = 0;
    const char* name = luaL_checklstring(L, 1, &length);
    luaL_argcheck(L, length > 0, 1, "a name is needed");
    luaL_checktype(L, 2, LUA_TFUNCTION);
    ScriptGameData& self = Of(L);
    ScriptEngine& engine = self.m_engine;
    if (self.m_handlers.size() >= engine.m_limits.handlers) {
        return luaL_error(L, "too many handlers: the scripts may make at most %d on_gmcp and on_msdp handlers",
                          static_cast<int>(engine.m_limits.handlers));
    }
    Handler handler{protocol, std::string(name, length), LUA_NOREF, engine.m_current ? *engine.m_current : wxString(), 0, 0};
    // Kept in the handler so that DropHandlers gives back exactly what was taken here.
    handler.bytes = sizeof(Handler) + handler.name.size() + handler.script.length() * sizeof(wxChar);
    // Taken before luaL_ref, so there is no reference to release when memory runs out.
    if (!engine.m_memory.Take(handler.bytes)) ScriptEngine::StopForMemory(L);
    lua_pushvalue(L, 2);
    handler.function = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_Debug where;
    // Level 0 is this C function and level 1 its caller, so the line is the one that called
    // on_gmcp or on_msdp. It stays 0 when there is no such level.
    if (lua_getstack(L, 1, &where) && lua_getinfo(L, "l", &where)) handler.line = where.currentline;

    // A new handler can add a name but not remove one, so an unchanged total means the name was
    // known. After "Char", registering "char" leaves the total at 1 and the host is not told.
    const size_t names = self.m_interests.gmcpPackages.size() + self.m_interests.msdpVariables.size();
    self.m_handlers.push_back(std::move(handler));
    self.CountInterests();
    const bool known = names == self.m_interests.gmcpPackages.size() + self.m_interests.msdpVariables.size();
    // Told at once, unless the scripts are still loading: they are told together once all ran.
    if (!known && !self.m_loading) {
        ScriptEngine::Queued action{ScriptEngine::Queued::Interests, wxString(), wxString()};
        self.m_engine.Act(std::move(action));
    }
    return 0;
}

int ScriptGameData::LuaOnGmcp(lua_State* L) { return Register(L, GameDataProtocol::Gmcp); }
int ScriptGameData::LuaOnMsdp(lua_State* L) { return Register(L, GameDataProtocol::Msdp); }

int ScriptGameData::LuaSendGmcp(lua_State* L)
{
    luaL_checkstring(L, 1);
    // A missing value becomes nil, which ToJson turns into null; arguments after the second are
    // dropped.
    lua_settop(L, 2);
    return LuaSend(L, GameDataProtocol::Gmcp);
}

int ScriptGameData::LuaSendMsdp(lua_State* L)
{
    luaL_checkstring(L, 1);
    return LuaSend(L, GameDataProtocol::Msdp);
}

int ScriptGameData::LuaSend(lua_State* L, GameDataProtocol protocol)
{
    ScriptEngine::Queued action{ScriptEngine::Queued::GameData, wxString(), wxString()};
    action.protocol = protocol;
    // Lives in this frame; luaL_error copies the text into a Lua string before the frame is left.
    char error[kErrorSize] = {};
    Budget budget{kMaxGameDataMessage, error};
    const bool encoded = Encode(L, protocol, action.data, budget);
    // Charged before the result is checked, so failed conversions cost the scripts their work too.
    ScriptEngine::Charge(L, budget.values);
    if (!encoded) return luaL_error(L, "%s: %s", protocol == GameDataProtocol::Gmcp ? "send_gmcp" : "send_msdp", error);
    // Read before the move, which may leave data empty.
    const size_t bytes = action.data.size();
    Of(L).m_engine.Queue(L, std::move(action), bytes);
    return 0;
}

void ScriptGameData::Deliver(const GameDataMessage& message)
{
    lua_State* L = m_engine.m_lua;
    if (!L || message.protocol == GameDataProtocol::Mssp) return;
    // The matches are settled before a handler runs, so one registered by a handler does not hear
    // the message in progress.
    m_matched.clear();
    for (size_t i = 0; i < m_handlers.size(); ++i) {
        const Handler& handler = m_handlers[i];
        if (handler.protocol != message.protocol) continue;
        // GMCP names form a tree, so a handler for "Char" hears "Char.Vitals"; MSDP names have to
        // be equal.
        const bool heard = message.protocol == GameDataProtocol::Gmcp ? GameDataNameCovers(handler.name, message.name)
                                                                      : SameGameDataName(handler.name, message.name);
        if (heard) m_matched.push_back(i);
    }
    // Kept and put back at the end, as the steps between name the message and then each handler's
    // script as the one running.
    const wxString* const caller = m_engine.m_current;
    m_storing = (message.protocol == GameDataProtocol::Gmcp ? "GMCP " : "MSDP ") + wxString::FromUTF8(message.name);
    m_engine.m_current = &m_storing;
    // Lives in this frame through the calls below, which get it as light userdata, a bare pointer
    // that Lua does not own.
    Run run{&message, &m_matched};
    lua_pushcfunction(L, &LuaStore);
    lua_pushlightuserdata(L, &run);
    // Storing runs in a protected call because making tables can raise Lua errors. If it fails, no
    // handler runs.
    if (m_engine.Call(1, 0, nullptr)) {
        // A handler that fails stops only itself: the next call goes on with the one after it.
        while (run.next < m_matched.size()) {
            lua_pushcfunction(L, &LuaRunHandlers);
            lua_pushlightuserdata(L, &run);
            m_engine.Call(1, 0, nullptr);
        }
    }
    // -1 means no reference is held: the value was not made, or it was null.
    if (run.value != -1) luaL_unref(L, LUA_REGISTRYINDEX, run.value);
    m_engine.m_current = caller;
}

// Keeps the value in its table: gmcp.Char.Vitals for "Char.Vitals" (the tables between made as needed),
// msdp.HEALTH for "HEALTH". Stack: 1 the value, 2 the table the walk stands in.
int ScriptGameData::LuaStore(lua_State* L)
{
    auto& run = *static_cast<Run*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    const GameDataMessage& message = *run.message;
    ScriptEngine::Charge(L, PushJson(L, *message.value));
    lua_pushvalue(L, 1);
    // The reference serves the handlers, whatever becomes of the table entry meanwhile. For nil,
    // luaL_ref stores nothing and returns LUA_REFNIL, which is -1; reading that reference later
    // pushes nil, so handlers still hear a null.
    run.value = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_getfield(L, LUA_REGISTRYINDEX, RootOf(message.protocol));
    const std::string_view name = message.name;
    uint64_t looked = 0;
    if (message.protocol == GameDataProtocol::Msdp) {
        ScriptEngine::Charge(L, PushKeyWithoutCase(L, 2, name));
        lua_pushvalue(L, 1);
        // A nil value removes the entry.
        lua_rawset(L, 2);
        return 0;
    }
    // A name of more parts than a value has levels is no package: its handlers hear it, no table keeps it.
    if (std::count(name.begin(), name.end(), '.') >= kMaxGameDataDepth) return 0;
    // "Char.Vitals" takes two rounds: the first finds or makes the table Char and steps into it,
    // the second ends at the end of the name and stores the value as Vitals.
    for (size_t start = 0; start < name.size();) {
        const size_t dot = std::min(name.find('.', start), name.size());
        const std::string_view part = name.substr(start, dot - start);
        start = dot + 1;
        // Empty parts are passed over, so "Char..Vitals" leads to the same place as "Char.Vitals".
        if (part.empty()) continue;
        looked += PushKeyWithoutCase(L, 2, part);
        // The last part replaces whatever stood there: a value for "Char" takes the place of the
        // table that held Char.Vitals.
        if (dot == name.size()) {
            lua_pushvalue(L, 1);
            lua_rawset(L, 2);
            break;
        }
        lua_pushvalue(L, -1);
        // An existing table is walked into, even one made from an earlier value; anything else
        // gives way to a new package table.
        if (lua_rawget(L, 2) != LUA_TTABLE) {
            lua_pop(L, 1);
            NewPackageTable(L);
            lua_pushvalue(L, -2);
            lua_pushvalue(L, -2);
            lua_rawset(L, 2);
        }
        // The next table takes slot 2 and the key is popped, so each round starts with just the
        // value and the current table.
        lua_replace(L, 2);
        lua_pop(L, 1);
    }
    ScriptEngine::Charge(L, looked);
    return 0;
}

int ScriptGameData::LuaRunHandlers(lua_State* L)
{
    auto& run = *static_cast<Run*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    ScriptEngine& engine = ScriptEngine::Of(L);
    const ScriptGameData& self = engine.m_gameData;
    while (run.next < run.handlers->size()) {
        // next moves on before the call, so when a handler fails Deliver comes back for the one
        // after it. If the second of three fails, next is already 2 and the third still runs.
        const Handler& handler = self.m_handlers[(*run.handlers)[run.next++]];
        // Each handler has a budget of its own, as each trigger of a line has.
        if (engine.m_callDepth == 1) engine.StartBudget();
        // The pointer stays good if the handler registers more, because adding at the end of a
        // deque does not move its elements.
        engine.m_current = &handler.script;
        engine.m_handler = nullptr;
        lua_rawgeti(L, LUA_REGISTRYINDEX, handler.function);
        // The handlers share one value, the same table that gmcp or msdp holds, so a change made
        // by one is seen by the next.
        lua_rawgeti(L, LUA_REGISTRYINDEX, run.value);
        lua_pushlstring(L, run.message->name.data(), run.message->name.size());
        // Not protected here: an error leaves this function and ends the Call in Deliver.
        lua_call(L, 2, 0);
    }
    return 0;
}
