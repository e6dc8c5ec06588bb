#pragma once

#include "session/GameDataLog.h"
#include "session/Vitals.h"
#include "telnet/GameDataMessage.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// What a game's data has told the player so far, for the windows that show it: the vitals, the room,
// the channel lines, the game's own facts (MSSP) and the last messages. All of it is bounded, however
// much the game sends.
class GameDataState
{
public:
    // What a message changed, for the windows to show again.
    enum Change : unsigned
    {
        kNothing = 0,
        kVitals = 1,
        kRoom = 2,
        kChannel = 4,   // a line was added
        kFacts = 8,
        kLog = 16,
        kEverything = 31
    };
    // Channel lines kept for the "Channels" window, opened or not.
    static constexpr size_t kMaxChannelLines = 1000;

    // Takes what the message says.
    unsigned Take(const GameDataMessage& message);
    // A new connection: the last game's vitals, room and facts go; its channel lines and messages stay
    // for the player to read back.
    void Connected();

    const std::vector<VitalGauge>& Gauges() const { return m_vitals.Gauges(); }
    // "Town Square - exits: n, e, s" in UTF-8; empty while the game has named none.
    const std::string& Room() const { return m_room; }
    // In UTF-8, oldest first; they may hold the game's colour codes.
    const std::deque<std::string>& ChannelLines() const { return m_channelLines; }
    const std::vector<std::pair<std::string, std::string>>& Facts() const { return m_facts; }
    // Shared with the window that shows it, which may outlive a closed game for a moment.
    std::shared_ptr<const GameDataLog> Log() const { return m_log; }

private:
    Vitals m_vitals;
    std::string m_room;
    std::deque<std::string> m_channelLines;
    std::vector<std::pair<std::string, std::string>> m_facts;
    std::shared_ptr<GameDataLog> m_log = std::make_shared<GameDataLog>();
};
