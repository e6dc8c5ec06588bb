#include "session/GameDataLog.h"

#include "session/GameDataSummary.h"

#include <nlohmann/json.hpp>

namespace {

// A value is kept in one line of at most this many bytes; the scripts have all of it.
constexpr size_t kValueShown = 2000;

const char* ProtocolName(GameDataProtocol protocol)
{
    switch (protocol) {
    case GameDataProtocol::Gmcp: return "GMCP";
    case GameDataProtocol::Msdp: return "MSDP";
    case GameDataProtocol::Mssp: return "MSSP";
    }
    return "";
}

} // namespace

void GameDataLog::Add(const GameDataMessage& message)
{
    if (m_entries.size() == kMaxEntries) m_entries.pop_front();
    m_entries.push_back({ProtocolName(message.protocol), wxString::FromUTF8(message.name),
                         wxString::FromUTF8(OneLine(*message.value, kValueShown))});
}
