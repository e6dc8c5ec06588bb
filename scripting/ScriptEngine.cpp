/*
 * Runs the player's Lua scripts and turns what they do into calls on the host. Load fills the
 * handler lists by running each script. OnLines then alternates between matching lines, which
 * collects Fired entries, and RunFired, which calls their functions through Call, the protected
 * entry that sets the limits and reports errors. What scripts do goes through Act: during OnLines
 * it is queued under its line until DeliverQueued, otherwise it reaches the host at once. A
 * command that is sent passes RunAliases first, so delivering can enter Lua again.
 */
#include "scripting/ScriptEngine.h"

#include "scripting/ScriptText.h"

#include <lua.hpp>

#include <wx/intl.h>

#include <algorithm>
#include <climits>

namespace {

// Lua's own message when an allocation failed.
constexpr const char* kOutOfMemory = "not enough memory";
// Different error messages remembered so that each is told once; beyond this, the oldest are forgotten.
constexpr size_t kMaxReported = 1000;

} // namespace

// Makes no interpreter: until Load, m_lua is null, so OnLines gives blank verdicts and OnCommand
// takes nothing.
ScriptEngine::ScriptEngine(ScriptHost& host, const Limits& limits, ScriptClock& clock)
    : m_host(host), m_limits(limits), m_clock(clock), m_sendLoop(limits.sendLoop)
{
}

ScriptEngine::~ScriptEngine() { Close(); }

// The function references are not given back one by one, since the registry goes with the
// interpreter. m_lineHandlers and m_aliases point into m_handlers, so they are emptied together
// with it.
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
    m_timers.clear();
    m_keys.clear();
    m_queue.clear();
    m_delivered = 0;
    m_reported.clear();
    m_holding = false;
    m_loadFailures.clear();
}

void ScriptEngine::Load(const ScriptSet& scripts)
{
    Close();
    // Reset only after Close, because lua_close still frees its blocks through Allocate, which
    // works on this same object.
    m_memory = Memory();
    m_memory.limit = m_limits.memoryBytes;
    m_lua = lua_newstate(&Allocate, &m_memory);
    if (!m_lua) {
        Report(_("Scripts could not be started: there is not enough memory."));
        return;
    }
    *static_cast<ScriptEngine**>(lua_getextraspace(m_lua)) = this;
    lua_sethook(m_lua, &CountHook, LUA_MASKCOUNT, HookStep);
    // Opened through Call, because a Lua error outside a protected call would end the program
    // instead of being reported.
    lua_pushcfunction(m_lua, &OpenSandbox);
    if (!Call(0, 0, nullptr)) {
        Close();
        return;
    }
    for (size_t i = 0; i < scripts.scripts.size(); ++i) {
        const Script& script = scripts.scripts[i];
        if (!scripts.Runs(script)) continue;
        // These marks are taken before the script runs. Handlers are appended and timer numbers
        // grow, so whatever lies past the marks afterwards was made by this script.
        const size_t handlers = m_handlers.size();
        const size_t gameDataHandlers = m_gameData.Handlers();
        const uint64_t firstTimer = m_nextTimer;
        m_loadingScript = i + 1;
        const bool ran = RunScript(script);
        m_loadingScript = 0;
        if (ran) continue;
        // A script that failed is as good as off: what it made before it failed goes too.
        m_loadFailures.push_back({i, script.name, m_lastError});
        DropHandlers(handlers);
        m_gameData.DropHandlers(gameDataHandlers);
        while (!m_timers.empty() && std::prev(m_timers.end())->first >= firstTimer) DropTimer(std::prev(m_timers.end()));
        // Keys are ordered by name, not by age, so all are looked at for the script's number. The
        // next position is taken before DropKey, which may remove the current one.
        for (auto key = m_keys.begin(); key != m_keys.end();) {
            const auto next = std::next(key);
            if (key->second.loadedWith == i + 1) DropKey(key);
            key = next;
        }
    }
    m_current = nullptr;   // the names were the caller's
    m_gameData.Loaded();
}

