// What a typed line does, as the player's preferences say: repeated by an empty Enter, split at the
// command separator, echoed or not, or taken as a command to the client itself.
#include "dialogs/quickconnect.h"
#include "output/OutputView.h"
#include "session/LoginPasswordMask.h"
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
    m_commandHistory.Add(MaskLoginPasswords(typed.empty() ? line : typed, m_preferences.multipleCommands
                                                                               ? m_preferences.separator
                                                                               : wxString()));
    return true;
}

void Ombrel::RunClientCommand(const ClientCommand& command)
{
    switch (command.kind) {
    case ClientCommand::Connect: {
        wxIPV4address address;
        wxString problem;
        if (!ResolveAddress(command.host, command.port, address, &problem)) {
            WriteNote(problem);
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
