#include "session/LoginPasswordMask.h"

#include "session/CommandLine.h"

#include <vector>

namespace {

const wxString kMask = "********";

bool IsBlank(wxUniChar c) { return c == ' ' || c == '\t'; }

size_t SkipBlanks(const wxString& text, size_t at)
{
    while (at < text.length() && IsBlank(text[at])) ++at;
    return at;
}

size_t SkipWord(const wxString& text, size_t at)
{
    while (at < text.length() && !IsBlank(text[at])) ++at;
    return at;
}

} // namespace

wxString MaskLoginPassword(const wxString& command)
{
    const size_t wordStart = SkipBlanks(command, 0);
    const size_t wordEnd = SkipWord(command, wordStart);
    const wxString word = command.Mid(wordStart, wordEnd - wordStart).Lower();
    // "ch" and "cd" are short enough to be an ordinary command elsewhere (a channel, a folder), so they are
    // taken for a login only in its exact shape: a name and a password of one word.
    const bool shortWord = word == "ch" || word == "cd";
    if (!shortWord && word != "connect" && word != "create") return command;

    const size_t nameStart = SkipBlanks(command, wordEnd);
    if (nameStart == wordEnd || nameStart == command.length()) return command;
    size_t nameEnd;
    if (command[nameStart] == '"') {
        nameEnd = command.find('"', nameStart + 1);
        // A name whose quote is never closed leaves no telling where the password starts: all of it is hidden.
        if (nameEnd == wxString::npos) return command.Left(nameStart) + kMask;
        ++nameEnd;
    } else {
        nameEnd = SkipWord(command, nameStart);
    }
    const size_t passwordStart = SkipBlanks(command, nameEnd);
    if (passwordStart == nameEnd || passwordStart == command.length()) return command;   // no password
    size_t passwordEnd = command.length();
    while (passwordEnd > passwordStart && IsBlank(command[passwordEnd - 1])) --passwordEnd;
    if (shortWord && SkipWord(command, passwordStart) != passwordEnd) return command;
    return command.Left(passwordStart) + kMask + command.Mid(passwordEnd);
}

wxString MaskLoginPasswords(const wxString& line, const wxString& separator)
{
    if (separator.empty()) return MaskLoginPassword(line);
    const std::vector<wxString> commands = SplitCommands(line, separator);
    bool anyMasked = false;
    std::vector<wxString> shown;
    for (const wxString& command : commands) {
        shown.push_back(MaskLoginPassword(command));
        anyMasked = anyMasked || shown.back() != command;
    }
    if (!anyMasked) return line;
    wxString joined;
    for (const wxString& command : shown) {
        if (!joined.empty()) joined += separator[0];
        // A separator inside a command is doubled, as it was typed.
        for (const wxUniChar c : command) {
            joined += c;
            if (c == separator[0]) joined += c;
        }
    }
    return joined;
}