// Works from the newest back, so a handler can only be the last entry of its own list; the
// comparison covers one that is not in the list. With 5 handlers and first 3, it drops number 4,
// then 3. Removing from the end of a deque leaves the addresses of the others valid.
void ScriptEngine::DropHandlers(size_t first)
{
    while (m_handlers.size() > first) {
        Handler& handler = m_handlers.back();
        std::vector<Handler*>& list = handler.kind == Kind::Alias ? m_aliases : m_lineHandlers;
        if (!list.empty() && list.back() == &handler) list.pop_back();
        if (handler.function != LUA_NOREF) luaL_unref(m_lua, LUA_REGISTRYINDEX, handler.function);
        m_memory.used -= handler.bytes;
        m_handlers.pop_back();
    }
    // The index names handlers by their position in m_lineHandlers, so an old one could point past
    // the shortened list. An empty index makes MatchLine build a new one.
    m_lineIndex.Build({});   // made again at the next line
}

bool ScriptEngine::RunScript(const Script& script)
{
    m_current = &script.name;
    const std::string body = ToUtf8(script.body);
    // The "=" makes Lua use the name as it stands in its messages, giving the "name:line:" start
    // that ReportScriptError takes apart.
    const std::string chunkName = "=" + ToUtf8(script.name);
    // Mode "t" accepts source text only, so a precompiled chunk fails here like a syntax error. On
    // success the compiled chunk stays on the stack, where Call finds it.
    if (luaL_loadbufferx(m_lua, body.data(), body.size(), chunkName.c_str(), "t") != LUA_OK) {
        ReportScriptError(script.name, ErrorText(m_lua, -1));
        lua_pop(m_lua, 1);
        return false;
    }
    return Call(0, 0, nullptr);
}

// Expects the function and its arguments on the stack, and leaves nothing there after a failure.
// Calls nest when a script's command runs an alias: only the outermost one resets the budget and
// the stop flag, so the inner ones spend what is left. The script and handler of the caller are
// put back before any error is reported.
bool ScriptEngine::Call(int arguments, int results, const Handler* handler)
{
    const bool outermost = m_callDepth == 0;
    if (outermost) {
        StartBudget();
        m_stopped = false;
        m_memory.budget = &m_budget;
    }
    const wxString* const caller = m_current;
    const Handler* const callerHandler = m_handler;
    if (handler) m_current = &handler->script;
    m_handler = handler;
    ++m_callDepth;
    const int status = lua_pcall(m_lua, arguments, results, 0);
    --m_callDepth;
    if (outermost) m_memory.budget = nullptr;
    // LuaRunFired changes m_current and m_handler as it goes from trigger to trigger, so both are
    // read before the caller's are restored.
    const wxString* const running = m_current;
    handler = m_handler;   // a run of several triggers names the one that failed
    m_current = caller;
    m_handler = callerHandler;
    if (status == LUA_OK) return true;

    const wxString script = running ? *running : wxString();
    wxString message = ErrorText(m_lua, -1);
    lua_pop(m_lua, 1);
    // The text is compared too, as a failed allocation may arrive as an ordinary error. This comes
    // before the m_stopped test because NoteRefusal sets the message used there.
    if (status == LUA_ERRMEM || message == kOutOfMemory) NoteRefusal();
    if (m_stopped) message = m_stopMessage;
    // Lua names the chunk and line where it could; where it could not, the script and the line where
    // the trigger or alias was made say where to look.
    if (!message.StartsWith(script + ":")) {
        message = (handler ? wxString::Format("%s:%d: ", handler->script, handler->line) : script + ": ") + message;
    }
    ReportScriptError(script, message);
    // A full collection frees what the stopped script left behind, so that the next call does not
    // start close to the memory limit.
    if (m_stopped) lua_gc(m_lua, LUA_GCCOLLECT, 0);
    return false;
}

void ScriptEngine::ReportScriptError(const wxString& script, const wxString& message)
{
    m_lastError = _("Script error: ") + message;
    ScriptErrorPlace place{script, 0, message};
    if (message.StartsWith(script + ":", &place.message)) {
        const wxString number = place.message.BeforeFirst(':');
        long line = 0;
        if (number.length() < place.message.length() && number.ToLong(&line) && line > 0 && line <= INT_MAX) {
            place.line = static_cast<int>(line);
            place.message = place.message.Mid(number.length() + 1);
        }
        place.message.Trim(false);
    }
    if (!script.empty()) m_host.ScriptFailed(place);
    Report(m_lastError);
}

void ScriptEngine::Report(const wxString& message)
{
    if (m_reported.count(message)) return;
    // The whole set goes at once when it is full, so a message told before may be told once more.
    if (m_reported.size() >= kMaxReported) m_reported.clear();
    m_reported.insert(message);
    Act({Queued::Echo, message, wxString()});
}

