/*
 * Runs one game tab: its output and capture panes, input fields, bars and session. The session
 * calls the Game... methods; game text goes into ScriptedOutput, which holds it until the text or
 * prompt ends, and from there to the output pane. Status texts are kept per tab and handed to the
 * main window, which also supplies palette, settings, scripts and command histories. The helpers
 * refer to the panes and the session, so they are built after the controls and taken down in a
 * fixed order. The handlers for typed commands and for the client's own text are in other source
 * files of the same class.
 */
#include "ui/GamePanel.h"

#include "dialogs/AccessibleNames.h"
#include "dialogs/SettingsOwner.h"
#include "output/OutputView.h"
#include "output/colourise.h"
#include "session/CommandHistoryFile.h"
#include "ui/FindBar.h"
#include "ui/GameDataViews.h"
#include "ui/Ids.h"
#include "ui/LinkOpener.h"
#include "ui/Ombrel.h"
#include "ui/ReportBar.h"
#include "settings/DoNotShowAgain.h"
#include "ui/VitalsBar.h"
#include "ui/filterwindow.h"

#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statline.h>
#include <wx/textctrl.h>

#include <algorithm>

wxIMPLEMENT_CLASS(GamePanel, wxPanel);

namespace {

OutputView* CreateServerTextPane(wxWindow* parent, wxWindowID id, const wxString& name)
{
    auto* pane = new OutputView(parent, id, wxDefaultPosition, wxDefaultSize, 0);
    pane->SetLabel(name);
    pane->SetForegroundColour(wxColour(255, 255, 255));
    pane->SetBackgroundColour(wxColour(0, 0, 0));
    pane->SetFont(wxFont(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Courier New"));
    pane->SetDefaultStyle(wxTextAttr(wxColour(255, 255, 255), wxColour(0, 0, 0), wxNullFont));
    return pane;
}

} // namespace

// The order matters: the controls come first because the views and the scripted output take
// references to them, and the scripts are loaded once the session and its output exist. Limits and
// settings come last, as they are passed on to the session as well as the panes.
GamePanel::GamePanel(Ombrel& frame, wxWindow* parent)
    : wxPanel(parent, ID_GAME_PANEL, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL), m_frame(frame)
{
    CreateControls();
    m_game = std::make_unique<GameSession>(*this, *m_frame.GetSettingsStore());
    m_game->SetPalette(Palette());
    m_game->SetVoice(&m_frame.OwnVoice());
    m_gameDataViews = std::make_unique<GameDataViews>(*this, *m_vitals);
    m_scriptedOutput = std::make_unique<ScriptedOutput>(*m_output, m_game->Scripts());
    m_frame.LoadScripts(*this);
    SetMaxLines(m_frame.GetMaxLines());
    SetMaxBytes(m_frame.GetMaxBytes());
    SettingsChanged();
}

GamePanel::~GamePanel()
{
    // The scripted pane holds the interpreter's verdicts; both go before the panes they write to.
    m_capture.reset();
    m_scriptedOutput.reset();
    // The log window was given the session's log, so the views have to go before m_game.
    m_gameDataViews.reset();
    // The main window's voice is gone by now: the scripts' last words go nowhere.
    m_game->SetVoice(nullptr);
    m_game.reset();
}

void GamePanel::CreateControls()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);

    m_splitter = new wxSplitterWindow(this, ID_SPLITTER, wxDefaultPosition, wxSize(100, 100),
                                      wxSP_3DBORDER | wxSP_3DSASH | wxNO_BORDER);
    m_splitter->SetMinimumPaneSize(50);
    // All growth of the window goes to the game's output; the capture pane below keeps its height.
    m_splitter->SetSashGravity(1.0);
    m_output = CreateServerTextPane(m_splitter, ID_OUTPUT, _("Game output"));
    m_subWindow = CreateServerTextPane(m_splitter, ID_SUBWINDOW, _("Capture"));
    // Split once so that the splitter knows both panes; Unsplit further down hides the capture
    // pane until ShowSubWindow asks for it.
    m_splitter->SplitHorizontally(m_output, m_subWindow, 50);
    m_findBar = new FindBar(
        this, *m_output, [this](const wxString& found) { m_frame.AnnounceNow(found); }, [this] { FocusInput(); });
    sizer->Add(m_findBar, 0, wxEXPAND | wxTOP | wxBOTTOM, 2);
    sizer->Add(m_splitter, 1, wxEXPAND | wxALL, 0);
    m_vitals = new VitalsBar(this, ID_VITALS);
    sizer->Add(m_vitals, 0, wxEXPAND | wxTOP | wxBOTTOM, 2);
    m_reportBar = new ReportBar(
        this, [this](const wxString& message) { SilenceReport(message); }, [this] { FocusInput(); });
    sizer->Add(m_reportBar, 0, wxEXPAND | wxTOP | wxBOTTOM, 2);

