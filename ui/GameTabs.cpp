// The main window's tabs, one per game: opening, closing and switching them, and showing the one in
// front in the title, tools and status bar.
#include "dialogs/AccessibleNames.h"
#include "dialogs/SettingsOwner.h"
#include "settings/DoNotShowAgain.h"
#include "ui/GameDataViews.h"
#include "ui/GamePanel.h"
#include "ui/Ids.h"
#include "ui/Ombrel.h"
#include "ui/filterwindow.h"

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/richmsgdlg.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <gtk/gtk.h>

namespace {

// Whether a connection made while the tab in front is connected goes to a new tab: absent until the
// player answered the question with "remember" ticked.
const char* const kNewTabKey = "/General/ConnectInNewTab";

// The questions before a live connection is closed, each silenced on its own.
const char* const kDropForConnect = "Close a connection to connect again";
const char* const kDropForExit = "Close connections to exit";

// A tab's name as the notebook shows it: "&" would mark a mnemonic.
wxString TabText(wxString text, bool unseen)
{
    text.Replace("&", "&&");
    return unseen ? "* " + text : text;
}

} // namespace

GamePanel* Ombrel::CurrentGame() const
{
    if (!m_tabs) return nullptr;
    return static_cast<GamePanel*>(m_tabs->GetCurrentPage());
}

std::vector<GamePanel*> Ombrel::Games() const
{
    std::vector<GamePanel*> games;
    for (size_t i = 0; i < m_tabs->GetPageCount(); ++i) games.push_back(static_cast<GamePanel*>(m_tabs->GetPage(i)));
    return games;
}

GamePanel* Ombrel::AddGame()
{
    auto* game = new GamePanel(*this, m_tabs);
    m_tabs->AddPage(game, TabText(game->Label(), false), true);
    UpdateTabs();
    ShowCurrentGame(true);
    game->FocusInput();
    return game;
}

bool Ombrel::CloseGame(GamePanel* game)
{
    if (game->Game().IsOpen()) {
        wxMessageDialog ask(this,
                            wxString::Format(_("You are connected to %s. Close the connection and its tab?"),
                                             game->Label()),
                            "Message", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
        ask.SetYesNoLabels(_("Close"), _("Keep"));
        if (ask.ShowModal() != wxID_YES) return false;
    }
    game->Disconnect();
    // Its filter windows show a game that is gone.
    for (wxWindow* child : GetChildren()) {
        if (auto* window = dynamic_cast<FilterWindow*>(child); window && window->Game() == game) window->Destroy();
    }
    if (m_tabs->GetPageCount() == 1) {
        m_tabs->DeletePage(0);
        AddGame();
        return true;
    }
    m_tabs->DeletePage(static_cast<size_t>(m_tabs->FindPage(game)));
    UpdateTabs();
    ShowCurrentGame(true);
    return true;
}

void Ombrel::GameChanged(GamePanel& game)
{
    const int page = m_tabs->FindPage(&game);
    if (page == wxNOT_FOUND) return;
    m_tabs->SetPageText(static_cast<size_t>(page), TabText(game.Label(), game.HasUnseenText()));
    if (&game == CurrentGame()) ShowCurrentGame(false);
}

void Ombrel::ShowStatus(GamePanel& game, int field)
{
    if (&game == CurrentGame()) SetStatusField(field, game.StatusText(field));
}

void Ombrel::SetStatusField(int field, const wxString& text)
{
    // A room's name and exits need about as much room as the connection's field; no room, no width.
    if (field == GameDataViews::kRoomField && text.empty() != m_statusBar->GetStatusText(field).empty()) {
        const int widths[] = {-2, -1, -1, text.empty() ? 0 : -2};
        m_statusBar->SetStatusWidths(GamePanel::kStatusFields, widths);
    }
    m_statusBar->SetStatusText(text, field);
}

void Ombrel::GameTextArrived(GamePanel& game)
{
    if (&game == CurrentGame() || game.HasUnseenText()) return;
    game.MarkUnseen();
    GameChanged(game);
}

// The tab strip shows only when there is more than one game to choose from: one game looks as the
// window always did.
void Ombrel::UpdateTabs()
{
    gtk_notebook_set_show_tabs(GTK_NOTEBOOK(m_tabs->GetHandle()), m_tabs->GetPageCount() > 1);
}

void Ombrel::ShowCurrentGame(bool withStatus)
{
    GamePanel* game = CurrentGame();
    if (!game) return;
    const bool connected = game->Game().IsConnected();
    m_toolBar->EnableTool(ID_TOOL_CONNECT, !connected);
    m_toolBar->EnableTool(ID_TOOL_DISCONNECT, connected);
    m_fileMenu->Enable(ID_MENU_DISCONNECT, game->Game().IsOpen());
    if (withStatus) {
        for (int field = 0; field < GamePanel::kStatusFields; ++field) SetStatusField(field, game->StatusText(field));
    }
    m_fileMenu->Enable(ID_MENU_STOP_LOG, game->Game().IsLogging());
    const wxString title = game->Game().Title();
    SetTitle(title.empty() ? m_baseTitle : m_baseTitle + " - " + title);
    ShowSubWindowTools(game->IsSubWindowShown());
    ShowRecentGames();
}

void Ombrel::OnTabChanged(wxBookCtrlEvent& event)
{
    event.Skip();
    GamePanel* game = CurrentGame();
    if (!game) return;
    if (game->HasUnseenText()) {
        game->Seen();
        GameChanged(*game);
    }
    ShowCurrentGame(true);
    game->FocusInput();
}

void Ombrel::OnNewTab(wxCommandEvent&) { AddGame(); }

void Ombrel::OnCloseTab(wxCommandEvent&)
{
    if (GamePanel* game = CurrentGame()) CloseGame(game);
}

// Ctrl+Tab and Ctrl+Shift+Tab, Ctrl+Page Down and Ctrl+Page Up go through the tabs from anywhere in the
// window, the command field included.
void Ombrel::OnCharHook(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_F6 && event.GetModifiers() == wxMOD_NONE && CurrentGame()) {
        CurrentGame()->SwitchKeyboard();
        return;
    }
    const bool ctrl = event.GetModifiers() == wxMOD_CONTROL || event.GetModifiers() == (wxMOD_CONTROL | wxMOD_SHIFT);
    int step = 0;
    if (ctrl && key == WXK_TAB) step = event.ShiftDown() ? -1 : 1;
    if (event.GetModifiers() == wxMOD_CONTROL && (key == WXK_PAGEDOWN || key == WXK_NUMPAD_PAGEDOWN)) step = 1;
    if (event.GetModifiers() == wxMOD_CONTROL && (key == WXK_PAGEUP || key == WXK_NUMPAD_PAGEUP)) step = -1;
    const int count = static_cast<int>(m_tabs->GetPageCount());
    if (step == 0 || count < 2) {
        event.Skip();
        return;
    }
    m_tabs->SetSelection(static_cast<size_t>((m_tabs->GetSelection() + step + count) % count));
}

