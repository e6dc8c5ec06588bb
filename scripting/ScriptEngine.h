#pragma once

#include "scripting/ScriptBudget.h"
#include "scripting/ScriptErrorPlace.h"
#include "scripting/ScriptGameData.h"
#include "scripting/ScriptPattern.h"
#include "scripting/ScriptSet.h"
#include "text/TextColours.h"
#include "telnet/GameDataChannel.h"
#include "telnet/GameDataMessage.h"

#include <wx/string.h>

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct lua_State;

// What the scripts act on: the connection, the output pane's notes and the filter windows.
class ScriptHost
{
public:
    virtual ~ScriptHost() = default;
    // A command for the game, after aliases had their say.
    virtual void SendCommand(const wxString& command) = 0;
    // A note for the player (echo, print, and script errors).
    virtual void Echo(const wxString& text) = 0;
    // A line for the filter window of that name.
    virtual void ToFilterWindow(const wxString& window, const wxString& text) = 0;
    // Text for the client's own voice, said after what it is saying, or at once when interrupt is set.
    virtual void Speak(const wxString& /*text*/, bool /*interrupt*/) {}
    // The own voice stops and drops what waits to be said.
    virtual void StopSpeech() {}
    // The data of a GMCP or MSDP message for the game.
    virtual void SendGameData(GameDataProtocol, const std::string& /*data*/) {}
    // A script failed: where (line 0 when Lua could not tell) and why, for an editor to mark. Called for
    // every error, also those told to the player once already.
    virtual void ScriptFailed(const ScriptErrorPlace&) {}
    // The GMCP packages and MSDP variables the scripts' handlers listen to changed.
    virtual void GameDataInterestsChanged(const GameDataInterests&) {}
    // Asks for a call of ScriptEngine::RunTimers from the event loop once `milliseconds` have passed. A
    // later request replaces an earlier one.
    virtual void WakeTimersIn(uint64_t milliseconds) = 0;
};

// A stretch of a line to show in other colours; offsets count characters of the visible line.
struct LineHighlight
{
    size_t from;
    size_t to;
    bool hasText = false;
    bool hasBackground = false;
    Rgb text;
    Rgb background;
};

// A complete received line as the scripts see it: its visible text in valid UTF-8, of that many characters.
struct ScriptLine
{
    std::string_view utf8;
    size_t characters;
};

// What the scripts made of one received line.
struct LineVerdict
{
    bool gag = false;
    std::vector<LineHighlight> highlights;
};

// A script that failed when it was loaded: it broke a limit, or has an error.
struct ScriptFailure
{
    size_t index;       // in the ScriptSet loaded
    wxString script;
    wxString message;   // as the player was told it
};

// The player's Lua scripts, run on one interpreter on the GUI thread.
//
// A script runs once when loaded and registers triggers, aliases, highlights, gags and timers through
// the functions described in README; the host wakes the engine for the timers. Scripts cannot reach files, the process or the interpreter's
// internals (io, os, package, debug, loading of files or of compiled chunks are not there). A call
// into a script that breaks a limit of ScriptLimits (instructions, where the steps of the library's
// loops count too; time; what it writes and sends) is stopped, and so are the scripts when they hold
// more memory than the limit, their handlers and what waits to be written included. Errors name the
// script and line and are told to the player through the host, each different message once; the
// session goes on.
class ScriptEngine
{
public:
    using Limits = ScriptLimits;

    explicit ScriptEngine(ScriptHost& host, const Limits& limits = Limits(),
                          ScriptClock& clock = ScriptClock::System());
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    // Starts a fresh interpreter and runs every script that is on, in order.
    void Load(const ScriptSet& scripts);
    // The scripts of the last Load that broke a limit or failed with an error, in order.
    const std::vector<ScriptFailure>& LoadFailures() const { return m_loadFailures; }

    // Whether any trigger, highlight or gag looks at received lines: without one, received text
    // need not be cut into lines at all.
    bool WatchesLines() const { return !m_lineHandlers.empty(); }