    sizer->Add(new wxStaticLine(this, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL), 0,
               wxEXPAND | wxALL, 0);

    // Without wxTE_PROCESS_ENTER the field would send no wxEVT_TEXT_ENTER, and Enter would not
    // send the command.
    m_input = new wxTextCtrl(this, ID_INPUT, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    sizer->Add(m_input, 0, wxEXPAND | wxALL, 0);
    // A field of its own for passwords. One of the two is shown at a time, and GamePasswordMode
    // swaps them; FocusInput relies on that to find the one in use.
    m_passwordInput = new wxTextCtrl(this, ID_PASSWORD_INPUT, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                     wxTE_PROCESS_ENTER | wxTE_PASSWORD);
    sizer->Add(m_passwordInput, 0, wxEXPAND | wxALL, 0);
    m_passwordInput->Hide();
    SetAccessibleName(m_input, _("Command"));
    SetAccessibleName(m_passwordInput, _("Password"));

    m_splitter->Unsplit(m_subWindow);

    // Keyboard navigation reaches the command field before the panes.
    m_input->MoveBeforeInTabOrder(m_splitter);

    // A char hook sees a key before the control with the focus does, which lets keys bound by
    // scripts win over the fields.
    Bind(wxEVT_CHAR_HOOK, &GamePanel::OnCharHook, this);
    m_output->Bind(wxEVT_CHAR, &GamePanel::OnOutputChar, this);
    m_output->Bind(wxEVT_SIZE, &GamePanel::OnOutputSize, this);
    m_output->Bind(EVT_OUTPUT_CONTENT_INSERTED, &GamePanel::OnContentInserted, this);
    m_output->Bind(EVT_OUTPUT_TEXT_SETTLED, &GamePanel::OnTextSettled, this);
    m_output->Bind(EVT_OUTPUT_LINK_HOVER, &GamePanel::OnLinkHover, this);
    m_output->Bind(EVT_OUTPUT_LINK_CLICKED, &GamePanel::OnLinkClicked, this);
    m_input->Bind(wxEVT_KEY_DOWN, &GamePanel::OnInputKeyDown, this);
    m_input->Bind(wxEVT_TEXT_PASTE, &GamePanel::OnInputPaste, this);
    m_passwordInput->Bind(wxEVT_TEXT_PASTE, &GamePanel::OnPasswordPaste, this);
    m_input->Bind(wxEVT_TEXT_ENTER, &GamePanel::OnInputEnter, this);
    m_passwordInput->Bind(wxEVT_TEXT_ENTER, &GamePanel::OnPasswordEnter, this);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OpenFind(); }, wxID_FIND);
}

void GamePanel::OpenFind() { m_findBar->Open(); }

const AnsiPalette& GamePanel::Palette() const { return m_frame.Palette(); }

// The game's own title is preferred. The address stands in only while the session is open, so a
// tab whose connection ended without a title reads "Not connected" even though it still has a
// target.
wxString GamePanel::Label() const
{
    const wxString title = m_game->Title();
    if (!title.empty()) return title;
    if (m_game->HasTarget() && m_game->IsOpen()) return m_game->Address();
    return _("Not connected");
}

bool GamePanel::ConnectTo(const GameTarget& target, LoginScript login)
{
    // Asked before anything changes: a refusal leaves the running game, its history and its held
    // text as they were.
    if (!m_frame.MayDropGame(*this)) return false;
    // Up brings back what was typed when this game was played last, in this tab or before a restart.
    const wxString game = target.KeptName();
    // Connecting to the same game again keeps the history in memory. For another game the old one
    // is saved first, while m_historyGame still names it; the other way round its commands would
    // be filed under the new game.
    if (game != m_historyGame) {
        SaveHistory();
        m_historyGame = game;
        m_commandHistory.Restore(m_frame.Histories().Load(game));
    }
    // Counts attempts that fail too, but not those refused above.
    ++m_connectAttempt;
    // Reset before the session connects, so that it cannot touch text of the new connection.
    m_scriptedOutput->Reset();
    if (!m_game->Connect(target, std::move(login))) {
        wxMessageBox("error", "Message", wxOK | wxCENTRE);
        return false;
    }
    return true;
}

// On failure the reason is shown and the status field stays as it was. On success the field gives
// the file's name without its folder: "logs/today.txt" reads "today.txt".
bool GamePanel::StartLog(const wxString& path, SessionLog::Format format, bool timeStamps)
{
    wxString problem;
    if (!m_game->StartLog(path, format, timeStamps, &problem)) {
        wxMessageBox(problem, "Message", wxOK | wxCENTRE);
        return false;
    }
    SetStatus(2, wxString::Format(_("Logging to %s"), wxFileName(path).GetFullName()));
    m_frame.GameChanged(*this);
    return true;
}

