#include "scripting/ScriptEngine.h"

#include "text/AnsiPalette.h"
#include "text/Utf8.h"

#include <lua.hpp>

#include <wx/intl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// How many virtual-machine instructions pass between two looks at the instruction limit.
constexpr int kHookStep = 1000;
// Lua's own message when an allocation failed.
constexpr const char* kOutOfMemory = "not enough memory";
// Different error messages remembered so that each is told once; beyond this, the oldest are forgotten.
constexpr size_t kMaxReported = 1000;

void ToUtf8(const wxString& text, std::string& out)
{
    out.clear();
    AppendUtf8(out, text.wx_str(), text.length());
}

std::string ToUtf8(const wxString& text)
{
    std::string out;
    ToUtf8(text, out);
    return out;
}

// Scripts' strings are UTF-8; bytes that are not (string.char(233)) are taken as Latin-1 rather than lost.
wxString FromLua(const char* text, size_t length)
{
    wxString result = wxString::FromUTF8(text, length);
    if (result.empty() && length > 0) result = wxString(text, wxConvISO8859_1, length);
    return result;
}

wxString FromLua(lua_State* L, int index)
{
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return text ? FromLua(text, length) : wxString("(error object is not a string)");
}

// An error object as text, outside any protected call: lua_tolstring would make a number into a new
// string, and an allocation that fails there (the scripts at their memory limit) would end the process.
wxString ErrorText(lua_State* L, int index)
{
    switch (lua_type(L, index)) {
    case LUA_TSTRING:
        return FromLua(L, index);
    case LUA_TNUMBER:
        return lua_isinteger(L, index) ? wxString::Format("%lld", static_cast<long long>(lua_tointeger(L, index)))
                                       : wxString::Format("%.14g", lua_tonumber(L, index));
    default:
        return wxString::Format("(error object is a %s value)", lua_typename(L, lua_type(L, index)));
    }
}

bool ParseColour(wxString name, Rgb& rgb, bool background)
{
    static const char* const names[] = {"black", "red", "green", "yellow", "blue", "magenta", "cyan", "white"};
    name = name.Strip(wxString::both).Lower();
    unsigned long value = 0;
    if (name.length() == 7 && name[0] == '#' && name.Mid(1).ToULong(&value, 16)) {
        rgb = {static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 8),
               static_cast<unsigned char>(value)};
        return true;
    }
    const bool bright = name.StartsWith("bright ", &name) || name.StartsWith("light ", &name);
    name.Trim(false);
    for (int i = 0; i < 8; ++i) {
        if (name != names[i]) continue;
        const AnsiPalette& palette = AnsiPalette::Standard();
        rgb = bright ? palette.Bright(i) : background ? palette.Background(i) : palette.Text(i, false);
        return true;
    }
    return false;
}

// "red", "bright yellow", "#ff8000", optionally followed by "on" and a background colour.
bool ParseHighlight(const wxString& colours, LineHighlight& highlight)
{
    wxString text = colours, background;
    const int on = colours.Lower().Find(" on ");
    if (on != wxNOT_FOUND) {
        text = colours.Left(on);
        background = colours.Mid(on + 4);
    } else if (colours.Lower().StartsWith("on ")) {
        text.clear();
        background = colours.Mid(3);
    }
    highlight.hasText = !text.Strip(wxString::both).empty();
    highlight.hasBackground = !background.empty();
    if (highlight.hasText && !ParseColour(text, highlight.text, false)) return false;
    if (highlight.hasBackground && !ParseColour(background, highlight.background, true)) return false;
    return highlight.hasText || highlight.hasBackground;
}

} // namespace

ScriptEngine::ScriptEngine(ScriptHost& host, const Limits& limits) : m_host(host), m_limits(limits) {}

ScriptEngine::~ScriptEngine() { Close(); }

ScriptEngine& ScriptEngine::Of(lua_State* L) { return **static_cast<ScriptEngine**>(lua_getextraspace(L)); }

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
    void* result = std::realloc(block, newSize);
    if (result) m.used = m.used - old + newSize;
    return result;
}

