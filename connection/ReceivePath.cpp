/*
 * Separates telnet commands from the bytes of a read, then turns the rest into text, carrying
 * decoder state and an unfinished escape sequence over to the next call.
 */
#include "connection/ReceivePath.h"

#include "colour/AnsiParser.h"

#include <wx/strconv.h>

void ReceivePath::Read(const unsigned char* bytes, size_t count, wxString& text, std::vector<wxString>& reports)
{
    m_bytes.clear();
    m_commands.clear();
    m_decoder.Feed(reinterpret_cast<const char*>(bytes), count, m_bytes, m_commands);

    text = m_held;
    text.append(wxString(m_bytes.data(), wxConvISO8859_1, m_bytes.size()));
    const wxChar* begin = text.wc_str();
    const size_t held = AnsiParser::IncompleteEscapeLength(begin, begin + text.length());
    // Copied before the cut below removes it: "ab ESC[3" shows "ab " and keeps "ESC[3".
    m_held = text.Right(held);
    text.Truncate(text.length() - held);

    for (const TelnetCommand& command : m_commands) {
        if (const char* message = TelnetRequestMessage(command)) reports.emplace_back(message);
    }
}

void ReceivePath::Reset()
{
    m_decoder.Reset();
    m_held.clear();
}
