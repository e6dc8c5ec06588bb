/*
 * Sorts a game's messages into the state its windows show. Take returns the Change bits of the
 * parts that differ afterwards, so a caller can refresh just those. Connected clears what belonged
 * to the previous connection.
 */
#include "session/GameDataState.h"

#include "session/GameDataSummary.h"

#include <nlohmann/json.hpp>

namespace {

// An MSDP variable of the same name does not match.
bool Is(const GameDataMessage& message, const char* package)
{
    return message.protocol == GameDataProtocol::Gmcp && SameGameDataName(message.name, package);
}

} // namespace

unsigned GameDataState::Take(const GameDataMessage& message)
{
    unsigned changed = kNothing;
    // MSSP replaces the facts and returns early, so it reaches neither the log nor the vitals.
    if (message.protocol == GameDataProtocol::Mssp) {
        m_facts = GameFacts(*message.value);
        return kFacts;
    }
    m_log->Add(message);
    changed |= kLog;
    if (m_vitals.Update(message)) changed |= kVitals;
    if (Is(message, "Room.Info")) {
        std::string room = RoomSummary(*message.value);
        // A repeated Room.Info with the same summary does not report kRoom.
        if (room != m_room) {
            m_room = std::move(room);
            changed |= kRoom;
        }
    } else if (Is(message, "Comm.Channel.Text")) {
        std::string line = ChannelLine(*message.value);
        if (!line.empty()) {
            if (m_channelLines.size() == kMaxChannelLines) m_channelLines.pop_front();
            m_channelLines.push_back(std::move(line));
            changed |= kChannel;
        }
    }
    return changed;
}

void GameDataState::Connected()
{
    m_vitals.Reset();
    m_room.clear();
    m_facts.clear();
}