    // Runs the triggers, highlights and gags on complete received lines, in their order: the verdict
    // at i is line i's. Each line is matched with the handlers there are when its turn comes (those a
    // trigger makes start with the next line). What the scripts send, echo or filter meanwhile waits
    // for DeliverQueued, so that the caller can act on each line (gag it, colour it) before anything
    // its scripts did reaches the pane or the game.
    //
    // Many lines at once (the scripted pane gives those of a turn of reading) keep the work of each
    // kind together (matching every line, then the calls into Lua), instead of going through all of
    // the client's code for each line.
    const std::vector<LineVerdict>& OnLines(const std::vector<ScriptLine>& lines);
    // Delivers what the scripts did for the lines up to `line` of the last OnLines.
    void DeliverQueued(size_t line);
    // One line, and everything it left to deliver.
    const LineVerdict& OnLine(const wxString& line);
    const LineVerdict& OnLine(std::string_view utf8, size_t characters);
    void DeliverQueued() { DeliverQueued(SIZE_MAX); }

    // Runs the aliases on one typed command: true when an alias took it (and sent what it chose),
    // false when the command should go to the game as typed.
    bool OnCommand(const wxString& command);

    // A GMCP or MSDP message: its table keeps the value and the handlers of its name run (ScriptGameData).
    void OnGameData(const GameDataMessage& message) { m_gameData.Deliver(message); }
    const GameDataInterests& WatchedGameData() const { return m_gameData.Interests(); }
    // Runs the timers that are due by the scripts' clock, in the order they were due, each a call under the
    // limits, and asks the host to wake the engine for the next.
    void RunTimers();
    // Timers waiting to run.
    size_t ActiveTimers() const { return m_timers.size(); }

    // A key the player pressed, by its canonical name (KeyNames.h): true when the scripts bound it; then
    // `command` is the command it is bound to, to be sent as if typed, or empty when its function ran.
    bool OnKey(const std::string& name, wxString& command);

    // Memory the scripts hold now: the interpreter's, their handlers' and what waits to be written.
    size_t MemoryUsed() const { return m_memory.used; }

    // Counts work a library function does in C (the steps of its loop) against the call in progress,
    // and looks at the clock: stops the script when the call broke a limit.
    static void Charge(lua_State* L, uint64_t steps);

private:
    enum class Kind
    {
        Trigger,
        Alias,
        Highlight,
        Gag
    };
    struct Handler
    {
        Kind kind;
        ScriptPattern pattern;
        int function;          // registry reference of the Lua function (triggers and aliases)
        LineHighlight colours; // highlights
        wxString script;
        int line;
        size_t parameters = 0; // that the function takes (SIZE_MAX: any number): captures past them go unseen
        bool active = false;   // an alias whose function runs now does not take its own commands
        mutable SendLoopGuard::Repeats sent = {};   // a trigger's last commands
        size_t bytes = 0;                     // of the scripts' memory that it holds
    };
    // A trigger that matched a line (the subject, in a batch its number), with its captures at
    // firstSpan in a list of spans.
    struct Fired
    {
        const Handler* handler;
        std::string_view subject;
        size_t line;
        size_t firstSpan;
        size_t spanCount;
    };
    // Triggers to call in one protected call, from `next` on; the run ends early where a line's
    // triggers made handlers (`handlers` counted them before), so that the next lines are matched again.
    struct FiredRun
    {
        const Fired* fired;
        size_t count;
        const std::vector<ScriptPattern::Span>* spans;
        size_t handlers;
        size_t next = 0;
        bool madeHandlers = false;
    };
    struct Timer
    {
        uint64_t due;        // on the scripts' clock
        uint64_t interval;   // milliseconds
        bool repeats;
        int function;        // registry reference
        wxString script;
        size_t bytes;        // of the scripts' memory that it holds
    };
    struct KeyBinding
    {
        int function = 0;    // registry reference; 0: bound to the command
        wxString command;
        wxString script;
        size_t loadedWith = 0;   // the script of a Load that bound it (its index + 1), 0 for a later binding
        size_t bytes = 0;
    };
    struct Queued
    {
        enum { Send, Echo, Filter, GameData, Interests, Speak, StopSpeech } what;
        wxString text;
        wxString window;
        size_t line = 0;   // of the batch, whose delivery it waits for
        size_t held = 0;   // bytes of the scripts' memory it holds until delivered
        GameDataProtocol protocol = GameDataProtocol::Gmcp;
        std::string data{};   // of a GMCP or MSDP message
        bool interrupt = false;   // of what is being spoken
    };
    friend class ScriptGameData;
    struct Memory
    {
        size_t used = 0;
        size_t limit = 0;
        bool refused = false;
        ScriptBudget* budget = nullptr;   // of the call in progress, which large allocations look at
        bool outOfTime = false;           // an allocation was refused because the call ran too long
        // Takes bytes that the scripts hold outside the interpreter; false when they would break the limit.
        bool Take(size_t bytes);
    };