void ScriptEngine::Act(Queued action)
{
    // Within OnLines, actions are stamped with the line whose scripts act, which DeliverQueued and
    // the final sort go by.
    if (m_holding) {
        action.line = m_actionLine;
        m_queue.push_back(std::move(action));
        return;
    }
    switch (action.what) {
    case Queued::Send:
        // When an alias takes the command, the command itself is not sent; only what the alias's
        // function sends is.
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
        // The interests are read now and not when the action was queued, so the host gets the
        // current ones.
        m_host.GameDataInterestsChanged(m_gameData.Interests());
        break;
    case Queued::Speak:
        m_host.Speak(action.text, action.interrupt);
        break;
    case Queued::StopSpeech:
        m_host.StopSpeech();
        break;
    }
}

void ScriptEngine::DeliverQueued(size_t line)
{
    // Delivering runs no line's scripts (aliases act at once), so the queue holds still meanwhile.
    while (m_delivered < m_queue.size() && m_queue[m_delivered].line <= line) {
        Queued& action = m_queue[m_delivered++];
        // Given back before acting, so that an alias run by this command can already use the
        // memory.
        m_memory.used -= action.held;
        action.held = 0;
        Act(std::move(action));
    }
    if (m_delivered == m_queue.size()) {
        m_queue.clear();
        m_delivered = 0;
    }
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
        // Worded like Lua's own errors, so that ReportScriptError can find the script and line in
        // it.
        ReportScriptError(handler.script, wxString::Format(_("%s:%d: the pattern gave up on a line: it backtracks too "
                                                             "much"),
                                                           handler.script, handler.line));
        return false;
    case ScriptPattern::Result::Malformed:
        ReportScriptError(handler.script, wxString::Format("%s:%d: %s", handler.script, handler.line,
                                                           wxString::FromUTF8(m_patternError)));
        return false;
    }
    return false;
}

// Span 0 is the whole match and is passed only when there are no captures. With two captures count
// is 3, so spans 1 and 2 are pushed, or just span 1 when the function takes one parameter. Must
// run inside a protected call, since making strings or growing the stack can raise an error.
int ScriptEngine::PushCaptures(std::string_view subject, const ScriptPattern::Span* spans, size_t count, size_t most)
{
    const size_t first = count > 1 ? 1 : 0;
    const size_t end = first + std::min(most, count - first);
    luaL_checkstack(m_lua, static_cast<int>(end - first) + 4, nullptr);
    for (size_t i = first; i < end; ++i) {
        // A position capture becomes Lua's 1-based number. A group that took no part becomes nil,
        // so that the captures after it keep their places among the arguments.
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
    // The run lives in RunFired's frame and not in Lua, so its progress outlasts an error that
    // ends this call.
    auto& run = *static_cast<FiredRun*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    ScriptEngine& e = Of(L);
    while (run.next < run.count) {
        const Fired& fired = run.fired[run.next];
        if (run.next > 0 && fired.line != run.fired[run.next - 1].line && e.m_lineHandlers.size() != run.handlers) {
            run.madeHandlers = true;
            break;
        }
        // Advanced before the call, so that a trigger that fails counts as called. Otherwise
        // RunFired would start with the same one again, without end.
        ++run.next;
        const Handler& handler = *fired.handler;
        // Each trigger of a line has a budget of its own; an alias that a script's command went through
        // spends the script's.
        if (e.m_callDepth == 1) e.StartBudget();
        e.m_current = &handler.script;
        e.m_handler = &handler;
        e.m_actionLine = fired.line;
        lua_rawgeti(L, LUA_REGISTRYINDEX, handler.function);
        const ScriptPattern::Span* spans = run.spans->data() + fired.firstSpan;
        lua_call(L, e.PushCaptures(fired.subject, spans, fired.spanCount, handler.parameters), 0);
    }
    return 0;
}

// Each pass goes on after the trigger that failed: if the second of three fails, the first Call
// runs two, the next runs the third, and 3 is returned. The handlers are counted once at the
// start, so those made by a trigger that then failed are noticed too.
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
    // Counts the bytes that begin a character: in the bytes C3 A9 21, an accented letter and "!",
    // the first 2 bytes hold 1 character and all 3 hold 2.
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
    // Must come before m_holding is set, or Act would put the actions back into the queue. Their
    // line numbers belong to the last batch and would mix with the new ones.
    DeliverQueued();   // what the last caller left is not lost
    m_verdicts.resize(lines.size());
    if (!m_lua || m_lineHandlers.empty()) {
        // MatchLine resets verdicts as it goes, but does not run here, so those of the last batch
        // are cleared by hand.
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
        // Matching all the rest again each time would be wasted work for a trigger that makes a
        // handler on every line.
        oneByOne = true;
    }
    m_fired.clear();
    m_firedSpans.clear();
    m_holding = false;
    // A line's matching may have reported a fault before an earlier line's triggers acted.
    auto byLine = [](const Queued& a, const Queued& b) { return a.line < b.line; };
    // Stable, so that the actions of one line keep the order in which its scripts did them.
    if (!std::is_sorted(m_queue.begin(), m_queue.end(), byLine)) std::stable_sort(m_queue.begin(), m_queue.end(), byLine);
    return m_verdicts;
}

