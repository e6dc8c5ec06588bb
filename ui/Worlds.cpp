// Games and characters: connecting to them, the recent games, and the session log of the tab in front.
#include "dialogs/SettingsOwner.h"
#include "dialogs/connections.h"
#include "dialogs/quickconnect.h"
#include "dialogs/startlogdialog.h"
#include "output/OutputView.h"
#include "session/PasswordKeyring.h"
#include "session/WorldList.h"
#include "ui/GamePanel.h"
#include "ui/Ids.h"
#include "ui/Ombrel.h"

#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sckaddr.h>
#include <wx/statusbr.h>
#include <wx/textdlg.h>
#include <wx/utils.h>

namespace {

void Tell(const wxString& message) { wxMessageBox(message, "Message", wxOK | wxCENTRE); }

// A name as a menu shows it: "&" would mark a mnemonic and a tab an accelerator.
wxString MenuText(wxString text)
{
    // "Rock & Roll" becomes "Rock && Roll", which the menu shows with a single "&".
    text.Replace("&", "&&");
    for (auto it = text.begin(); it != text.end(); ++it) {
        if (*it < ' ') *it = ' ';
    }
    return text;
}

// A character "Tam" in the world "Midgard" gives "Tam (Midgard)"; without a character the world
// stands alone.
wxString GameTitle(const RecentGame& game)
{
    return game.character.empty() ? game.world : wxString::Format(_("%s (%s)"), game.character, game.world);
}

} // namespace

// Called with the File menu as filled so far; the items go at its end. ShowRecentGames needs the
// menu and the position remembered here, so this must run first.
void Ombrel::AddGameMenuItems(wxMenu* fileMenu)
{
    m_fileMenu = fileMenu;
    const size_t after = fileMenu->GetMenuItemCount();
    fileMenu->Append(ID_MENU_RECONNECT, _("Reconnect"), _("Connects again to the last game"));
    // The recent games go right below Reconnect: with three items already there, Reconnect is at 3
    // and the first game at 4. Items inserted above them later would make this position wrong.
    m_recentGamesAt = after + 1;
    fileMenu->AppendSeparator();
    fileMenu->Append(ID_MENU_START_LOG, _("Start Log..."), _("Logs the session to a file"));
    fileMenu->Append(ID_MENU_STOP_LOG, _("Stop Log"));
    fileMenu->Enable(ID_MENU_STOP_LOG, false);
    fileMenu->AppendSeparator();
    Bind(wxEVT_MENU, &Ombrel::OnReconnect, this, ID_MENU_RECONNECT);
    // Bound once for the whole range of ids, so the items can be destroyed and made again without
    // binding anew.
    Bind(wxEVT_MENU, &Ombrel::OnRecentGame, this, ID_MENU_RECENT_GAME_FIRST, ID_MENU_RECENT_GAME_LAST);
    Bind(wxEVT_MENU, &Ombrel::OnStartLog, this, ID_MENU_START_LOG);
    Bind(wxEVT_MENU, &Ombrel::OnStopLog, this, ID_MENU_STOP_LOG);
}

// Rebuilds the recent games from the settings. Whatever changes the list has to write it to the
// settings before calling this.
void Ombrel::ShowRecentGames()
{
    // Goes through the whole id range, as the list shown before may have been longer than the new
    // one.
    for (int id = ID_MENU_RECENT_GAME_FIRST; id <= ID_MENU_RECENT_GAME_LAST; ++id) {
        if (m_fileMenu->FindItem(id)) m_fileMenu->Destroy(id);
    }
    const WorldList list = WorldList::Read(m_config->Config());
    for (size_t i = 0; i < list.recent.size(); ++i) {
        // The id carries the place in the list, which OnRecentGame subtracts out again. The first
        // game gets "&1", so that its digit picks it from the keyboard.
        m_fileMenu->Insert(m_recentGamesAt + i, ID_MENU_RECENT_GAME_FIRST + static_cast<int>(i),
                           wxString::Format("&%zu %s", i + 1, MenuText(GameTitle(list.recent[i]))));
    }
    const GamePanel* game = CurrentGame();
    m_fileMenu->Enable(ID_MENU_RECONNECT, (game && game->Game().HasTarget()) || !list.recent.empty());
}

