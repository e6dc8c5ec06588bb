/*
 * Turns a command into the bytes sent to the server, first choosing the encoding, then doubling
 * 255 and ending the line; an empty command gives just the line end.
 */
#include "telnet/CommandEncoding.h"

#include <algorithm>

std::string EncodeCommandLine(const wxString& command, bool utf8)
{
    const bool latin1 = !utf8 && std::all_of(command.begin(), command.end(),
                                             [](wxUniChar c) { return c.GetValue() <= 0xFF; });
    std::string bytes;
    if (latin1) {
        bytes.reserve(command.length() + 1);
        for (wxUniChar c : command) bytes += static_cast<char>(c.GetValue());
    } else {
        const wxScopedCharBuffer encoded = command.utf8_str();
        bytes.assign(encoded.data(), encoded.length());
    }
    std::string line;
    line.reserve(bytes.size() + 1);
    for (char byte : bytes) {
        line += byte;
        // This happens only for ISO-8859-1 text, as with "ÿ"; UTF-8 never contains this byte.
        if (static_cast<unsigned char>(byte) == 0xFF) line += byte;
    }
    line += '\n';
    return line;
}