    // How many virtual-machine instructions pass between two looks at the limits.
    static constexpr int HookStep = 1000;

    static void* Allocate(void* memory, void* block, size_t oldSize, size_t newSize);
    static void CountHook(lua_State* L, struct lua_Debug* ar);
    static ScriptEngine& Of(lua_State* L);
    static int LuaTrigger(lua_State* L);
    static int LuaAlias(lua_State* L);
    static int LuaHighlight(lua_State* L);
    static int LuaGag(lua_State* L);
    static int LuaSend(lua_State* L);
    static int LuaEcho(lua_State* L);
    static int LuaPrint(lua_State* L);
    static int LuaFilter(lua_State* L);
    static int LuaSpeak(lua_State* L);
    static int LuaStopSpeech(lua_State* L);
    static int LuaAfter(lua_State* L);
    static int LuaEvery(lua_State* L);
    static int LuaCancelTimer(lua_State* L);
    static int MakeTimer(lua_State* L, bool repeats);
    static void OpenTimers(lua_State* L);
    static int LuaKey(lua_State* L);
    static int LuaGuarded(lua_State* L);
    static int LuaLoadText(lua_State* L);
    static int LuaRunFired(lua_State* L);
    // string.find, match, gmatch and gsub, whose matching counts against the instruction limit.
    static int LuaFind(lua_State* L);
    static int LuaMatch(lua_State* L);
    static int LuaGmatch(lua_State* L);
    static int LuaGmatchNext(lua_State* L);
    static int LuaGsub(lua_State* L);
    static int FindOrMatch(lua_State* L, bool find);
    // Instructions a pattern may still take in the call in progress.
    uint64_t StepsLeft() const { return m_budget.InstructionsLeft(); }
    // Counts a pattern's steps; stops the script when they broke the limit.
    static void ChargeSteps(lua_State* L, uint64_t steps, bool tooComplex);
    // Stops the call in progress for breaking a limit: no pcall in the script may catch that. level is
    // where the script stands (0: in the running Lua function, 1: in the Lua function that called the
    // running C function).
    [[noreturn]] static void Stop(lua_State* L, int level, ScriptBudget::Broken broken);
    [[noreturn]] static void StopForMemory(lua_State* L);
    [[noreturn]] static void Stop(lua_State* L, const wxString& message);
    // A new call starts with the whole budget.
    void StartBudget();
    // After an allocation failed: whether the scripts broke their memory limit (or a large allocation
    // was refused for time), which stops them. Sets the stop's message.
    bool NoteRefusal();
    // What a script writes or sends (bytes of UTF-8), counted against the call's limits, and against the
    // scripts' memory while it waits to be delivered.
    void Queue(lua_State* L, Queued action, size_t bytes);
    static int Register(lua_State* L, Kind kind);
    static int OpenSandbox(lua_State* L);

