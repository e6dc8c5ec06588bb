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

// A value that took more bytes than this is written out when it comes: the log never keeps a thousand
// large values whole (a value read costs several times its text).
constexpr size_t kKeptWhole = 1024;

} // namespace

GameDataLog::Entry::Entry(const GameDataMessage& message)
    : m_protocol(message.protocol), m_name(message.name), m_value(message.value)
{
    if (message.bytes > kKeptWhole) Value();
}

wxString GameDataLog::Entry::Protocol() const { return ProtocolName(m_protocol); }

const wxString& GameDataLog::Entry::Value() const
{
    if (m_value) {
        m_line = wxString::FromUTF8(OneLine(*m_value, kValueShown));
        m_value.reset();
    }
    return m_line;
}

void GameDataLog::Add(const GameDataMessage& message)
{
    if (m_entries.size() == kMaxEntries) m_entries.pop_front();
    m_entries.emplace_back(message);
}