void ScriptEngine::MatchLines(const std::vector<ScriptLine>& lines, size_t first, size_t end)
{
    for (size_t i = first; i < end; ++i) {
        // Only a view: entries in m_fired keep it until their calls are done, so the caller's text
        // must last through OnLines.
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
    // Set for matching too, since a pattern that gives up is reported through Act and has to wait
    // with this line.
    m_actionLine = line;
    m_pairs.Build(m_subject);
    // A trigger may make more handlers; they start with the next line. The index is made again once they
    // are many, so that a script that makes one on every line does not make it again on every line; until
    // then the ones past it are looked at on each line.
    const size_t unindexed = m_lineHandlers.size() - m_lineIndex.Size();
    // With 400 handlers indexed, more than 50 new ones cause a rebuild; with 80 indexed, more than
    // 16 do, as an eighth would be just 10.
    if (unindexed > 0 && (m_lineIndex.Size() == 0 || unindexed > std::max<size_t>(16, m_lineIndex.Size() / 8))) {
        std::vector<const ScriptPattern*> patterns;
        for (const Handler* handler : m_lineHandlers) patterns.push_back(&handler->pattern);
        m_lineIndex.Build(patterns);
    }
    auto look = [this, &verdict, line](size_t i) {
        const Handler& handler = *m_lineHandlers[i];
        if (handler.kind == Kind::Gag && verdict.gag) return;
        if (!handler.pattern.MayMatch(m_subject, m_pairs)) return;
        if (handler.kind == Kind::Highlight) {
            // In a Lua pattern "^" holds at the place where the search starts, so searching on
            // would match again in mid-line: "^ab" would colour both halves of "abab".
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
                // After an empty match the search moves on one byte, or it would find the same
                // place forever. An empty match at the end of the line makes start larger than the
                // size, which ends the loop.
                start = whole.end > whole.begin ? whole.end : whole.end + 1;
            }
            return;
        }
        if (!Match(handler, m_subject, 0, m_spans)) return;
        if (handler.kind == Kind::Gag) {
            verdict.gag = true;
            return;
        }
        // The next handler overwrites m_spans, so the captures are copied. They are found by
        // index, as m_firedSpans may move when it grows; the entry is added first, while the
        // list's size is still where its captures will begin.
        m_fired.push_back({&handler, m_subject, line, m_firedSpans.size(), m_spans.size()});
        m_firedSpans.insert(m_firedSpans.end(), m_spans.begin(), m_spans.end());
    };
    m_lineIndex.ForEachCandidate(m_pairs, look);
    for (size_t i = m_lineIndex.Size(); i < m_lineHandlers.size(); ++i) look(i);
}

bool ScriptEngine::OnCommand(const wxString& command)
{
    if (!m_lua || m_aliases.empty()) return false;
    // A typed command begins a new chain of aliases; RunAliases counts how deep the commands sent
    // by aliases go.
    m_aliasDepth = 0;
    return RunAliases(command);
}

// The first alias that matches takes the command, even if its function then fails. An alias
// already running is passed over, so one for "n" that itself sends "n" gets that command through
// to the game or to another alias.
bool ScriptEngine::RunAliases(const wxString& command)
{
    if (!m_lua || m_aliases.empty()) return false;
    std::string subject = ToUtf8(command);
    // Local, unlike the buffers for lines, because an alias's function can send a command that
    // enters here again while these are in use.
    BytePairs pairs;
    pairs.Build(subject);
    std::vector<ScriptPattern::Span> spans;
    for (size_t i = 0; i < m_aliases.size(); ++i) {
        // Refers to the handler itself, whose address is stable, so it stays valid when the
        // alias's function makes more aliases and m_aliases grows.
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
