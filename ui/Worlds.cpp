// Games and characters: connecting to them, logging in, the recent games, and the session log.
#include "dialogs/SettingsOwner.h"
#include "dialogs/connections.h"
#include "dialogs/quickconnect.h"
#include "dialogs/startlogdialog.h"
#include "output/OutputView.h"
#include "session/PasswordKeyring.h"
#include "session/WorldList.h"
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

// How long the game must stay quiet after a line it left open before that line counts as a prompt.
constexpr int kPromptPauseMs = 250;

void Tell(const wxString& message) { wxMessageBox(message, "Message", wxOK | wxCENTRE); }

// A name as a menu shows it: "&" would mark a mnemonic and a tab an accelerator.
wxString MenuText(wxString text)
{
    text.Replace("&", "&&");
    for (auto it = text.begin(); it != text.end(); ++it) {
        if (*it < ' ') *it = ' ';
    }
    return text;
}

wxString GameTitle(const RecentGame& game)
{
    return game.character.empty() ? game.world : wxString::Format(_("%s (%s)"), game.character, game.world);
}

} // namespace

void Ombrel::AddGameMenuItems(wxMenu* fileMenu)
{
    m_fileMenu = fileMenu;
    const size_t after = fileMenu->GetMenuItemCount();
    fileMenu->Append(ID_MENU_RECONNECT, _("Reconnect"), _("Connects again to the last game"));
    m_recentGamesAt = after + 1;
    fileMenu->AppendSeparator();
    fileMenu->Append(ID_MENU_START_LOG, _("Start Log..."), _("Logs the session to a file"));
    fileMenu->Append(ID_MENU_STOP_LOG, _("Stop Log"));
    fileMenu->Enable(ID_MENU_STOP_LOG, false);
    fileMenu->AppendSeparator();
    Bind(wxEVT_MENU, &Ombrel::OnReconnect, this, ID_MENU_RECONNECT);
    Bind(wxEVT_MENU, &Ombrel::OnRecentGame, this, ID_MENU_RECENT_GAME_FIRST, ID_MENU_RECENT_GAME_LAST);
    Bind(wxEVT_MENU, &Ombrel::OnStartLog, this, ID_MENU_START_LOG);
    Bind(wxEVT_MENU, &Ombrel::OnStopLog, this, ID_MENU_STOP_LOG);
    m_promptQuiet.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { GamePrompted(); });
}

void Ombrel::ShowRecentGames()
{
    for (int id = ID_MENU_RECENT_GAME_FIRST; id <= ID_MENU_RECENT_GAME_LAST; ++id) {
        if (m_fileMenu->FindItem(id)) m_fileMenu->Destroy(id);
    }
    const WorldList list = WorldList::Read(m_config->Config());
    for (size_t i = 0; i < list.recent.size(); ++i) {
        m_fileMenu->Insert(m_recentGamesAt + i, ID_MENU_RECENT_GAME_FIRST + static_cast<int>(i),
                           wxString::Format("&%zu %s", i + 1, MenuText(GameTitle(list.recent[i]))));
    }
    m_fileMenu->Enable(ID_MENU_RECONNECT, m_lastAddressOnly || !list.recent.empty());
}