void ScriptEngine::CountHook(lua_State* L, lua_Debug*)
{
    ScriptEngine& e = Of(L);
    e.m_instructions += kHookStep;
    if (e.m_instructions <= e.m_limits.instructions && !e.m_stopped) return;
    StopForTime(L, 0);
}

void ScriptEngine::StopForTime(lua_State* L, int level)
{
    ScriptEngine& e = Of(L);
    if (!e.m_stopped) {
        e.m_stopped = true;
        luaL_where(L, level);
        e.m_stopMessage = FromLua(L, -1) + wxString::Format("stopped: it ran longer than %llu instructions",
                                                            static_cast<unsigned long long>(e.m_limits.instructions));
        lua_pop(L, 1);
    }
    lua_pushstring(L, e.m_stopMessage.utf8_str().data());
    lua_error(L);
    std::abort();   // lua_error does not return
}

// pcall, xpcall and coroutine.resume catch errors; one that stops a script for breaking a limit must
// go on up to the client, or a script could loop around it for ever.
int ScriptEngine::LuaGuarded(lua_State* L)
{
    ScriptEngine& e = Of(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    if (!e.m_stopped && lua_gettop(L) >= 2 && lua_isboolean(L, 1) && !lua_toboolean(L, 1) && lua_type(L, 2) == LUA_TSTRING &&
        std::strcmp(lua_tostring(L, 2), kOutOfMemory) == 0 && e.m_memory.refused) {
        e.m_stopped = true;
        e.m_stopMessage = e.MemoryMessage();
    }
    if (!e.m_stopped) return lua_gettop(L);
    lua_pushstring(L, ToUtf8(e.m_stopMessage).c_str());
    return lua_error(L);
}

wxString ScriptEngine::MemoryMessage() const
{
    return wxString::Format("stopped: the scripts used more than %zu MB of memory", m_limits.memoryBytes >> 20);
}

// load() takes source text only: a compiled chunk can break the interpreter's memory safety.
int ScriptEngine::LuaLoadText(lua_State* L)
{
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

    static const luaL_Reg api[] = {{"trigger", &LuaTrigger}, {"alias", &LuaAlias}, {"highlight", &LuaHighlight},
                                   {"gag", &LuaGag},         {"send", &LuaSend},   {"echo", &LuaEcho},
                                   {"print", &LuaPrint},     {"filter", &LuaFilter}};
    for (const luaL_Reg& function : api) {
        lua_pushcfunction(L, function.func);
        lua_setfield(L, -2, function.name);
    }
    Of(L).m_gameData.Open(L);
    lua_pop(L, 1);
    return 0;
}

void ScriptEngine::Close()
{
    if (m_lua) lua_close(m_lua);
    m_lua = nullptr;
    m_current = nullptr;
    m_lineHandlers.clear();
    m_lineIndex.Build({});
    m_aliases.clear();
    m_handlers.clear();
    m_gameData.Close();
    m_queue.clear();
    m_delivered = 0;
    m_reported.clear();
    m_holding = false;
}

void ScriptEngine::Load(const ScriptSet& scripts)
{
    Close();
    m_memory = Memory();
    m_memory.limit = m_limits.memoryBytes;
    m_lua = lua_newstate(&Allocate, &m_memory);
    if (!m_lua) {
        Report(_("Scripts could not be started: there is not enough memory."));
        return;
    }
    *static_cast<ScriptEngine**>(lua_getextraspace(m_lua)) = this;
    lua_sethook(m_lua, &CountHook, LUA_MASKCOUNT, kHookStep);
    lua_pushcfunction(m_lua, &OpenSandbox);
    if (!Call(0, 0, nullptr)) {
        Close();
        return;
    }
    for (const Script& script : scripts.scripts) {
        if (scripts.Runs(script)) RunScript(script);
    }
    m_current = nullptr;   // the names were the caller's
    m_gameData.Loaded();
}

void ScriptEngine::RunScript(const Script& script)
{
    m_current = &script.name;
    const std::string body = ToUtf8(script.body);
    const std::string chunkName = "=" + ToUtf8(script.name);
    if (luaL_loadbufferx(m_lua, body.data(), body.size(), chunkName.c_str(), "t") != LUA_OK) {
        Report(_("Script error: ") + ErrorText(m_lua, -1));
        lua_pop(m_lua, 1);
        return;
    }
    Call(0, 0, nullptr);
}

bool ScriptEngine::Call(int arguments, int results, const Handler* handler)
{
    const bool outermost = m_callDepth == 0;
    if (outermost) {
        m_instructions = 0;
        m_stopped = false;
        m_memory.refused = false;
    }
    const wxString* const caller = m_current;
    const Handler* const callerHandler = m_handler;
    if (handler) m_current = &handler->script;
    m_handler = handler;
    ++m_callDepth;
    const int status = lua_pcall(m_lua, arguments, results, 0);
    --m_callDepth;
    const wxString* const running = m_current;
    handler = m_handler;   // a run of several triggers names the one that failed
    m_current = caller;
    m_handler = callerHandler;
    if (status == LUA_OK) return true;

    const wxString script = running ? *running : wxString();
    wxString message = ErrorText(m_lua, -1);
    lua_pop(m_lua, 1);
    if (status == LUA_ERRMEM || (message == kOutOfMemory && m_memory.refused)) {
        m_stopped = true;
        m_stopMessage = MemoryMessage();
        message = m_stopMessage;
    }
    // Lua names the chunk and line where it could; where it could not, the script and the line where
    // the trigger or alias was made say where to look.
    if (!message.StartsWith(script + ":")) {
        message = (handler ? wxString::Format("%s:%d: ", handler->script, handler->line) : script + ": ") + message;
    }
    Report(_("Script error: ") + message);
    if (m_stopped) lua_gc(m_lua, LUA_GCCOLLECT, 0);
    return false;
}

void ScriptEngine::Report(const wxString& message)
{
    if (m_reported.count(message)) return;
    if (m_reported.size() >= kMaxReported) m_reported.clear();
    m_reported.insert(message);
    Act({Queued::Echo, message, wxString()});
}

void ScriptEngine::Act(Queued action)
{
    if (m_holding) {
        action.line = m_actionLine;
        m_queue.push_back(std::move(action));
        return;
    }
    switch (action.what) {
    case Queued::Send:
        if (!RunAliases(action.text)) m_host.SendCommand(action.text);
        break;
    case Queued::Echo:
        m_host.Echo(action.text);
        break;
    case Queued::Filter:
        m_host.ToFilterWindow(action.window, action.text);
        break;
    case Queued::GameData:
        m_host.SendGameData(action.protocol, action.data);
        break;
    case Queued::Interests:
        m_host.GameDataInterestsChanged(m_gameData.Interests());
        break;
    }
}

void ScriptEngine::DeliverQueued(size_t line)
{
    // Delivering runs no line's scripts (aliases act at once), so the queue holds still meanwhile.
    while (m_delivered < m_queue.size() && m_queue[m_delivered].line <= line) Act(std::move(m_queue[m_delivered++]));
    if (m_delivered == m_queue.size()) {
        m_queue.clear();
        m_delivered = 0;
    }
}

int ScriptEngine::Register(lua_State* L, Kind kind)
{
    ScriptEngine& e = Of(L);
    size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    const std::string pattern(text, length);
    Handler handler{kind, ScriptPattern(pattern), LUA_NOREF, LineHighlight(), e.m_current ? *e.m_current : wxString(), 0};
    if (!handler.pattern.Error().empty()) return luaL_error(L, "%s", handler.pattern.Error().c_str());
    if (kind == Kind::Trigger || kind == Kind::Alias) luaL_checktype(L, 2, LUA_TFUNCTION);
    if (kind == Kind::Highlight && !ParseHighlight(FromLua(L, 2), handler.colours)) {
        return luaL_error(L, "unknown colour \"%s\" (try \"red\", \"bright red\", \"#ff8000\" or \"white on red\")",
                          luaL_checkstring(L, 2));
    }
    if (kind == Kind::Trigger || kind == Kind::Alias) {
        lua_pushvalue(L, 2);
        handler.function = luaL_ref(L, LUA_REGISTRYINDEX);
        // A capture that no parameter takes would be made into a string for nothing.
        lua_Debug function;
        lua_pushvalue(L, 2);
        lua_getinfo(L, ">u", &function);
        handler.parameters = function.isvararg ? SIZE_MAX : function.nparams;
    }
    lua_Debug where;
    if (lua_getstack(L, 1, &where) && lua_getinfo(L, "l", &where)) handler.line = where.currentline;
    e.m_handlers.push_back(std::move(handler));
    (kind == Kind::Alias ? e.m_aliases : e.m_lineHandlers).push_back(&e.m_handlers.back());
    return 0;
}

int ScriptEngine::LuaTrigger(lua_State* L) { return Register(L, Kind::Trigger); }
int ScriptEngine::LuaAlias(lua_State* L) { return Register(L, Kind::Alias); }
int ScriptEngine::LuaHighlight(lua_State* L) { return Register(L, Kind::Highlight); }
int ScriptEngine::LuaGag(lua_State* L) { return Register(L, Kind::Gag); }

int ScriptEngine::LuaSend(lua_State* L)
{
    ScriptEngine& e = Of(L);
    size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    if (e.m_aliasDepth >= e.m_limits.aliasDepth) {
        return luaL_error(L, "aliases sent commands to aliases more than %d deep: \"%s\" was not sent",
                          e.m_limits.aliasDepth, text);
    }
    e.Act({Queued::Send, FromLua(text, length), wxString()});
    if (e.m_stopped) {   // an alias it went through broke a limit
        lua_pushstring(L, ToUtf8(e.m_stopMessage).c_str());
        return lua_error(L);
    }
    return 0;
}

int ScriptEngine::LuaEcho(lua_State* L)
{
    size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    Of(L).Act({Queued::Echo, FromLua(text, length), wxString()});
    return 0;
}

int ScriptEngine::LuaPrint(lua_State* L)
{
    const int count = lua_gettop(L);
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    for (int i = 1; i <= count; ++i) {
        if (i > 1) luaL_addchar(&buffer, '\t');
        luaL_tolstring(L, i, nullptr);
        luaL_addvalue(&buffer);
    }
    luaL_pushresult(&buffer);
    Of(L).Act({Queued::Echo, FromLua(L, -1), wxString()});
    return 0;
}

int ScriptEngine::LuaFilter(lua_State* L)
{
    size_t nameLength = 0, length = 0;
    const char* name = luaL_checklstring(L, 1, &nameLength);
    const char* text = luaL_checklstring(L, 2, &length);
    Of(L).Act({Queued::Filter, FromLua(text, length), FromLua(name, nameLength)});
    return 0;
}

bool ScriptEngine::Match(const Handler& handler, std::string_view subject, size_t start,
                         std::vector<ScriptPattern::Span>& spans)
{
    switch (handler.pattern.Find(subject, start, spans, m_patternError)) {
    case ScriptPattern::Result::Match:
        return true;
    case ScriptPattern::Result::NoMatch:
        return false;
    case ScriptPattern::Result::TooComplex:
        Report(wxString::Format(_("Script error: %s:%d: the pattern gave up on a line: it backtracks too much"),
                                handler.script, handler.line));
        return false;
    case ScriptPattern::Result::Malformed:
        Report(wxString::Format(_("Script error: %s:%d: %s"), handler.script, handler.line,
                                wxString::FromUTF8(m_patternError)));
        return false;
    }
    return false;
}

int ScriptEngine::PushCaptures(std::string_view subject, const ScriptPattern::Span* spans, size_t count, size_t most)
{
    const size_t first = count > 1 ? 1 : 0;
    const size_t end = first + std::min(most, count - first);
    luaL_checkstack(m_lua, static_cast<int>(end - first) + 4, nullptr);
    for (size_t i = first; i < end; ++i) {
        if (spans[i].position)
            lua_pushinteger(m_lua, static_cast<lua_Integer>(spans[i].begin) + 1);
        else if (spans[i].begin == std::string::npos)
            lua_pushnil(m_lua);
        else
            lua_pushlstring(m_lua, subject.data() + spans[i].begin, spans[i].end - spans[i].begin);
    }
    return static_cast<int>(end - first);
}

// The captures are made into strings inside the protected call: out of memory there is a script's error,
// not the interpreter's end. A protected call costs as much as a small trigger, so the triggers of a
// batch of lines share one, as long as none fails; each has the instruction limit to itself.
int ScriptEngine::LuaRunFired(lua_State* L)
{
    auto& run = *static_cast<FiredRun*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    ScriptEngine& e = Of(L);
    while (run.next < run.count) {
        const Fired& fired = run.fired[run.next];
        if (run.next > 0 && fired.line != run.fired[run.next - 1].line && e.m_lineHandlers.size() != run.handlers) {
            run.madeHandlers = true;
            break;
        }
        ++run.next;
        const Handler& handler = *fired.handler;
        e.m_instructions = 0;
        e.m_memory.refused = false;
        e.m_current = &handler.script;
        e.m_handler = &handler;
        e.m_actionLine = fired.line;
        lua_rawgeti(L, LUA_REGISTRYINDEX, handler.function);
        const ScriptPattern::Span* spans = run.spans->data() + fired.firstSpan;
        lua_call(L, e.PushCaptures(fired.subject, spans, fired.spanCount, handler.parameters), 0);
    }
    return 0;
}

size_t ScriptEngine::RunFired(const Fired* fired, size_t count, const std::vector<ScriptPattern::Span>& spans)
{
    FiredRun run{fired, count, &spans, m_lineHandlers.size()};
    while (run.next < count && !run.madeHandlers) {
        lua_pushcfunction(m_lua, &LuaRunFired);
        lua_pushlightuserdata(m_lua, &run);
        Call(1, 0, fired[run.next].handler);
    }
    return run.next;
}

size_t ScriptEngine::Characters(size_t bytes) const
{
    if (m_subjectIsAscii) return std::min(bytes, m_subject.size());
    size_t characters = 0;
    for (size_t i = 0; i < bytes && i < m_subject.size(); ++i) characters += (m_subject[i] & 0xC0) != 0x80;
    return characters;
}

const LineVerdict& ScriptEngine::OnLine(const wxString& line)
{
    std::string text;
    ToUtf8(line, text);
    return OnLine(text, line.length());
}

const LineVerdict& ScriptEngine::OnLine(std::string_view utf8, size_t characters)
{
    m_oneLine.assign(1, ScriptLine{utf8, characters});
    return OnLines(m_oneLine).front();
}

const std::vector<LineVerdict>& ScriptEngine::OnLines(const std::vector<ScriptLine>& lines)
{
    DeliverQueued();   // what the last caller left is not lost
    m_verdicts.resize(lines.size());
    if (!m_lua || m_lineHandlers.empty()) {
        for (LineVerdict& verdict : m_verdicts) verdict = LineVerdict();
        return m_verdicts;
    }
    m_holding = true;
    size_t matched = 0;     // lines
    size_t called = 0;      // of m_fired
    bool oneByOne = false;  // lines are matched as their turn comes, once triggers made handlers
    for (;;) {
        if (called == m_fired.size()) {
            if (matched == lines.size()) break;
            const size_t upTo = oneByOne ? matched + 1 : lines.size();
            MatchLines(lines, matched, upTo);
            matched = upTo;
            continue;
        }
        const size_t handlers = m_lineHandlers.size();
        called += RunFired(m_fired.data() + called, m_fired.size() - called, m_firedSpans);
        if (m_lineHandlers.size() == handlers) continue;
        // The lines after the one whose triggers made handlers are matched again, with them.
        matched = m_fired[called - 1].line + 1;
        if (called < m_fired.size()) m_firedSpans.resize(m_fired[called].firstSpan);
        m_fired.resize(called);
        oneByOne = true;
    }
    m_fired.clear();
    m_firedSpans.clear();
    m_holding = false;
    // A line's matching may have reported a fault before an earlier line's triggers acted.
    auto byLine = [](const Queued& a, const Queued& b) { return a.line < b.line; };
    if (!std::is_sorted(m_queue.begin(), m_queue.end(), byLine)) std::stable_sort(m_queue.begin(), m_queue.end(), byLine);
    return m_verdicts;
}

void ScriptEngine::MatchLines(const std::vector<ScriptLine>& lines, size_t first, size_t end)
{
    for (size_t i = first; i < end; ++i) {
        m_subject = lines[i].utf8;
        m_subjectIsAscii = m_subject.size() == lines[i].characters;
        MatchLine(i);
    }
}

void ScriptEngine::MatchLine(size_t line)
{
    LineVerdict& verdict = m_verdicts[line];
    verdict.gag = false;
    verdict.highlights.clear();
    m_actionLine = line;
    m_pairs.Build(m_subject);
    // A trigger may make more handlers; they start with the next line.
    if (m_lineIndex.Size() != m_lineHandlers.size()) {
        std::vector<const ScriptPattern*> patterns;
        for (const Handler* handler : m_lineHandlers) patterns.push_back(&handler->pattern);
        m_lineIndex.Build(patterns);
    }
    m_lineIndex.ForEachCandidate(m_pairs, [this, &verdict, line](size_t i) {
        const Handler& handler = *m_lineHandlers[i];
        if (handler.kind == Kind::Gag && verdict.gag) return;
        if (!handler.pattern.MayMatch(m_subject, m_pairs)) return;
        if (handler.kind == Kind::Highlight) {
            const bool once = handler.pattern.GetKind() == ScriptPattern::Kind::Lua && handler.pattern.LuaPattern()[0] == '^';
            for (size_t start = 0; start <= m_subject.size();) {
                if (!Match(handler, m_subject, start, m_spans)) break;
                const ScriptPattern::Span whole = m_spans[0];
                if (whole.end > whole.begin) {
                    LineHighlight highlight = handler.colours;
                    highlight.from = Characters(whole.begin);
                    highlight.to = Characters(whole.end);
                    verdict.highlights.push_back(highlight);
                }
                if (once) break;
                start = whole.end > whole.begin ? whole.end : whole.end + 1;
            }
            return;
        }
        if (!Match(handler, m_subject, 0, m_spans)) return;
        if (handler.kind == Kind::Gag) {
            verdict.gag = true;
            return;
        }
        m_fired.push_back({&handler, m_subject, line, m_firedSpans.size(), m_spans.size()});
        m_firedSpans.insert(m_firedSpans.end(), m_spans.begin(), m_spans.end());
    });
}

bool ScriptEngine::OnCommand(const wxString& command)
{
    if (!m_lua || m_aliases.empty()) return false;
    m_aliasDepth = 0;
    return RunAliases(command);
}

bool ScriptEngine::RunAliases(const wxString& command)
{
    if (!m_lua || m_aliases.empty()) return false;
    std::string subject = ToUtf8(command);
    BytePairs pairs;
    pairs.Build(subject);
    std::vector<ScriptPattern::Span> spans;
    for (size_t i = 0; i < m_aliases.size(); ++i) {
        Handler& alias = *m_aliases[i];
        if (alias.active || !alias.pattern.MayMatch(subject, pairs) || !Match(alias, subject, 0, spans)) continue;
        alias.active = true;
        ++m_aliasDepth;
        const Fired fired{&alias, subject, 0, 0, spans.size()};
        RunFired(&fired, 1, spans);
        --m_aliasDepth;
        alias.active = false;
        return true;
    }
    return false;
}
