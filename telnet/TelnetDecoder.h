#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// One telnet command taken out of the received stream.
struct TelnetCommand
{
    static constexpr int kNoOption = -1;

    TelnetCommand() = default;
    TelnetCommand(unsigned char code, int option, std::string data = {})
        : code(code), option(option), data(std::move(data))
    {
    }

    unsigned char code = 0;      // the byte after IAC: GA, NOP, WILL, DO, SB, ...
    int option = kNoOption;      // the option of WILL/WONT/DO/DONT and SB, when there is one
    std::string data;            // the bytes of a subnegotiation after its option, IAC IAC undoubled
    std::size_t textAt = 0;      // where it stood: the text bytes before it in the caller's buffer
    // A subnegotiation too long to hold whole comes in pieces of data, each a command of its own.
    enum class Piece : unsigned char { Whole, First, Middle, Last };
    Piece piece = Piece::Whole;

    bool operator==(const TelnetCommand& other) const
    {
        return code == other.code && option == other.option && data == other.data && piece == other.piece;
    }
    bool operator!=(const TelnetCommand& other) const { return !(*this == other); }
};

namespace telnet {
constexpr unsigned char kSE = 240;
constexpr unsigned char kNOP = 241;
constexpr unsigned char kGA = 249;
constexpr unsigned char kSB = 250;
constexpr unsigned char kWILL = 251;
constexpr unsigned char kWONT = 252;
constexpr unsigned char kDO = 253;
constexpr unsigned char kDONT = 254;
constexpr unsigned char kIAC = 255;
constexpr unsigned char kEOR = 239;

constexpr int kTerminalType = 24;
constexpr int kMSDP = 69;
constexpr int kMSSP = 70;
constexpr int kMCCP2 = 86;
constexpr int kMXP = 91;
constexpr int kGMCP = 201;
} // namespace telnet

// The message shown to the player for a request the client reports ("DO TERMINAL_TYPE", "DO MCCP2",
// "DO MXP"), or nullptr for every other command.
const char* TelnetRequestMessage(const TelnetCommand& command);

// Splits a server's byte stream into text and telnet commands, one read at a time.
//
// Every command is removed wherever it stands and the text around it is kept; a command cut between two
// reads is completed by the next one. IAC IAC is the text byte 255. The decoder only reports what it
// removed; answering is the negotiation's job.
//
// Malformed input is never allowed to swallow text:
// - IAC followed by a byte that is no telnet command is taken as an undoubled 255: both bytes are text.
// - Inside a subnegotiation, IAC followed by anything but IAC or SE ends the subnegotiation there, and
//   the IAC starts a new command.
// - A subnegotiation is never text, however long: one whose data grows past kMaxSubnegotiation bytes
//   comes in pieces of that size (First, Middle ..., Last), so that it is read to its end in bounded
//   memory, and a reader that wants it whole skips it.
class TelnetDecoder
{
public:
    static constexpr std::size_t kMaxSubnegotiation = 4096;

    // Decodes the next read. Appends its text bytes to text and the commands it completed to commands,
    // in stream order; neither is cleared first, so the caller can reuse both buffers. Stops right after
    // a subnegotiation of MCCP2 (IAC SB 86 IAC SE), where the server's compressed stream may begin, and
    // returns how many bytes it took: the caller decides how the rest is read.
    std::size_t Feed(const char* data, std::size_t size, std::string& text, std::vector<TelnetCommand>& commands);

    // Forgets any command in progress, for a new connection.
    void Reset() { m_state = State::Text; }

private:
    enum class State : unsigned char {
        Text,
        Iac,          // after IAC
        Option,       // after IAC WILL/WONT/DO/DONT, waiting for the option
        Sub,          // inside IAC SB ..., waiting for data or IAC
        SubIac,       // after IAC inside a subnegotiation
    };

    // Handles the byte after an IAC met in text (or ending a subnegotiation early).
    void AfterIac(unsigned char byte, std::string& text, std::vector<TelnetCommand>& commands);
    // Takes one data byte of a subnegotiation, giving out a piece when it is full.
    void SubnegotiationData(unsigned char byte, const std::string& text, std::vector<TelnetCommand>& commands);
    void EndSubnegotiation(const std::string& text, std::vector<TelnetCommand>& commands);
    // Adds a command where it stands in the text.
    static void Add(TelnetCommand command, const std::string& text, std::vector<TelnetCommand>& commands);

    State m_state = State::Text;
    unsigned char m_verb = 0;            // WILL/WONT/DO/DONT waiting for its option
    int m_subOption = TelnetCommand::kNoOption;
    bool m_subHasOption = false;
    bool m_subCut = false;               // pieces of it went out already
    std::string m_subData;               // its bytes after the option (since the last piece)
};
