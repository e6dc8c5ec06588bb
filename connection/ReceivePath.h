#pragma once

#include "connection/TelnetDecoder.h"

#include <wx/string.h>

#include <string>
#include <vector>

// Turns each read from the game server into the text to show and record: telnet commands removed
// wherever they stand (even cut between reads), bytes as ISO-8859-1 characters, and an escape
// sequence that is not complete yet held back for the next read so that it is never cut in two.
class ReceivePath
{
public:
    // text receives the text of this read; reports gets the message of each option request the
    // player is told about, in stream order.
    void Read(const unsigned char* bytes, size_t count, wxString& text, std::vector<wxString>& reports);

    // Forgets what was carried over from an earlier connection.
    void Reset();

private:
    TelnetDecoder m_decoder;
    std::string m_bytes;                   // reused for each read
    std::vector<TelnetCommand> m_commands; // reused for each read
    wxString m_held;                       // the start of an escape sequence whose end has not arrived yet
};