void Ombrel::OnMenuClick(wxCommandEvent&)
{
    auto* dialog = new Connections(this, ID_CONNECTIONS_DIALOG, _("Connections"), wxDefaultPosition,
                                   wxSize(500, 300), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    RecentGame chosen;
    const bool connect = dialog->ShowModal() == wxID_OK && dialog->GetChosen(&chosen);
    // The choice was copied into chosen above, so the dialog can go before the connection is made,
    // which may open dialogs of its own.
    dialog->Destroy();
    ShowRecentGames();   // the dialog may have renamed or deleted some
    if (connect) ConnectToGame(chosen.world, chosen.character);
}

void Ombrel::OnRecentGame(wxCommandEvent& event)
{
    const WorldList list = WorldList::Read(m_config->Config());
    const size_t index = static_cast<size_t>(event.GetId() - ID_MENU_RECENT_GAME_FIRST);
    // The list is read afresh, so an item that outlived its entry does nothing.
    if (index < list.recent.size()) ConnectToGame(list.recent[index].world, list.recent[index].character);
}

// Connects the tab in front again to what it was connected to, or to the game played last.
void Ombrel::OnReconnect(wxCommandEvent&)
{
    GamePanel* game = CurrentGame();
    if (game->Game().HasTarget()) {
        // A copy: the names are passed on by reference below and must outlast any change that
        // connecting makes to the game's own target.
        const GameTarget target = game->Game().Target();
        // A target without a world was connected by address alone, so there is no login to run. A
        // named one goes through ConnectToGame, which looks up its host, port and login again and
        // picks up edits made since.
        if (target.game.world.empty())
            Connect(*game, target, LoginScript());
        else
            ConnectToGame(target.game.world, target.game.character, game);
        return;
    }
    const WorldList list = WorldList::Read(m_config->Config());
    if (!list.recent.empty()) ConnectToGame(list.recent.front().world, list.recent.front().character);
}

bool Ombrel::ConnectToGame(const wxString& worldName, const wxString& characterName)
{
    return ConnectToGame(worldName, characterName, nullptr);
}

// Checks the names, resolves the address and gets the password before it takes a tab, so a failure
// or a cancelled question up to there leaves the tabs as they were. A null game means that
// TabForNewConnection chooses the tab. Returns true only when Connect succeeded.
bool Ombrel::ConnectToGame(const wxString& worldName, const wxString& characterName, GamePanel* game)
{
    WorldList list = WorldList::Read(m_config->Config());
    // This and the character below point into list, which must therefore live, unchanged, until
    // they are no longer needed.
    const World* world = list.Find(worldName);
    if (!world) {
        Tell(wxString::Format(_("There is no game called \"%s\" any more."), worldName));
        return false;
    }
    const Character* character = characterName.empty() ? nullptr : world->FindCharacter(characterName);
    if (!characterName.empty() && !character) {
        Tell(wxString::Format(_("The game \"%s\" has no character called \"%s\" any more."), worldName,
                              characterName));
        return false;
    }

    GameTarget target;
    wxString problem;
    bool resolved;
    {
        // The busy cursor ends with this block, before a message about a failed lookup can open.
        wxBusyCursor lookingUp;
        resolved = ResolveAddress(world->host, world->port, target.address, &problem);
    }
    if (!resolved) {
        Tell(problem);
        return false;
    }
    // The address holds only the result of the lookup, so the host's name is kept beside it for a
    // secure connection; for others tlsHost stays empty.
    if (world->secure) target.tlsHost = world->host;
    target.game = RecentGame{world->name, character ? character->name : wxString()};

    wxString password;
    // The keyring is asked only when the login uses a password, and the player only when the
    // keyring has none for this character.
    if (character && LoginScript::UsesPassword(character->login) &&
        !PasswordKeyring::Lookup(world->name, character->name, &password)) {
        wxPasswordEntryDialog ask(this, wxString::Format(_("Password for %s on %s:"), character->name, world->name),
                                  _("Password"));
        if (ask.ShowModal() != wxID_OK) return false;
        password = ask.GetValue();
        ask.SetValue(wxString());
    }

    if (!game) game = TabForNewConnection();
    if (!game) return false;
    LoginScript login = character ? LoginScript(character->login, character->name, password) : LoginScript();
    password.clear();
    if (!Connect(*game, target, std::move(login))) return false;

    // Noted only after Connect succeeded, so failed attempts do not reach the recent games. The
    // list must be written before ShowRecentGames, which reads it back from the settings.
    list.NoteConnected(world->name, target.game.character);
    list.Write(m_config->Config());
    SaveSettingsOrReport(*m_config);
    ShowRecentGames();
    return true;
}

void Ombrel::OnStartLog(wxCommandEvent&)
{
    auto* dialog = new StartLogDialog(this);
    const bool accepted = dialog->ShowModal() == wxID_OK;
    // The answers are read before the dialog is destroyed, also when it was cancelled, in which
    // case they are dropped.
    const wxString path = dialog->GetPath();
    const SessionLog::Format format = dialog->GetFormat();
    const bool stamps = dialog->GetTimeStamps();
    dialog->Destroy();
    if (accepted) StartLog(path, format, stamps);
}

bool Ombrel::StartLog(const wxString& path, SessionLog::Format format, bool timeStamps)
{
    // Logging belongs to a tab: starting, stopping and asking all act on the one in front, and
    // logs in other tabs go on.
    return CurrentGame()->StartLog(path, format, timeStamps);
}

void Ombrel::OnStopLog(wxCommandEvent&) { StopLog(); }

void Ombrel::StopLog() { CurrentGame()->StopLog(); }

bool Ombrel::IsLogging() const { return CurrentGame()->Game().IsLogging(); }