void GamePanel::StopLog()
{
    wxString problem;
    // The log counts as stopped even if closing it failed. The field and the main window are
    // brought up to date before the box opens, since its loop handles events that would otherwise
    // meet the old state.
    const bool closed = m_game->StopLog(&problem);
    SetStatus(2, wxEmptyString);
    m_frame.GameChanged(*this);
    if (!closed) wxMessageBox(problem, "Message", wxOK | wxCENTRE);
}

// The log stops at once; the message waits until the receive path is done (a box runs its own loop).
void GamePanel::GameLogFailed(const wxString& problem)
{
    SetStatus(2, wxEmptyString);
    m_frame.GameChanged(*this);
    // The text is captured by copy, because the caller's string may be gone when the call runs.
    CallAfter([problem] { wxMessageBox(problem, "Message", wxOK | wxCENTRE); });
}

void GamePanel::GameScriptFailed(const ScriptErrorPlace& place) { m_frame.ScriptFailed(place); }

// The fields are 0 for the connection, 1 for messages, 2 for the log and 3 for the room. The text
// is kept even while another tab is in front, so that ShowStatus can bring it back.
void GamePanel::SetStatus(int field, const wxString& text)
{
    m_status[field] = text;
    m_frame.ShowStatus(*this, field);
}

// The connection's field says "Connected!" once it is made and "Disconnected!" once one has ended; an
// attempt under way leaves it as it was.
void GamePanel::GameStateChanged()
{
    // While an attempt is under way the session is open but not connected, and neither test writes
    // the field. When it closes, open is false and m_wasOpen still true, which shows the end and
    // saves the history once. m_wasOpen may therefore change only after both tests.
    const bool open = m_game->IsOpen();
    if (m_game->IsConnected() || (!open && m_wasOpen)) SetStatus(0, m_game->Status());
    if (!open && m_wasOpen) SaveHistory();
    m_wasOpen = open;
    m_frame.GameChanged(*this);
}

void GamePanel::GameDataChanged(unsigned changes) { m_gameDataViews->Show(changes); }

void GamePanel::ShowRoom(const wxString& room) { SetStatus(GameDataViews::kRoomField, room); }

void GamePanel::GameCommandSent(bool sent)
{
    // A command that goes out also clears the message left by one that did not.
    SetStatus(1, sent ? wxString() : _("The command could not be sent."));
}

void GamePanel::GameFilterLine(const wxString& window, const wxString& text)
{
    // The window is used without a null check, so FilterWindowNamed has to return one for any name
    // a script gives.
    Colourise(text + "\n", m_frame.FilterWindowNamed(window, *this)->GetOutputWindow(), Palette());
}

void GamePanel::GameReport(const wxString& message)
{
    // A report the player silenced is neither shown nor spoken.
    if (IsSilenced(m_frame.GetSettingsStore()->Config(), message)) return;
    m_reportBar->Report(message);
    m_frame.AnnounceNow(message);
}

// Saved at once rather than at exit, and a failure to save is reported.
void GamePanel::SilenceReport(const wxString& message)
{
    SettingsStore& settings = *m_frame.GetSettingsStore();
    Silence(settings.Config(), message);
    SaveSettingsOrReport(settings);
}

// Nothing need appear in the pane yet: the text is held until GameTextEnd or GamePromptEnd.
// Whatever else writes to the pane must call ShowHeldText first, or it would land above text that
// came earlier.
void GamePanel::GameText(const StyledText& text)
{
    m_scriptedOutput->Hold(text);
    m_frame.GameTextArrived(*this);
}

void GamePanel::GameTextEnd() { m_scriptedOutput->Flush(); }

void GamePanel::GamePromptEnd() { m_scriptedOutput->EndPrompt(); }

void GamePanel::OnOutputSize(wxSizeEvent& event)
{
    // The pane still needs the event for its own layout.
    event.Skip();
    UpdateWindowSize();
}

// Tells the session the size in whole characters: 800 x 600 pixels with cells of 8 x 16 give 100
// columns and 37 rows, the half row dropped. A tiny pane counts as 1 x 1, and a font without a
// size is left out, as it would divide by zero.
void GamePanel::UpdateWindowSize()
{
    const wxSize cell(m_output->GetCharWidth(), m_output->GetCharHeight());
    const wxSize size = m_output->GetClientSize();
    if (cell.x <= 0 || cell.y <= 0) return;
    m_game->SetWindowSize(static_cast<unsigned>(std::max(1, size.x / cell.x)),
                          static_cast<unsigned>(std::max(1, size.y / cell.y)));
}

