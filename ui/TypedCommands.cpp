// What a typed line does, as the player's preferences say: repeated by an empty Enter, split at the
// command separator, echoed or not, or taken as a command to the client itself.
#include "dialogs/quickconnect.h"
#include "output/OutputView.h"
#include "session/LoginPasswordMask.h"
#include "ui/GamePanel.h"
#include "ui/Ombrel.h"

#include <wx/sckaddr.h>

// Returns false as soon as one part cannot be sent: the parts before it have gone out by then, and
// the line is not added to the history. Client commands return true even when they fail, since
// RunClientCommand reports problems in the pane itself.
bool GamePanel::EnterTypedLine(const wxString& typed)
{
    const PreferenceValues& preferences = m_frame.PreferencesInEffect();
    wxString line = typed;
    if (line.empty() && preferences.enterRepeat) line = m_commandHistory.Newest();

    const ClientCommand command = ParseClientCommand(line, preferences.commandChar);
    if (command.kind != ClientCommand::NotACommand && command.kind != ClientCommand::Literal) {
        m_commandHistory.Add(line);
        RunClientCommand(command);
        return true;
    }
    // A literal line is sent to the game like any other, but as the text the parser made of it.
    if (command.kind == ClientCommand::Literal) line = command.text;

    const std::vector<wxString> commands =
        preferences.multipleCommands ? SplitCommands(line, preferences.separator) : std::vector<wxString>{line};
    for (const wxString& part : commands) {
        if (!m_game->SendTyped(part)) return false;
    }
    // The history keeps what was typed, not the literal's parsed text; after an empty Enter it
    // keeps the repeated line.
    const wxString entered = typed.empty() ? line : typed;
    const wxString shown =
        MaskLoginPasswords(entered, preferences.multipleCommands ? preferences.separator : wxString());
    // The second argument is false when masking changed the line, so the history can tell a masked
    // entry from one that can be sent again as it stands.
    m_commandHistory.Add(shown, shown == entered);
    return true;
}

void GamePanel::RunClientCommand(const ClientCommand& command)
{
    switch (command.kind) {
    case ClientCommand::Connect: {
        wxIPV4address address;
        wxString problem;
        if (!ResolveAddress(command.host, command.port, address, &problem)) {
            WriteNote(problem);
        } else {
            // Only the address is set: the empty world name later tells OnReconnect to connect
            // without looking up a game or a login.
            GameTarget target;
            target.address = address;
            ConnectTo(target);
        }
        break;
    }
    case ClientCommand::Disconnect:
        if (m_game->IsOpen())
            Disconnect();
        else
            WriteNote(_("Not connected."));
        break;
    case ClientCommand::Filter:
        m_frame.OpenFilterWindow(_("Filter Window"), &command.text, this);
        break;
    case ClientCommand::Help:
        WriteNote(ClientCommandHelp(m_frame.PreferencesInEffect().commandChar));
        break;
    case ClientCommand::Invalid:
        WriteNote(command.error);
        break;
    // EnterTypedLine keeps these two kinds back; they are listed so that the switch covers them.
    case ClientCommand::NotACommand:
    case ClientCommand::Literal:
        break;
    }
}
