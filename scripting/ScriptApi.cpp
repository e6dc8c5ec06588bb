// The functions the client gives scripts: trigger, alias, highlight, gag, send, echo, print and filter.
#include "text/AnsiPalette.h"
#include "scripting/ScriptEngine.h"
#include "scripting/ScriptText.h"

#include <lua.hpp>

namespace {

// Takes the name by value because it is trimmed, lowercased and then cut down in place. On false,
// rgb is left as it was.
bool ParseColour(wxString name, Rgb& rgb, bool background)
{
    // A name's place here is the number handed to the palette, so the order must stay that of its
    // colours.
    static const char* const names[] = {"black", "red", "green", "yellow", "blue", "magenta", "cyan", "white"};
    name = name.Strip(wxString::both).Lower();
    unsigned long value = 0;
    if (name.length() == 7 && name[0] == '#' && name.Mid(1).ToULong(&value, 16)) {
        // The casts keep the low byte of each shift: "#ff8000" reads as 0xff8000, whose shifts by
        // 16, 8 and 0 leave 255, 128 and 0.
        rgb = {static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 8),
               static_cast<unsigned char>(value)};
        return true;
    }
    // StartsWith writes what follows the prefix back into name only when it matches, so "light
    // green" goes on as "green" with bright set. The trim after it allows for further spaces
    // between the words.
    const bool bright = name.StartsWith("bright ", &name) || name.StartsWith("light ", &name);
    name.Trim(false);
    for (int i = 0; i < 8; ++i) {
        if (name != names[i]) continue;
        const AnsiPalette& palette = AnsiPalette::Standard();
        // Bright is asked first, so a bright colour is the same behind text as in it; background
        // only decides between the plain shades.
        rgb = bright ? palette.Bright(i) : background ? palette.Background(i) : palette.Text(i, false);
        return true;
    }
    return false;
}

// "red", "bright yellow", "#ff8000", optionally followed by "on" and a background colour.
bool ParseHighlight(const wxString& colours, LineHighlight& highlight)
{
    wxString text = colours, background;
    // The search runs on a lowercased copy, and its offset is used on the text as given. For
    // "white on red" it is 5: the first 5 characters are "white", and "red" starts at 5 + 4, past
    // the separator.
    const int on = colours.Lower().Find(" on ");
    if (on != wxNOT_FOUND) {
        text = colours.Left(on);
        background = colours.Mid(on + 4);
    } else if (colours.Lower().StartsWith("on ")) {
        // With "on red" there is no text colour to read, and clearing it keeps the whole string
        // from being parsed as one below.
        text.clear();
        background = colours.Mid(3);
    }
    highlight.hasText = !text.Strip(wxString::both).empty();
    highlight.hasBackground = !background.empty();
    if (highlight.hasText && !ParseColour(text, highlight.text, false)) return false;
    if (highlight.hasBackground && !ParseColour(background, highlight.background, true)) return false;
    // An empty string fails here, having named neither colour.
    return highlight.hasText || highlight.hasBackground;
}

} // namespace