    void Close();
    // Runs a script of Load; false when it failed.
    bool RunScript(const Script& script);
    // Forgets the handlers made from the first'th on.
    void DropHandlers(size_t first);
    void DropTimer(std::map<uint64_t, Timer>::iterator timer);
    // Asks the host to wake the engine when the first timer is due, unless it was asked for sooner.
    void AskWake();
    void DropKey(std::map<std::string, KeyBinding>::iterator key);
    // lua_pcall with the limits in force; reports an error and returns false when the call failed.
    bool Call(int arguments, int results, const Handler* handler);
    // The last Call's error, as told to the player.
    wxString m_lastError;
    void Report(const wxString& message);
    // Reports a script's error, "<script>:<line>: what" as Lua words it, and tells the host where it was.
    void ReportScriptError(const wxString& script, const wxString& message);
    void Act(Queued action);
    bool RunAliases(const wxString& command);
    wxString MemoryMessage() const;
    // Finds the first match of a handler's pattern in subject from byte start: spans[0] is the match,
    // then the captures. A pattern that gives up or shows a fault is reported (once) as not matching.
    bool Match(const Handler& handler, std::string_view subject, size_t start,
               std::vector<ScriptPattern::Span>& spans);
    // Pushes the captures in spans (the whole match when there are none), at most `most`; returns how many.
    int PushCaptures(std::string_view subject, const ScriptPattern::Span* spans, size_t count, size_t most);
    // Calls the functions of the triggers lines fired (or of the alias a command matched), in order, with
    // their captures; an error stops only its own trigger. Returns how many were called: all of them, unless
    // a line's triggers made handlers, which the lines after it must be matched with first.
    size_t RunFired(const Fired* fired, size_t count, const std::vector<ScriptPattern::Span>& spans);
    // Matches lines [first, end): their verdicts and the triggers they fired.
    void MatchLines(const std::vector<ScriptLine>& lines, size_t first, size_t end);
    void MatchLine(size_t line);
    // Characters of the line in its first bytes.
    size_t Characters(size_t bytes) const;

    ScriptHost& m_host;
    Limits m_limits;
    ScriptClock& m_clock;
    ScriptBudget m_budget{m_limits, m_clock};
    Memory m_memory;
    lua_State* m_lua = nullptr;
    std::deque<Handler> m_handlers;  // stable addresses
    std::vector<Handler*> m_lineHandlers;
    PatternIndex m_lineIndex;        // of m_lineHandlers' patterns, brought up to date at each line
    std::vector<Handler*> m_aliases;
    const wxString* m_current = nullptr;   // the name of the script whose code runs now
    const Handler* m_handler = nullptr;    // and the trigger or alias, if one runs

    int m_callDepth = 0;
    bool m_stopped = false;          // the call in progress broke a limit: no pcall may swallow that
    wxString m_stopMessage;
    int m_aliasDepth = 0;
    bool m_holding = false;          // actions wait for DeliverQueued
    std::vector<Queued> m_queue;     // in the order of their lines
    size_t m_delivered = 0;          // of m_queue
    size_t m_actionLine = 0;         // of the batch, whose scripts act now
    std::set<wxString> m_reported;
    size_t m_queuedBytes = 0;        // of m_queue, held in m_memory
    std::vector<ScriptFailure> m_loadFailures;
    std::set<wxString> m_filterWindows;   // names given to filter() since the engine started
    SendLoopGuard m_sendLoop;
    std::map<uint64_t, Timer> m_timers;   // by number, in the order they were made
    uint64_t m_nextTimer = 1;
    uint64_t m_wakeAt = UINT64_MAX;       // when the host was asked to wake the engine
    bool m_timerRuns = false;             // the function of a timer runs now
    std::vector<std::pair<uint64_t, uint64_t>> m_dueTimers;   // when and which, scratch
    std::map<std::string, KeyBinding> m_keys;
    size_t m_loadingScript = 0;           // the script of a Load that runs (its index + 1)

    std::string_view m_subject;      // the line being matched, in UTF-8 (the caller's, during OnLines)
    bool m_subjectIsAscii = false;   // a byte for each character
    BytePairs m_pairs;               // of m_subject
    std::vector<ScriptPattern::Span> m_spans;
    std::vector<Fired> m_fired;      // by the lines, waiting for their calls
    std::vector<ScriptPattern::Span> m_firedSpans;
    std::string m_patternError;      // scratch
    std::vector<LineVerdict> m_verdicts;   // of the lines of the last OnLines
    std::vector<ScriptLine> m_oneLine;
    ScriptGameData m_gameData{*this};
};
