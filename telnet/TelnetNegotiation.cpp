/*
 * Answers a server's telnet option requests by appending bytes to a string the caller sends.
 * Handle keeps four bit tables, what is on for each side and what was already refused, and answers
 * a request only when one of them changes. Subnegotiations take a path of their own: the terminal
 * type and the character set are replied to, others are passed over. The window's size is stored
 * whenever it is set, and written once the server has asked for it. The state lasts for one
 * connection, and Reset prepares for the next.
 */
#include "telnet/TelnetNegotiation.h"

#include <algorithm>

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
constexpr unsigned kMttsScreenReader = 64;
constexpr unsigned kMttsTrueColour = 256;

// Options the server may switch on for itself. MXP is in neither this list nor the client's, so an
// offer of it gets DONT and a request for it WONT.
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

} // namespace

void AppendSubnegotiation(int option, std::string_view data, std::string& out)
{
    StartSubnegotiation(option, out);
    for (char byte : data) AddDataByte(static_cast<unsigned char>(byte), out);
    EndSubnegotiation(out);
}

void TelnetNegotiation::Reset()
{
    // Starting from a new object clears every field, one added later too; a value that must
    // outlive the connection has to be copied here.
    TelnetNegotiation fresh;
    fresh.m_columns = m_columns;
    fresh.m_rows = m_rows;
    fresh.m_screenReader = m_screenReader;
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
    // Commands without an option, such as GA, carry -1 and stop here; the bit tables below are
    // indexed without a range check.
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
        // A refused option is not on here, so a WONT for it gets no answer.
        if (!m_him[option]) break;
        m_him[option] = false;
        Request(telnet::kDONT, option, out);
        break;
    case telnet::kDO:
        if (m_us[option]) break;
        if (AcceptedOnClientSide(option)) {
            m_us[option] = true;
            Request(telnet::kWILL, option, out);
            // The size follows the WILL at once, without waiting for the window to change.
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
    if (command.option == kCharset) {
        CharsetPiece(command, out);
        return;
    }
    // Nothing else the client answers is long: one that came in pieces is no request of it.
    if (command.data.empty() || command.piece != TelnetCommand::Piece::Whole) return;
    const auto verb = static_cast<unsigned char>(command.data[0]);
    // SEND is answered only while the server's DO for this option is in force.
    if (command.option == telnet::kTerminalType && verb == kSend && m_us[telnet::kTerminalType]) {
        SendTerminalType(out);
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
        const unsigned screenReader = m_screenReader ? kMttsScreenReader : 0;
        // The flags add up to 269, or 333 with a screen reader.
        name = "MTTS " + std::to_string(kMttsAnsi | kMttsUtf8 | kMtts256Colours | kMttsTrueColour | screenReader);
        break;
    }
    }
    // Stops at 3: the default case then repeats, and AnnouncedUtf8, which asks for more than 2,
    // turns true with the first MTTS answer.
    if (m_terminalTypesSent < 3) ++m_terminalTypesSent;
    StartSubnegotiation(telnet::kTerminalType, out);
    out += static_cast<char>(kIs);
    out += name;
    EndSubnegotiation(out);
}

// REQUEST [TTABLE version] separator name separator name ...: UTF-8 is taken when offered, any other
// set refused. A list too long to hold whole is read piece by piece as it comes.
void TelnetNegotiation::CharsetPiece(const TelnetCommand& command, std::string& out)
{
    using Piece = TelnetCommand::Piece;
    const std::string& data = command.data;
    if (command.piece == Piece::Whole || command.piece == Piece::First) {
        // The verb stands only in the first piece, so the decision is kept for the pieces after
        // it; those of anything but a REQUEST are dropped.
        m_readingCharset = !data.empty() && static_cast<unsigned char>(data[0]) == kRequest &&
                           (m_us[kCharset] || m_him[kCharset]);
        if (!m_readingCharset) return;
        m_charsetRequest.Start();
        m_charsetRequest.Add(data.data() + 1, data.size() - 1);
    } else if (m_readingCharset) {
        m_charsetRequest.Add(data.data(), data.size());
    }
    if (!m_readingCharset || command.piece == Piece::First || command.piece == Piece::Middle) return;
    m_readingCharset = false;
    // Reached once per request, with its Whole or Last piece; an empty result means no set was
    // taken.
    const std::string accepted = m_charsetRequest.Finish();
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
    // NAWS has two bytes for each number. Cutting before the comparison makes 70000 and 80000 both
    // 65535, so a change between them sends nothing.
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
    // High byte first: 80 by 24 goes out as 0 80 0 24, and 255 columns as 0 255 255, the 255
    // doubled.
    AddDataByte(static_cast<unsigned char>(m_columns >> 8), out);
    AddDataByte(static_cast<unsigned char>(m_columns & 0xFF), out);
    AddDataByte(static_cast<unsigned char>(m_rows >> 8), out);
    AddDataByte(static_cast<unsigned char>(m_rows & 0xFF), out);
    EndSubnegotiation(out);
}