void GamePanel::OnContentInserted(wxCommandEvent&)
{
    // A player reading back through the scrollback is not pulled down by new text.
    if (m_output->IsFollowingEnd()) m_output->ShowPosition(m_output->GetInsertionPoint());
}

// Only the game in front speaks: the text of the others waits in their tabs, marked unseen.
void GamePanel::OnTextSettled(wxCommandEvent& event)
{
    if (this == m_frame.CurrentGame()) m_frame.Announce(event.GetString(), m_output);
}

// The message field shows the link while the pointer is on it, and its own message again after.
void GamePanel::OnLinkHover(wxCommandEvent& event)
{
    const wxString target = event.GetString();
    // The status bar belongs to the tab in front. The hint goes straight to the frame and not
    // through SetStatus, so m_status keeps the message that ShowStatus puts back when the target
    // is empty.
    if (this != m_frame.CurrentGame()) return;
    if (!target.empty())
        m_frame.SetStatusText(wxString::Format(_("Ctrl+click to open %s"), target), 1);
    else
        m_frame.ShowStatus(*this, 1);
}

void GamePanel::OnLinkClicked(wxCommandEvent& event)
{
    if (!OpenLink(event.GetString())) WriteNote(wxString::Format(_("%s could not be opened."), event.GetString()));
}

bool GamePanel::IsSubWindowShown() const { return m_splitter->IsSplit(); }

// A negative sash position is measured from the bottom, and the sash takes its share of it: a
// height of 150 with a sash of 5 splits at -155 and leaves 150 for the pane. A pane already shown
// keeps its height, as the call returns early.
void GamePanel::ShowSubWindow(bool show, int height)
{
    if (show == IsSubWindowShown()) return;
    if (show)
        m_splitter->SplitHorizontally(m_output, m_subWindow, -(height + m_splitter->GetSashSize()));
    else
        m_splitter->Unsplit(m_subWindow);
    if (!show) m_capture.reset();   // a hidden pane captures nothing; Apply starts again
}

void GamePanel::Capture(const wxString& filter)
{
    // Reset before the new filter is made; assigning alone would build the new one while the old
    // still wrote to the same pane.
    m_capture.reset();   // the capture before ends here, wherever its replay had come to
    m_capture = std::make_unique<PaneFilter>(*m_subWindow, filter, Palette());
    m_capture->Follow(m_game->History());
}

void GamePanel::SaveHistory()
{
    // No game has been connected in this tab yet, so there is no name to save under.
    if (m_historyGame.empty()) return;
    CommandHistoryFile& histories = m_frame.Histories();
    // A failed save costs only the stored copy: the commands stay in memory and the player is told
    // in the pane.
    if (!histories.Save(m_historyGame, m_commandHistory.CommandsToKeep()))
        WriteNote(wxString::Format(_("The command history could not be kept: %s"), histories.LastSaveError()));
}

// The panes and the session's history each hold their own lines, so a limit has to reach all
// three.
void GamePanel::SetMaxLines(size_t lines)
{
    m_output->SetMaxLines(lines);
    m_subWindow->SetMaxLines(lines);
    m_game->History().SetMaxLines(lines);
}

// The output pane can answer for all, since SetMaxLines gives them the same limit.
size_t GamePanel::GetMaxLines() const { return m_output->GetMaxLines(); }

void GamePanel::SetMaxBytes(size_t bytes)
{
    m_output->SetMaxBytes(bytes);
    m_subWindow->SetMaxBytes(bytes);
    m_game->History().SetMaxBytes(bytes);
}

void GamePanel::SetPanesFont(const wxFont& font)
{
    for (OutputView* pane : {m_output, m_subWindow}) {
        pane->SetFont(font);
        pane->SetDefaultStyle(wxTextAttr(wxColour(255, 255, 255), wxColour(0, 0, 0)));
    }
    // A new font changes the cell size but not the pane's, so no size event would report the new
    // columns and rows.
    UpdateWindowSize();
}

// Text already shown keeps its colours; what comes next, also the rest of a colour the server left on,
// is shown in the colours in effect.
void GamePanel::SettingsChanged()
{
    // Also called at the end of the constructor, so everything used here must exist by then; only
    // m_capture may be null.
    m_game->SetPreferences(m_frame.PreferencesInEffect());
    m_game->SetAccessibleMode(m_frame.AccessibleMode());
    m_output->ReportSettledText(m_frame.SpeaksNewText());
    m_output->SetSplitWhileScrolledBack(m_frame.PreferencesInEffect().splitView);
    m_game->PaletteChanged();
    PaletteChanged(m_output, Palette());
    if (m_capture) m_capture->PaletteChanged();
}

void GamePanel::FocusInput()
{
    (m_passwordInput->IsShown() ? m_passwordInput : m_input)->SetFocus();
}
