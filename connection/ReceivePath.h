#pragma once

#include "connection/GameDataChannel.h"
#include "connection/GameDataMessage.h"
#include "connection/Inflater.h"
#include "connection/TelnetDecoder.h"
#include "connection/TelnetNegotiation.h"
#include "connection/Utf8Decoder.h"

#include <wx/string.h>

#include <string>
#include <vector>

// What one read from the server gives.
struct ReceivedRead
{
    wxString text;                  // the text to show and record
    std::string answers;            // telnet answers to send back, in order
    std::vector<wxString> reports;  // messages of the option requests the player is told about
    std::vector<GameDataMessage> gameData;   // GMCP, MSDP and MSSP messages, in stream order
    std::vector<wxString> notes;    // what the player is told about the game's data
    bool promptEnded = false;       // GA or EOR marked the end of a prompt
    wxString failure;               // set when the stream cannot be read on: the connection must end

    void Clear();
};

// Turns each read from the game server into the text to show and record: a compressed stream
// (MCCP2) inflated, telnet commands removed wherever they stand (even cut between reads) and
// answered, bytes read as UTF-8 where they form it and as ISO-8859-1 otherwise, and an escape
// sequence that is not complete yet held back for the next read so that it is never cut in two.
class ReceivePath
{
public:
    void Read(const unsigned char* bytes, size_t count, ReceivedRead& read);

    // The text still held back when the stream has ended: bytes of an unfinished UTF-8 sequence.
    wxString Finish();
    // Whether the last read ended inside what may be a UTF-8 sequence, so that its last characters
    // are not shown yet.
    bool HoldsPartialCharacter() const { return m_utf8.Holding(); }
    // The server has paused in the middle of what looked like a UTF-8 sequence: its bytes were
    // ISO-8859-1 characters after all (a Latin-1 prompt ending in an accented letter). Returns the text
    // to show, keeping back only an unfinished escape sequence.
    wxString FlushPause();

    // The window's size in characters, for NAWS; answers to send go to out.
    void SetWindowSize(unsigned columns, unsigned rows, std::string& out);

    // Whether the server echoes what is typed: the player is typing a password.
    bool ServerEchoes() const { return m_negotiation.ServerEchoes(); }
    // Whether commands go as UTF-8: agreed through CHARSET, or the server itself sent UTF-8.
    bool SendsUtf8() const { return m_negotiation.CharsetUtf8() || m_utf8.SawMultiByte(); }

    // Whether the game agreed to send GMCP (or MSDP, MSSP).
    bool GameDataOn(GameDataProtocol protocol) const;
    // What the scripts listen to; what the game must be told of it goes to out.
    void SetGameDataInterests(GameDataInterests interests, std::string& out);
    // The telnet option of a protocol.
    static int GameDataOption(GameDataProtocol protocol);

    // Forgets what was carried over from an earlier connection.
    void Reset();

private:
    // Decodes plain (uncompressed) bytes; returns how many it took, stopping where compression starts.
    size_t DecodeTelnet(const char* data, size_t size, ReceivedRead& read);
    void HandleCommands(ReceivedRead& read);
    // Reads m_bytes into text, placing each game data message by characters instead of bytes.
    void DecodeText(ReceivedRead& read);
    // Keeps back the start of an escape sequence at the end of text, for the next read.
    void HoldIncompleteEscape(wxString& text);

    TelnetDecoder m_decoder;
    TelnetNegotiation m_negotiation;
    GameDataChannel m_gameData;
    Inflater m_inflater;
    Utf8Decoder m_utf8;
    std::string m_bytes;                   // reused for each read
    std::string m_inflated;                // reused for each read
    std::vector<TelnetCommand> m_commands; // reused for each read
    std::vector<std::string> m_notes;      // reused for each read
    wxString m_held;                       // the start of an escape sequence whose end has not arrived yet
};
