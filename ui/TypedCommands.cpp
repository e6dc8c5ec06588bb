// What a typed line does, as the player's preferences say: repeated by an empty Enter, split at the
// command separator, echoed or not, or taken as a command to the client itself.
#include "dialogs/quickconnect.h"
#include "output/OutputView.h"
#include "ui/Ombrel.h"

#include <wx/sckaddr.h>

bool Ombrel::EnterTypedLine(const wxString& typed)
{
    wxString line = typed;
    if (line.empty() && m_preferences.enterRepeat) line = m_commandHistory.Newest();

    const ClientCommand command = ParseClientCommand(line, m_preferences.commandChar);
    if (command.kind != ClientCommand::NotACommand && command.kind != ClientCommand::Literal) {
        m_commandHistory.Add(line);
        RunClientCommand(command);
        return true;
    }
    if (command.kind == ClientCommand::Literal) line = command.text;

    const std::vector<wxString> commands =
        m_preferences.multipleCommands ? SplitCommands(line, m_preferences.separator) : std::vector<wxString>{line};
    for (const wxString& part : commands) {
        if (!SendTypedCommand(part)) return false;
    }
    m_commandHistory.Add(typed.empty() ? line : typed);
    return true;
}

void Ombrel::RunClientCommand(const ClientCommand& command)
{
    switch (command.kind) {
    case ClientCommand::Connect: {
        wxIPV4address address;
        unsigned short port = 0;
        if (!address.Hostname(command.host)) {
            WriteNote(wxString::Format(_("The host \"%s\" could not be found."), command.host));
        } else if (!ParsePort(command.port, &port) || !address.Service(port)) {
            WriteNote(wxString::Format(_("The port \"%s\" is neither a number from 1 to 65535 nor a known "
                                         "service name."),
                                       command.port));
        } else {
            *m_address = address;
            ConnectTo(*m_address);
        }
        break;
    }
    case ClientCommand::Disconnect: {
        wxCommandEvent none;
        if (IsConnected() || m_session->IsOpen()) {
            OnDisconnectClick(none);
        } else {
            WriteNote(_("Not connected."));
        }
        break;
    }
    case ClientCommand::Filter:
        OpenFilterWindow(_("Filter Window"), &command.text);
        break;
    case ClientCommand::Help:
        WriteNote(ClientCommandHelp(m_preferences.commandChar));
        break;
    case ClientCommand::Invalid:
        WriteNote(command.error);
        break;
    case ClientCommand::NotACommand:
    case ClientCommand::Literal:
        break;
    }
}