// A handler and its compiled pattern are memory of the scripts, outside the interpreter; their number
// is bounded too, since each costs the matching of every line.
int ScriptEngine::Register(lua_State* L, Kind kind)
{
    ScriptEngine& e = Of(L);
    size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    // Refused before the pattern is charged for and compiled, so a script at the bound spends
    // nothing more on it.
    if (e.m_handlers.size() >= e.m_limits.handlers) {
        return luaL_error(L, "too many handlers: the scripts may make at most %d triggers, aliases, highlights and gags",
                          static_cast<int>(e.m_limits.handlers));
    }
    Charge(L, length);   // compiling takes time that no instruction counts
    Handler handler{kind, ScriptPattern(std::string(text, length)), LUA_NOREF, LineHighlight(),
                    e.m_current ? *e.m_current : wxString(), 0};
    if (!handler.pattern.Error().empty()) return luaL_error(L, "%s", handler.pattern.Error().c_str());
    if (kind == Kind::Trigger || kind == Kind::Alias) luaL_checktype(L, 2, LUA_TFUNCTION);
    if (kind == Kind::Highlight && !ParseHighlight(FromLua(L, 2), handler.colours)) {
        return luaL_error(L, "unknown colour \"%s\" (try \"red\", \"bright red\", \"#ff8000\" or \"white on red\")",
                          luaL_checkstring(L, 2));
    }
    // The size stays with the handler: the structure, what its pattern holds, and the characters
    // of its script's name. It is taken from the memory budget before the function gets a registry
    // reference and before the handler is stored.
    handler.bytes = sizeof(Handler) + handler.pattern.MemoryUsed() + handler.script.length() * sizeof(wxChar);
    if (!e.m_memory.Take(handler.bytes)) StopForMemory(L);
    if (kind == Kind::Trigger || kind == Kind::Alias) {
        lua_pushvalue(L, 2);
        // The registry reference keeps the function from being collected while only the handler
        // knows of it; luaL_ref pops the copy pushed above.
        handler.function = luaL_ref(L, LUA_REGISTRYINDEX);
        // A capture that no parameter takes would be made into a string for nothing.
        lua_Debug function;
        lua_pushvalue(L, 2);
        // The '>' makes lua_getinfo pop the function it describes, hence the second copy. A
        // function(line, name) gives 2 parameters; one with "..." may take any number, so no
        // capture can be left out for it.
        lua_getinfo(L, ">u", &function);
        handler.parameters = function.isvararg ? SIZE_MAX : function.nparams;
    }
    lua_Debug where;
    // Level 0 is this C function, so level 1 is the code that called it, and its current line is
    // where the handler was made.
    if (lua_getstack(L, 1, &where) && lua_getinfo(L, "l", &where)) handler.line = where.currentline;
    // The handler is moved into m_handlers first, since the list below keeps a pointer to the
    // stored element; elements must therefore not change address as more are added. Aliases have a
    // list of their own, the other kinds share one in the order they were made.
    e.m_handlers.push_back(std::move(handler));
    (kind == Kind::Alias ? e.m_aliases : e.m_lineHandlers).push_back(&e.m_handlers.back());
    return 0;
}

// These four differ only in the kind they pass: Register reads the pattern from argument 1 and,
// except for a gag, a function or colours from argument 2.
int ScriptEngine::LuaTrigger(lua_State* L) { return Register(L, Kind::Trigger); }
int ScriptEngine::LuaAlias(lua_State* L) { return Register(L, Kind::Alias); }
int ScriptEngine::LuaHighlight(lua_State* L) { return Register(L, Kind::Highlight); }
int ScriptEngine::LuaGag(lua_State* L) { return Register(L, Kind::Gag); }

// The way out for all the functions below: the action is charged to the call's budget, charged to
// memory too if it has to wait, and then handed to Act.
void ScriptEngine::Queue(lua_State* L, Queued action, size_t bytes)
{
    const bool sent = action.what == Queued::Send || action.what == Queued::GameData;
    const ScriptBudget::Broken broken = sent ? m_budget.Send(bytes) : m_budget.Write(bytes);
    if (broken != ScriptBudget::Broken::None) Stop(L, 1, broken);
    if (m_holding) {
        // Measured before the move below empties the strings, and kept in the action as the amount
        // taken for it. Text counts in wxChar, data in bytes.
        action.held = sizeof(Queued) + (action.text.length() + action.window.length()) * sizeof(wxChar) +
                      action.data.size();
        if (!m_memory.Take(action.held)) StopForMemory(L);
    }
    Act(std::move(action));
}