void Ombrel::OnMenuClick(wxCommandEvent&)
{
    auto* dialog = new Connections(this, ID_CONNECTIONS_DIALOG, _("Connections"), wxDefaultPosition,
                                   wxSize(500, 300), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    RecentGame chosen;
    const bool connect = dialog->ShowModal() == wxID_OK && dialog->GetChosen(&chosen);
    dialog->Destroy();
    ShowRecentGames();   // the dialog may have renamed or deleted some
    if (connect) ConnectToGame(chosen.world, chosen.character);
}

void Ombrel::OnRecentGame(wxCommandEvent& event)
{
    const WorldList list = WorldList::Read(m_config->Config());
    const size_t index = static_cast<size_t>(event.GetId() - ID_MENU_RECENT_GAME_FIRST);
    if (index < list.recent.size()) ConnectToGame(list.recent[index].world, list.recent[index].character);
}

void Ombrel::OnReconnect(wxCommandEvent&)
{
    if (m_lastAddressOnly) {
        ConnectTo(*m_address, m_tlsHost);
        return;
    }
    const WorldList list = WorldList::Read(m_config->Config());
    if (!list.recent.empty()) ConnectToGame(list.recent.front().world, list.recent.front().character);
}

bool Ombrel::ConnectToGame(const wxString& worldName, const wxString& characterName)
{
    WorldList list = WorldList::Read(m_config->Config());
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

    wxIPV4address address;
    wxString problem;
    bool resolved;
    {
        wxBusyCursor lookingUp;
        resolved = ResolveAddress(world->host, world->port, address, &problem);
    }
    if (!resolved) {
        Tell(problem);
        return false;
    }

    wxString password;
    if (character && LoginScript::UsesPassword(character->login) &&
        !PasswordKeyring::Lookup(world->name, character->name, &password)) {
        wxPasswordEntryDialog ask(this, wxString::Format(_("Password for %s on %s:"), character->name, world->name),
                                  _("Password"));
        if (ask.ShowModal() != wxID_OK) return false;
        password = ask.GetValue();
        ask.SetValue(wxString());
    }

    *m_address = address;
    if (!ConnectTo(address, world->secure ? world->host : wxString())) return false;
    m_lastAddressOnly = false;
    m_game = RecentGame{world->name, character ? character->name : wxString()};
    m_login = character ? LoginScript(character->login, character->name, password) : LoginScript();
    password.clear();
    SetTitle(m_baseTitle + " - " + GameTitle(m_game));

    list.NoteConnected(world->name, m_game.character);
    list.Write(m_config->Config());
    SaveSettingsOrReport(*m_config);
    ShowRecentGames();
    return true;
}

void Ombrel::GameConnected()
{
    if (!m_game.character.empty() && !m_login.Finished())
        WriteNote(wxString::Format(_("Logging in as %s."), m_game.character));
    SendLogin(m_login.OnConnected());
}

void Ombrel::GameText(const wxString& text)
{
    LogReceived(text);
    if (m_login.Finished() || text.empty()) return;
    m_textSincePrompt = true;
    // Text that stops with a line left open is the game waiting for an answer, once it pauses there: a
    // prompt cut between two reads must not count twice.
    if (text.EndsWith("\n") || text.EndsWith("\r"))
        m_promptQuiet.Stop();
    else
        m_promptQuiet.StartOnce(kPromptPauseMs);
}

// A prompt counts once however it is marked (a line left open, a telnet go-ahead), and only after text
// of its own, so that a go-ahead arriving in a read of its own does not send the next line too early.
// The line goes out once the session has finished handing over the read.
void Ombrel::GamePrompted()
{
    m_promptQuiet.Stop();
    if (m_login.Finished() || !m_textSincePrompt || m_loginStepQueued) return;
    m_textSincePrompt = false;
    m_loginStepQueued = true;
    CallAfter([this] {
        m_loginStepQueued = false;
        SendLogin(m_login.OnPrompt());
    });
}

void Ombrel::GameEnded()
{
    m_login.Cancel();
    m_promptQuiet.Stop();
    m_textSincePrompt = false;
    m_game = RecentGame();
    SetTitle(m_baseTitle);
}

// Login lines carry the password: they are neither echoed nor logged nor kept in the command history.
void Ombrel::SendLogin(std::vector<wxString> lines)
{
    for (wxString& line : lines) {
        m_session->SendCommand(line);   // never echoed: it may hold the password
        line.clear();
    }
}

void Ombrel::OnStartLog(wxCommandEvent&)
{
    auto* dialog = new StartLogDialog(this);
    const bool accepted = dialog->ShowModal() == wxID_OK;
    const wxString path = dialog->GetPath();
    const SessionLog::Format format = dialog->GetFormat();
    const bool stamps = dialog->GetTimeStamps();
    dialog->Destroy();
    if (accepted) StartLog(path, format, stamps);
}

bool Ombrel::StartLog(const wxString& path, SessionLog::Format format, bool timeStamps)
{
    StopLog();
    auto log = std::make_unique<SessionLog>(format, timeStamps);
    if (!log->Open(path)) {
        Tell(log->Problem());
        return false;
    }
    m_log = std::move(log);
    m_statusBar->SetStatusText(wxString::Format(_("Logging to %s"), wxFileName(path).GetFullName()), 2);
    m_fileMenu->Enable(ID_MENU_STOP_LOG, true);
    return true;
}

void Ombrel::OnStopLog(wxCommandEvent&) { StopLog(); }

void Ombrel::StopLog()
{
    if (!m_log) return;
    std::unique_ptr<SessionLog> log = std::move(m_log);
    m_statusBar->SetStatusText(wxEmptyString, 2);
    m_fileMenu->Enable(ID_MENU_STOP_LOG, false);
    if (!log->Close()) Tell(log->Problem());
}

void Ombrel::LogReceived(const wxString& text)
{
    if (m_log && !m_log->WriteReceived(text)) LogFailed();
}

void Ombrel::LogCommand(const wxString& command)
{
    if (m_log && !m_log->WriteCommand(command)) LogFailed();
}

// The log stops at once; the message waits until the receive path is done (a box runs its own loop).
void Ombrel::LogFailed()
{
    const wxString problem = m_log->Problem();
    m_log.reset();
    m_statusBar->SetStatusText(wxEmptyString, 2);
    m_fileMenu->Enable(ID_MENU_STOP_LOG, false);
    CallAfter([problem] { Tell(problem); });
}
