#pragma once

#include "telnet/CharsetRequest.h"
#include "telnet/TelnetDecoder.h"

#include <bitset>
#include <string>
#include <string_view>

// The client's side of telnet option negotiation (RFC 854/855), answering what the server asks.
//
// The client never asks first, so of RFC 1143's states only "no" and "yes" arise for each side of
// each option, and its rules reduce to: a request that would change the state is answered (agreed
// or refused), one for the state already in force is not, and so no exchange can loop. An option the
// client does not support is refused once per connection, however often it is asked for.
//
// Accepted: ECHO (the server echoes: password mode), SGA, EOR, TERMINAL-TYPE with MTTS, NAWS,
// CHARSET (UTF-8 only), MCCP2, and the game data options GMCP, MSDP and MSSP. The answers to write are appended to a string the caller sends.
// Appends IAC SB option, data with each 255 doubled, IAC SE.
void AppendSubnegotiation(int option, std::string_view data, std::string& out);

class TelnetNegotiation
{
public:
    // Handles one command from the server, appending any answer to out.
    void Handle(const TelnetCommand& command, std::string& out);

    // The window's size in characters; sent at once when NAWS is on and the size changed.
    void SetWindowSize(unsigned columns, unsigned rows, std::string& out);

    // Whether the server echoes what is typed (WILL ECHO in force): the player types a password.
    bool ServerEchoes() const { return m_him[kEcho]; }
    bool Compresses() const { return m_him[telnet::kMCCP2]; }
    // Whether the server's side of an option is in force (it said WILL and the client agreed).
    bool ServerWill(int option) const { return option >= 0 && option < 256 && m_him[option]; }
    // Whether UTF-8 was agreed through CHARSET.
    bool CharsetUtf8() const { return m_charsetUtf8; }
    // Whether the terminal type cycle told the server (MTTS) that the client speaks UTF-8, which it
    // reads from the start: from then on the server may take it at its word.
    bool AnnouncedUtf8() const { return m_terminalTypesSent > 2; }

    // Whether the player uses a screen reader: MTTS tells the server so, and a game may leave out its
    // art. Kept across connections, as the window's size is.
    void SetScreenReader(bool screenReader) { m_screenReader = screenReader; }

    // Forgets the state of the last connection; the window's size and the screen reader stay.
    void Reset();

    static constexpr int kEcho = 1;
    static constexpr int kSuppressGoAhead = 3;
    static constexpr int kEndOfRecordOption = 25;
    static constexpr int kNaws = 31;
    static constexpr int kCharset = 42;

private:
    void Request(unsigned char verb, int option, std::string& out);
    void Subnegotiation(const TelnetCommand& command, std::string& out);
    void SendTerminalType(std::string& out);
    void CharsetPiece(const TelnetCommand& command, std::string& out);
    void SendWindowSize(std::string& out);

    std::bitset<256> m_him;         // options in force on the server's side (it WILL)
    std::bitset<256> m_us;          // options in force on the client's side (we WILL)
    std::bitset<256> m_refusedHim;  // DONT already sent for these
    std::bitset<256> m_refusedUs;   // WONT already sent for these
    unsigned m_terminalTypesSent = 0;
    unsigned m_columns = 0;
    unsigned m_rows = 0;
    bool m_charsetUtf8 = false;
    bool m_screenReader = false;
    bool m_readingCharset = false;   // a REQUEST that came in pieces goes on
    CharsetRequest m_charsetRequest;
};
