/*
 * Turns typed and pasted text into commands and lines. ParseClientCommand tells a line for the
 * client from one for the game, and reports mistakes as an Invalid command with a message instead
 * of failing. The kCommands table drives both its lookup and the help text, so a new entry is
 * listed by itself but also needs its arguments handled in the switch.
 */
#include "session/CommandLine.h"

#include <wx/intl.h>
#include <wx/tokenzr.h>

std::vector<wxString> SplitCommands(const wxString& line, const wxString& separator)
{
    if (separator.empty() || line.empty()) return {line};
    // Only the first character of the separator counts.
    const wxUniChar sep = separator[0];
    std::vector<wxString> commands;
    wxString current;
    for (auto it = line.begin(); it != line.end(); ++it) {
        if (*it != sep) {
            current += *it;
        } else if (it + 1 != line.end() && *(it + 1) == sep) {
            // Pairs are taken from the left: with ";" the line "a;;;b" gives "a;" and "b".
            current += sep;
            ++it;
        } else {
            if (!current.empty()) commands.push_back(current);
            current.clear();
        }
    }
    // A line of separators alone, such as ";", can end here with an empty list.
    if (!current.empty()) commands.push_back(current);
    return commands;
}

namespace {

struct CommandName
{
    const char* name;
    ClientCommand::Kind kind;
    const char* usage;
    const char* what;
};

// No name may be the beginning of another: the lookup gives an exact match no preference and would
// call it ambiguous.
const CommandName kCommands[] = {
    {"connect", ClientCommand::Connect, "connect HOST PORT", wxTRANSLATE("connects to a game")},
    {"disconnect", ClientCommand::Disconnect, "disconnect", wxTRANSLATE("closes the connection")},
    {"filter", ClientCommand::Filter, "filter TEXT", wxTRANSLATE("opens a filter window on TEXT")},
    {"help", ClientCommand::Help, "help", wxTRANSLATE("lists these commands")},
};

ClientCommand Invalid(const wxString& error)
{
    ClientCommand command;
    command.kind = ClientCommand::Invalid;
    command.error = error;
    return command;
}

} // namespace

ClientCommand ParseClientCommand(const wxString& line, const wxString& commandChar)
{
    ClientCommand command;
    if (commandChar.empty() || line.empty() || line[0] != commandChar[0]) return command;
    // With "#" as the command character, "##5 n" becomes Literal with the text "#5 n".
    if (line.length() > 1 && line[1] == commandChar[0]) {
        command.kind = ClientCommand::Literal;
        command.text = line.Mid(1);
        return command;
    }
    wxString rest = line.Mid(1);
    rest.Trim(false);
    // Without a space BeforeFirst gives the whole text and AfterFirst nothing, so "#help" has a
    // name and no arguments.
    const wxString name = rest.BeforeFirst(' ').Lower();
    wxString arguments = rest.AfterFirst(' ');
    arguments.Trim(false).Trim(true);
    // Must come before the lookup, because an empty name is a prefix of every candidate and would
    // be reported as ambiguous.
    if (name.empty()) return Invalid(wxString::Format(_("Type %shelp for the client's commands."), commandChar));

    const CommandName* found = nullptr;
    for (const auto& candidate : kCommands) {
        if (!wxString(candidate.name).StartsWith(name)) continue;
        if (found) {
            return Invalid(wxString::Format(_("\"%s%s\" could mean more than one command; type %shelp."),
                                            commandChar, name, commandChar));
        }
        found = &candidate;
    }
    if (!found) {
        return Invalid(wxString::Format(_("There is no client command \"%s%s\"; type %shelp."), commandChar, name,
                                        commandChar));
    }
    command.kind = found->kind;
    switch (command.kind) {
    case ClientCommand::Connect: {
        // wxTOKEN_STRTOK treats a run of spaces and tabs as one gap, so extra blanks do not
        // produce an empty host or port.
        wxStringTokenizer words(arguments, " \t", wxTOKEN_STRTOK);
        command.host = words.GetNextToken();
        command.port = words.GetNextToken();
        // An empty port covers a missing host as well; a third word is refused too.
        if (command.port.empty() || words.HasMoreTokens()) {
            return Invalid(wxString::Format(_("Usage: %s%s"), commandChar, found->usage));
        }
        break;
    }
    case ClientCommand::Filter:
        command.text = arguments;
        break;
    default:
        if (!arguments.empty()) return Invalid(wxString::Format(_("Usage: %s%s"), commandChar, found->usage));
        break;
    }
    return command;
}

wxString ClientCommandHelp(const wxString& commandChar)
{
    wxString help = _("Client commands:");
    for (const auto& command : kCommands) {
        help << "\n  " << commandChar << command.usage << " - " << wxGetTranslation(command.what);
    }
    // The doubled character is not in kCommands, so its help line is added by hand.
    help << "\n  " << commandChar << commandChar << "TEXT - "
         << wxString::Format(_("sends TEXT to the game with one %s in front"), commandChar);
    return help;
}

std::vector<wxString> SplitPastedLines(const wxString& text)
{
    // Starting with one empty line keeps lines.back() valid and makes "a\n" give "a" and "".
    std::vector<wxString> lines(1);
    for (auto it = text.begin(); it != text.end(); ++it) {
        const wxUniChar c = *it;
        if (c != '\n' && c != '\r') {
            lines.back() += c;
            continue;
        }
        // Skips the LF of a CR LF pair, which would otherwise add an empty line.
        if (c == '\r' && it + 1 != text.end() && *(it + 1) == '\n') ++it;
        lines.emplace_back();
    }
    return lines;
}