int ScriptEngine::LuaSend(lua_State* L)
{
    ScriptEngine& e = Of(L);
    size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    if (e.m_aliasDepth >= e.m_limits.aliasDepth) {
        return luaL_error(L, "aliases sent commands to aliases more than %d deep: \"%s\" was not sent",
                          e.m_limits.aliasDepth, Quoted(text, length).c_str());
    }
    // A timer sends on its own, as a trigger does, but the same command again and again is what a timer is for.
    const bool trigger = e.m_handler && e.m_handler->kind == Kind::Trigger;
    // Commands from an alias or from a script's own run skip this check, unless a timer is
    // running. A trigger brings its own record of what it sent, while the guard itself is shared
    // by all of them.
    if (trigger || e.m_timerRuns) {
        const SendLoopGuard::Limits& loop = e.m_limits.sendLoop;
        switch (e.m_sendLoop.Check(trigger ? &e.m_handler->sent : nullptr, std::string_view(text, length),
                                   e.m_clock.Milliseconds())) {
        case SendLoopGuard::Verdict::Send:
            break;
        case SendLoopGuard::Verdict::TooFast:
            // One message however many are refused: their commands may all differ.
            return luaL_error(L, "triggers and timers sent more than %d commands within a second, which looks like "
                                 "a loop: no more are sent until they slow down",
                              static_cast<int>(loop.perSecond));
        case SendLoopGuard::Verdict::Repeating:
            return luaL_error(L, "this trigger sent \"%s\" %d times in a row, each within %d ms of the last, which "
                                 "looks like a loop: it was not sent again",
                              Quoted(text, length).c_str(), static_cast<int>(loop.repeats),
                              static_cast<int>(loop.repeatGapMilliseconds));
        }
    }
    // Reached only once the loop check has passed, so a refused command uses up none of the call's
    // commands or output.
    e.Queue(L, {Queued::Send, FromLua(text, length), wxString()}, length);
    if (e.m_stopped) Stop(L, e.m_stopMessage);   // an alias it went through broke a limit
    return 0;
}

int ScriptEngine::LuaEcho(lua_State* L)
{
    size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    Of(L).Queue(L, {Queued::Echo, FromLua(text, length), wxString()}, length);
    return 0;
}

int ScriptEngine::LuaPrint(lua_State* L)
{
    // Counted before the buffer is set up, as the buffer may put values of its own on the stack
    // above the arguments.
    const int count = lua_gettop(L);
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    for (int i = 1; i <= count; ++i) {
        if (i > 1) luaL_addchar(&buffer, '\t');
        // Converts as Lua's tostring does, __tostring included, and pushes the result, which
        // luaL_addvalue then pops into the buffer.
        luaL_tolstring(L, i, nullptr);
        luaL_addvalue(&buffer);
    }
    luaL_pushresult(&buffer);
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    Of(L).Queue(L, {Queued::Echo, FromLua(text, length), wxString()}, length);
    return 0;
}

int ScriptEngine::LuaSpeak(lua_State* L)
{
    size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    // Strict about the type because 0 and "false" both count as true in Lua. Left out or nil, it
    // reads as false below.
    if (!lua_isnoneornil(L, 2)) luaL_checktype(L, 2, LUA_TBOOLEAN);
    Queued action{Queued::Speak, FromLua(text, length), wxString()};
    action.interrupt = lua_toboolean(L, 2);
    Of(L).Queue(L, std::move(action), length);
    return 0;
}

int ScriptEngine::LuaStopSpeech(lua_State* L)
{
    // Costs no output bytes, but takes the same path as speech and uses memory like any other
    // action while actions are held.
    Of(L).Queue(L, {Queued::StopSpeech, wxString(), wxString()}, 0);
    return 0;
}

// Each new name opens a window: the names a session's scripts may use are bounded, however often
// they are reloaded.
int ScriptEngine::LuaFilter(lua_State* L)
{
    ScriptEngine& e = Of(L);
    size_t nameLength = 0, length = 0;
    const char* name = luaL_checklstring(L, 1, &nameLength);
    const char* text = luaL_checklstring(L, 2, &length);
    wxString window = FromLua(name, nameLength);
    // Only a new name is held against the bound: with 20 windows in use, writing to one of them
    // still works and a 21st name is refused.
    if (!e.m_filterWindows.count(window)) {
        if (e.m_filterWindows.size() >= e.m_limits.filterWindows) {
            return luaL_error(L, "the scripts may write to at most %d filter windows: \"%s\" was not opened",
                              static_cast<int>(e.m_limits.filterWindows), Quoted(name, nameLength).c_str());
        }
        e.m_filterWindows.insert(window);
    }
    // The name is charged along with the text, so many writes of empty text still use up the
    // output budget unless the name is empty too.
    e.Queue(L, {Queued::Filter, FromLua(text, length), std::move(window)}, nameLength + length);
    return 0;
}