GamePanel* Ombrel::TabForNewConnection()
{
    GamePanel* current = CurrentGame();
    if (!current->Game().IsOpen()) return current;
    wxConfigBase& config = m_config->Config();
    long choice = config.ReadLong(kNewTabKey, -1);
    if (choice != 0 && choice != 1) {
        wxRichMessageDialog ask(this,
                                wxString::Format(_("You are connected to %s. Play the new game in a tab of its "
                                                   "own, or close this connection and play it here?"),
                                                 current->Label()),
                                "Message", wxYES_NO | wxCANCEL | wxYES_DEFAULT | wxICON_QUESTION);
        ask.SetYesNoCancelLabels(_("New Tab"), _("This Tab"), _("Cancel"));
        ask.ShowCheckBox(_("Remember my choice"));
        SpeakAsAlert(ask);
        const int answer = ask.ShowModal();
        if (answer != wxID_YES && answer != wxID_NO) return nullptr;
        choice = answer == wxID_YES ? 1 : 0;
        // "This Tab" was the player's word to close this connection: it is not asked again.
        if (choice == 0) current->Disconnect();
        if (ask.IsCheckBoxChecked()) {
            config.Write(kNewTabKey, choice);
            SaveSettingsOrReport(*m_config);
        }
    }
    return choice == 1 ? AddGame() : current;
}

bool Ombrel::MayDropGame(GamePanel& game)
{
    if (!game.Game().IsConnected()) return true;
    return AskBeforeDropping(
        kDropForConnect,
        wxString::Format(_("You are connected to %s. Close that connection and connect again?"), game.Label()),
        _("Connect"));
}

bool Ombrel::AskBeforeDropping(const wxString& kind, const wxString& question, const wxString& drop)
{
    if (IsSilenced(m_config->Config(), kind)) return true;
    wxRichMessageDialog ask(this, question, "Message", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    ask.SetYesNoLabels(drop, _("Cancel"));
    ask.ShowCheckBox(_("Do not ask again"));
    SpeakAsAlert(ask);
    if (ask.ShowModal() != wxID_YES) return false;
    // Only a yes is remembered: "do not ask again" with a no would keep the player from ever doing it.
    if (ask.IsCheckBoxChecked()) {
        Silence(m_config->Config(), kind);
        SaveSettingsOrReport(*m_config);
    }
    return true;
}

bool Ombrel::MayExit()
{
    std::vector<GamePanel*> live;
    for (GamePanel* game : Games()) {
        if (game->Game().IsConnected()) live.push_back(game);
    }
    if (live.empty()) return true;
    const wxString question =
        live.size() == 1
            ? wxString::Format(_("You are connected to %s. Close the connection and exit?"), live.front()->Label())
            : wxString::Format(_("You are connected to %zu games. Close the connections and exit?"), live.size());
    return AskBeforeDropping(kDropForExit, question, _("Exit"));
}

CommandHistoryFile& Ombrel::Histories()
{
    // Kept beside the settings wherever they are now.
    const wxString path = CommandHistoryFile::PathBeside(m_config->Path());
    if (!m_histories || m_historyPath != path) {
        m_histories = std::make_unique<CommandHistoryFile>(m_config->Path());
        m_historyPath = path;
    }
    return *m_histories;
}
