#include "scripting/SendLoopGuard.h"

SendLoopGuard::Verdict SendLoopGuard::Check(Repeats* repeats, std::string_view command, uint64_t now)
{
    Verdict verdict = Verdict::Send;
    if (repeats) {
        const bool again = repeats->count > 0 && repeats->command == command && now - repeats->at < m_limits.repeatGapMilliseconds;
        if (again) {
            ++repeats->count;
        } else {
            repeats->command.assign(command);
            repeats->count = 1;
        }
        repeats->at = now;
        if (m_limits.repeats > 0 && repeats->count >= m_limits.repeats) verdict = Verdict::Repeating;
    }
    if (m_limits.perSecond == 0) return verdict;
    // The oldest of the last perSecond commands: when it is less than a second old, this one is one too many.
    if (m_recent.size() < m_limits.perSecond) {
        m_recent.push_back(now);
        return verdict;
    }
    const bool tooFast = now - m_recent[m_next] < 1000;
    m_recent[m_next] = now;
    m_next = (m_next + 1) % m_recent.size();
    return tooFast && verdict == Verdict::Send ? Verdict::TooFast : verdict;
}
