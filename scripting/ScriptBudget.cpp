/*
 * Adds up what one call spends and answers each addition with the limit it breaks, or None;
 * stopping the script is left to the caller. Spend counts instructions and then looks at the
 * clock, while Send counts a command and then passes its bytes to Write. A total keeps the amount
 * that broke its limit, so the same check goes on failing until Start clears it.
 */
#include "scripting/ScriptBudget.h"

#include <ctime>

namespace {

class SystemClock : public ScriptClock
{
public:
    uint64_t Milliseconds() override
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
        return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
    }
};

std::string Megabytes(size_t bytes)
{
    // Only whole megabytes are shortened: 1048576 gives "1 MB", 1500000 gives "1500000 bytes".
    return bytes % (1 << 20) == 0 ? std::to_string(bytes >> 20) + " MB" : std::to_string(bytes) + " bytes";
}

} // namespace

ScriptClock& ScriptClock::System()
{
    static SystemClock clock;
    return clock;
}

ScriptBudget::Broken ScriptBudget::Spend(uint64_t instructions)
{
    // Saturating: a library loop may be charged the count a script asked for, however large.
    m_instructions = instructions > UINT64_MAX - m_instructions ? UINT64_MAX : m_instructions + instructions;
    if (m_instructions > m_limits.instructions) return Broken::Instructions;
    return CheckTime();
}

ScriptBudget::Broken ScriptBudget::CheckTime()
{
    const uint64_t now = m_clock.Milliseconds();
    // The first look only sets the starting point, so time the call ran before it is not counted.
    if (!m_timed) {
        m_timed = true;
        m_since = now;
        return Broken::None;
    }
    return now - m_since > m_limits.milliseconds ? Broken::Time : Broken::None;
}

ScriptBudget::Broken ScriptBudget::Write(size_t bytes)
{
    m_written += bytes;
    return m_written > m_limits.outputBytes ? Broken::Output : Broken::None;
}

ScriptBudget::Broken ScriptBudget::Send(size_t bytes)
{
    // Reaching the limit is allowed: with 1000 commands, the 1001st is the first refused, and its
    // bytes are not added.
    if (++m_commands > m_limits.commands) return Broken::Commands;
    return Write(bytes);
}

std::string ScriptBudget::Message(Broken broken) const
{
    switch (broken) {
    case Broken::None:
        break;
    case Broken::Instructions:
        return "it ran longer than " + std::to_string(m_limits.instructions) + " instructions";
    case Broken::Time:
        return "it ran longer than " + std::to_string(m_limits.milliseconds) + " ms";
    case Broken::Output:
        return "it wrote more than " + Megabytes(m_limits.outputBytes) + " in one call";
    case Broken::Commands:
        return "it sent more than " + std::to_string(m_limits.commands) + " commands in one call";
    }
    return {};
}
