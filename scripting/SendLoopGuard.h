#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Watches the commands that triggers send for a loop: a trigger that sends what the game echoes back
// fires again on the echo, as fast as the connection answers, until the player disconnects. A send is
// refused when triggers sent more than `perSecond` commands within the last second, or when one trigger
// sends the same command for the `repeats`-th time in a row, each within `repeatGap` of the one before.
// A refused command is not sent, so the game has nothing to echo and the loop ends there.
//
// Both figures are far above what a player's triggers do: a fight's prompt trigger sends a command a
// round (two or three seconds), a room's worth of loot is a few dozen commands once.
struct SendLoopLimits   // 0: no such limit
{
    size_t perSecond = 100;
    size_t repeats = 20;
    uint64_t repeatGapMilliseconds = 1000;
};

class SendLoopGuard
{
public:
    using Limits = SendLoopLimits;
    // What one trigger sent last, kept with the trigger.
    struct Repeats
    {
        std::string command;
        size_t count = 0;
        uint64_t at = 0;
    };
    enum class Verdict
    {
        Send,
        TooFast,
        Repeating
    };

    explicit SendLoopGuard(const Limits& limits) : m_limits(limits) {}

    // A command a trigger (whose record `repeats` is; none for other automatic sends) would send at
    // `now`, in milliseconds. A refused command counts too: a loop that keeps trying stays refused.
    Verdict Check(Repeats* repeats, std::string_view command, uint64_t now);
    const Limits& GetLimits() const { return m_limits; }

private:
    Limits m_limits;
    std::vector<uint64_t> m_recent;   // when the last perSecond commands were sent, as a ring
    size_t m_next = 0;
};
