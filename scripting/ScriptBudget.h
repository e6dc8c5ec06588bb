#pragma once

#include "scripting/SendLoopGuard.h"

#include <cstddef>
#include <cstdint>
#include <string>

// What scripts may spend. Per call is one run of a script, trigger, alias, or timer function, with all it
// calls (aliases its commands go through too); per session is the life of the interpreter.
struct ScriptLimits
{
    uint64_t instructions = 10000000;   // per call
    uint64_t milliseconds = 1000;       // per call
    size_t memoryBytes = 64 << 20;      // for the interpreter, its handlers and what waits to be written
    size_t outputBytes = 1 << 20;       // echoed, printed, filtered and sent, per call
    size_t commands = 1000;             // sent, per call
    size_t handlers = 10000;            // triggers, aliases, highlights and gags, per session
    size_t filterWindows = 20;          // different names given to filter(), per session
    size_t timers = 1000;               // waiting to run, per session
    int aliasDepth = 16;                // aliases sending commands that go through aliases...
    SendLoopLimits sendLoop;       // commands that triggers send
};

// Milliseconds from some fixed point; the tests give a clock of their own.
class ScriptClock
{
public:
    virtual ~ScriptClock() = default;
    virtual uint64_t Milliseconds() = 0;
    // The system's monotonic clock, read coarsely (a few milliseconds), which costs next to nothing.
    static ScriptClock& System();
};

// What one call into the scripts has spent, against the limits: the instructions the interpreter
// counts (and the steps of the library's loops), the time since its first look at the clock, and what
// it wrote and sent. The clock is read only where a call has run a while (the instruction hook, a
// library function that loops, a large allocation), so that a short trigger never reads it.
class ScriptBudget
{
public:
    enum class Broken
    {
        None,
        Instructions,
        Time,
        Output,
        Commands
    };

    ScriptBudget(const ScriptLimits& limits, ScriptClock& clock) : m_limits(limits), m_clock(clock) {}

    // A new call starts with the whole budget.
    void Start()
    {
        m_instructions = 0;
        m_timed = false;
        m_written = 0;
        m_commands = 0;
    }
    // Counts instructions (or steps of a library loop) and looks at the clock.
    Broken Spend(uint64_t instructions);
    // Looks at the clock only.
    Broken CheckTime();
    Broken Write(size_t bytes);
    Broken Send(size_t bytes);

    // Instructions the call may still run.
    uint64_t InstructionsLeft() const
    {
        return m_instructions < m_limits.instructions ? m_limits.instructions - m_instructions : 0;
    }
    // What the stop for a broken limit says, after "stopped: ".
    std::string Message(Broken broken) const;

private:
    const ScriptLimits& m_limits;
    ScriptClock& m_clock;
    uint64_t m_instructions = 0;
    bool m_timed = false;        // m_since holds when the call was first seen running
    uint64_t m_since = 0;
    size_t m_written = 0;
    size_t m_commands = 0;
};
