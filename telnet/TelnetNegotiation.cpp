#include "telnet/TelnetNegotiation.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr unsigned char kIs = 0;          // TERMINAL-TYPE IS
constexpr unsigned char kSend = 1;        // TERMINAL-TYPE SEND
constexpr unsigned char kRequest = 1;     // CHARSET REQUEST
constexpr unsigned char kAccepted = 2;    // CHARSET ACCEPTED
constexpr unsigned char kRejected = 3;    // CHARSET REJECTED

// MUD terminal type standard: what the client can show.
constexpr unsigned kMttsAnsi = 1;
constexpr unsigned kMttsUtf8 = 4;
constexpr unsigned kMtts256Colours = 8;
constexpr unsigned kMttsTrueColour = 256;

bool AcceptedOnServerSide(int option)
{
    switch (option) {
    case TelnetNegotiation::kEcho:
    case TelnetNegotiation::kSuppressGoAhead:
    case TelnetNegotiation::kEndOfRecordOption:
    case TelnetNegotiation::kCharset:
    case telnet::kMCCP2:
    case telnet::kGMCP:
    case telnet::kMSDP:
    case telnet::kMSSP:
        return true;
    default:
        return false;
    }
}

bool AcceptedOnClientSide(int option)
{
    switch (option) {
    case TelnetNegotiation::kSuppressGoAhead:
    case telnet::kTerminalType:
    case TelnetNegotiation::kNaws:
    case TelnetNegotiation::kCharset:
        return true;
    default:
        return false;
    }
}

void StartSubnegotiation(int option, std::string& out)
{
    out += static_cast<char>(telnet::kIAC);
    out += static_cast<char>(telnet::kSB);
    out += static_cast<char>(option);
}

void EndSubnegotiation(std::string& out)
{
    out += static_cast<char>(telnet::kIAC);
    out += static_cast<char>(telnet::kSE);
}

// A data byte of a subnegotiation: 255 is doubled so that it is not taken for IAC.
void AddDataByte(unsigned char byte, std::string& out)
{
    out += static_cast<char>(byte);
    if (byte == telnet::kIAC) out += static_cast<char>(byte);
}

bool IsUtf8Name(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    return name == "UTF-8" || name == "UTF8";
}

} // namespace

void AppendSubnegotiation(int option, std::string_view data, std::string& out)
{
    StartSubnegotiation(option, out);
    for (char byte : data) AddDataByte(static_cast<unsigned char>(byte), out);
    EndSubnegotiation(out);
}

void TelnetNegotiation::Reset()
{
    TelnetNegotiation fresh;
    fresh.m_columns = m_columns;
    fresh.m_rows = m_rows;
    *this = fresh;
}

void TelnetNegotiation::Request(unsigned char verb, int option, std::string& out)
{
    out += static_cast<char>(telnet::kIAC);
    out += static_cast<char>(verb);
    out += static_cast<char>(option);
}

void TelnetNegotiation::Handle(const TelnetCommand& command, std::string& out)
{
    const int option = command.option;
    if (command.code == telnet::kSB) {
        Subnegotiation(command, out);
        return;
    }
    if (option < 0 || option > 255) return;
    switch (command.code) {
    case telnet::kWILL:
        if (m_him[option]) break;
        if (AcceptedOnServerSide(option)) {
            m_him[option] = true;
            Request(telnet::kDO, option, out);
        } else if (!m_refusedHim[option]) {
            m_refusedHim[option] = true;
            Request(telnet::kDONT, option, out);
        }
        break;
    case telnet::kWONT:
        if (!m_him[option]) break;
        m_him[option] = false;
        Request(telnet::kDONT, option, out);
        break;
    case telnet::kDO:
        if (m_us[option]) break;
        if (AcceptedOnClientSide(option)) {
            m_us[option] = true;
            Request(telnet::kWILL, option, out);
            if (option == kNaws) SendWindowSize(out);
        } else if (!m_refusedUs[option]) {
            m_refusedUs[option] = true;
            Request(telnet::kWONT, option, out);
        }
        break;
    case telnet::kDONT:
        if (!m_us[option]) break;
        m_us[option] = false;
        Request(telnet::kWONT, option, out);
        break;
    default:
        break;
    }
}

