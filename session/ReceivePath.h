#pragma once

#include "telnet/GameDataChannel.h"
#include "telnet/GameDataMessage.h"
#include "telnet/Inflater.h"
#include "telnet/TelnetDecoder.h"
#include "telnet/TelnetNegotiation.h"
#include "text/Utf8Decoder.h"

#include <wx/string.h>

#include <string>
#include <vector>

// What one read from the server gives.
struct ReceivedRead
{
    wxString text;                  // the text to show and record
    std::string answers;            // telnet answers to send back, in order
    std::vector<wxString> reports;  // messages of the option requests the player is told about
    // Where GA or EOR marked the end of a prompt: the characters of text before each, in order.
    std::vector<size_t> promptEnds;
    std::vector<GameDataMessage> gameData;   // GMCP, MSDP and MSSP messages, placed in text as prompt ends are
    // For each message, how many of the prompt ends came before it in the stream.
    std::vector<size_t> gameDataAfter;
    std::vector<wxString> notes;    // what the player is told about the game's data
    wxString failure;               // set when the stream cannot be read on: the connection must end
    size_t streamBytes = 0;         // of the game's stream the read covered, counted after inflating

    void Clear();

    // Calls visit(at, message) for each prompt end (message null) and game data message, in stream order;
    // at is its place (in text, once the read is decoded). Read is ReceivedRead, const or not.
    template <typename Read, typename Visit>
    static void ForEachPlace(Read& read, Visit visit)
    {
        size_t prompt = 0;
        for (size_t message = 0; message <= read.gameData.size(); ++message) {
            const bool last = message == read.gameData.size();
            for (const size_t before = last ? read.promptEnds.size() : read.gameDataAfter[message]; prompt < before; ++prompt)
                visit(read.promptEnds[prompt], nullptr);
            if (!last) visit(read.gameData[message].textAt, &read.gameData[message]);
        }
    }
};

// Turns each read from the game server into the text to show and record: a compressed stream
// (MCCP2) inflated, telnet commands removed wherever they stand (even cut between reads) and
// answered, bytes read as UTF-8 where they form it and as ISO-8859-1 otherwise, and an escape
// sequence that is not complete yet held back for the next read so that it is never cut in two.
class ReceivePath
{
public:
    // What one read gives at most of a compressed stream, once inflated: zlib inflates up to a
    // thousand-fold, and a read must stay about as small as a plain one (in the history, in the pane,
    // in the time it holds the window) whatever the server compressed.
    static constexpr size_t kMaxInflatedRead = 8192;

    // Reads from the start of [bytes, bytes + count) and returns how many bytes it took: all of them,
    // unless a compressed stream gave kMaxInflatedRead first. The caller gives the rest in later
    // reads, and while MoreInflated() it reads on even with no byte left to give.
    size_t Read(const unsigned char* bytes, size_t count, ReceivedRead& read);
    // The last read stopped at kMaxInflatedRead with the rest of what it took still to inflate.
    bool MoreInflated() const { return m_inflater.Active() && m_inflater.Full(); }

    // The text still held back when the stream has ended: bytes of an unfinished UTF-8 sequence.
    // While the stream goes on they wait for the rest of their character, however long the server
    // pauses: a slow link cuts characters anywhere, and a byte shown as ISO-8859-1 cannot be taken
    // back once the rest arrives. A Latin-1 prompt that ends in an accented letter shows that letter
    // with the server's next byte.
    wxString Finish();

    // Whether the player uses a screen reader, told to the game through MTTS.
    void SetScreenReader(bool screenReader) { m_negotiation.SetScreenReader(screenReader); }
    // The window's size in characters, for NAWS; answers to send go to out.
    void SetWindowSize(unsigned columns, unsigned rows, std::string& out);

    // Whether the server echoes what is typed: the player is typing a password.
    bool ServerEchoes() const { return m_negotiation.ServerEchoes(); }
    // Whether commands go as UTF-8: agreed through CHARSET, announced through MTTS, or the server itself
    // sent UTF-8.
    bool SendsUtf8() const
    {
        return m_negotiation.CharsetUtf8() || m_negotiation.AnnouncedUtf8() || m_utf8.SawMultiByte();
    }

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
    // Decodes the read's bytes into its text, with each prompt end and game data message placed among
    // its characters.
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