void TelnetNegotiation::Subnegotiation(const TelnetCommand& command, std::string& out)
{
    if (command.data.empty()) return;
    const auto verb = static_cast<unsigned char>(command.data[0]);
    if (command.option == telnet::kTerminalType && verb == kSend && m_us[telnet::kTerminalType]) {
        SendTerminalType(out);
    } else if (command.option == kCharset && verb == kRequest && (m_us[kCharset] || m_him[kCharset])) {
        AnswerCharset(command.data.substr(1), out);
    }
}

// Each SEND gets the next name: the client's own, the terminal it behaves like, then what it can show
// as MTTS; the last is repeated, which tells the server the list has ended.
void TelnetNegotiation::SendTerminalType(std::string& out)
{
    std::string name;
    switch (m_terminalTypesSent) {
    case 0: name = "OMBREL"; break;
    case 1: name = "XTERM-256COLOR"; break;
    default: {
        const unsigned mtts = kMttsAnsi | kMtts256Colours | kMttsTrueColour | (m_sendsUtf8 || m_charsetUtf8 ? kMttsUtf8 : 0);
        name = "MTTS " + std::to_string(mtts);
        break;
    }
    }
    if (m_terminalTypesSent < 2) ++m_terminalTypesSent;
    StartSubnegotiation(telnet::kTerminalType, out);
    out += static_cast<char>(kIs);
    out += name;
    EndSubnegotiation(out);
}

// REQUEST [TTABLE version] separator name separator name ...: UTF-8 is taken when offered, any other
// set refused.
void TelnetNegotiation::AnswerCharset(const std::string& data, std::string& out)
{
    std::string list = data;
    static const std::string kTranslationTable = "[TTABLE]";
    if (list.compare(0, kTranslationTable.size(), kTranslationTable) == 0) {
        list.erase(0, std::min(list.size(), kTranslationTable.size() + 1));
    }
    std::string accepted;
    if (!list.empty()) {
        const char separator = list[0];
        size_t start = 1;
        while (start <= list.size() && accepted.empty()) {
            size_t end = list.find(separator, start);
            if (end == std::string::npos) end = list.size();
            const std::string name = list.substr(start, end - start);
            if (IsUtf8Name(name)) accepted = name;
            start = end + 1;
        }
    }
    StartSubnegotiation(kCharset, out);
    if (accepted.empty()) {
        out += static_cast<char>(kRejected);
    } else {
        m_charsetUtf8 = true;
        out += static_cast<char>(kAccepted);
        out += accepted;
    }
    EndSubnegotiation(out);
}

void TelnetNegotiation::SetWindowSize(unsigned columns, unsigned rows, std::string& out)
{
    columns = std::min(columns, 0xFFFFu);
    rows = std::min(rows, 0xFFFFu);
    if (columns == m_columns && rows == m_rows) return;
    m_columns = columns;
    m_rows = rows;
    if (m_us[kNaws]) SendWindowSize(out);
}

void TelnetNegotiation::SendWindowSize(std::string& out)
{
    if (m_columns == 0 || m_rows == 0) return;   // not known yet: sent once it is
    StartSubnegotiation(kNaws, out);
    AddDataByte(static_cast<unsigned char>(m_columns >> 8), out);
    AddDataByte(static_cast<unsigned char>(m_columns & 0xFF), out);
    AddDataByte(static_cast<unsigned char>(m_rows >> 8), out);
    AddDataByte(static_cast<unsigned char>(m_rows & 0xFF), out);
    EndSubnegotiation(out);
}
