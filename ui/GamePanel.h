#pragma once

#include "output/PaneFilter.h"
#include "output/ScriptedOutput.h"
#include "session/CommandHistory.h"
#include "session/CommandLine.h"
#include "session/GameSession.h"
#include "text/RecentWords.h"
#include "text/TabCompletion.h"

#include <wx/panel.h>

#include <memory>
#include <vector>

class FindBar;
class ReportBar;
class GameDataViews;
class Ombrel;
class OutputView;
class VitalsBar;
class wxSplitterWindow;
class wxTextCtrl;

// One game in the main window, a tab of its own: the output pane and the sub-window below it, the
// command field, the command history and the game session they show. The main window's menus, tools
// and status bar act on the tab in front.
class GamePanel : public wxPanel, public GameView
{
    wxDECLARE_CLASS(GamePanel);

public:
    GamePanel(Ombrel& frame, wxWindow* parent);
    ~GamePanel() override;

    // How many fields of the status bar a tab has: the connection, a command that was not sent, the
    // session log, the room.
    static constexpr int kStatusFields = 4;

    GameSession& Game() { return *m_game; }
    const GameSession& Game() const { return *m_game; }
    OutputView* Output() const { return m_output; }
    OutputView* SubWindow() const { return m_subWindow; }
    wxTextCtrl* Input() const { return m_input; }
    // The colours server text is shown in (the main window's).
    const AnsiPalette& Palette() const;
    Ombrel& Frame() const { return m_frame; }
    // The gauges, room and windows that show the game's data.
    GameDataViews& GameDataShown() { return *m_gameDataViews; }

    // The tab's name: the game and character, or the address, or "Not connected".
    wxString Label() const;
    // The fields of the status bar as they are for this tab.
    const wxString& StatusText(int field) const { return m_status[field]; }
    // The room the game says the player is in, in its field of the status bar.
    void ShowRoom(const wxString& room);

    // Opens a connection, in place of a live one only when the player lets it go (Ombrel::MayDropGame);
    // false when the player kept the live one, or (after telling the player) when it failed at once.
    bool ConnectTo(const GameTarget& target, LoginScript login = LoginScript());
    void Disconnect() { m_game->Disconnect(); }
    // Starts logging the session to the file; false, after telling the player, when it cannot be written.
    bool StartLog(const wxString& path, SessionLog::Format format, bool timeStamps);
    void StopLog();

    // Acts on a line typed into the command field, as the player's preferences say; false when it is to
    // stay in the field (nothing could be sent).
    bool EnterTypedLine(const wxString& typed);
    // Sends pasted lines one by one; false when one was not sent.
    bool SendPastedLines(const std::vector<wxString>& lines);

    // Writes a short note of the client's own (never the game's text) on a line of its own in the
    // output pane, in the notes colour; it is not part of the received-text history.
    void WriteNote(const wxString& note);
    // Writes a command the player sent where the game's text stands, in the echo colour.
    void EchoCommand(const wxString& command);

    // The sub-window: shown or not, and what it captures.
    bool IsSubWindowShown() const;
    // Shows the sub-window, height pixels high, or hides it (and ends its capture).
    void ShowSubWindow(bool show, int height);
    void Capture(const wxString& filter);

    // Keeps the command history of the game last connected to for the next time it is played.
    void SaveHistory();

    void SetMaxLines(size_t lines);
    size_t GetMaxLines() const;
    void SetMaxBytes(size_t bytes);
    void SetPanesFont(const wxFont& font);
    // The main window's settings changed: the palette and preferences in effect are read again.
    void SettingsChanged();
    // Keyboard focus to the command field (or the password field while it is shown).
    void FocusInput();
    // The find bar above the output pane, opened with the keyboard in it (Ctrl+F, Edit, the pane's menu).
    void OpenFind();
    FindBar* Finder() const { return m_findBar; }
    // F6: the keyboard goes from the command field to the output pane, where a caret reads the text,
    // and back (Escape in the pane goes back too).
    void SwitchKeyboard();
    // Whether the game has written to this tab while another was in front.
    bool HasUnseenText() const { return m_unseenText; }
    void MarkUnseen() { m_unseenText = true; }
    void Seen() { m_unseenText = false; }

private:
    void CreateControls();

    // GameView
    void GameText(const StyledText& text) override;
    void GameTextEnd() override;
    void GamePromptEnd() override;
    void GameNote(const wxString& note) override;
    void GameEcho(const wxString& command) override;
    void GameStateChanged() override;
    void GameReport(const wxString& message) override;
    void GamePasswordMode(bool on) override;
    void GameAsksAboutCertificate() override;
    void GameFilterLine(const wxString& window, const wxString& text) override;
    void GameCommandSent(bool sent) override;
    void GameLogFailed(const wxString& problem) override;
    void GameDataChanged(unsigned changes) override;
    void GameScriptFailed(const ScriptErrorPlace& place) override;

    // "Do not show this again" pressed on a report.
    void SilenceReport(const wxString& message);
    void AskAboutCertificate(size_t attempt);
    void SetStatus(int field, const wxString& text);
    // Appends text in a colour of the client's own; the server's colour goes on afterwards.
    void WriteInColour(const wxString& text, const wxColour& colour);
    // The game's text the scripted pane still holds goes in before the client writes its own.
    void ShowHeldText();
    void RunClientCommand(const ClientCommand& command);

    void OnInputEnter(wxCommandEvent& event);
    void OnInputKeyDown(wxKeyEvent& event);
    // Tab and Shift+Tab: completes the word being typed; false when there is none to complete.
    bool CompleteWord(int direction);
    void OnInputPaste(wxClipboardTextEvent& event);
    void OnPasswordEnter(wxCommandEvent& event);
    void OnPasswordPaste(wxClipboardTextEvent& event);
    void SendPassword(const wxString& typed);
    void SendCommandField();
    void OnOutputChar(wxKeyEvent& event);
    // A key pressed anywhere in the tab, before the window it is pressed in sees it: the scripts' keys and
    // the keypad's walking.
    void OnCharHook(wxKeyEvent& event);
    void OnOutputSize(wxSizeEvent& event);
    void OnContentInserted(wxCommandEvent& event);
    // A web address under the pointer shows in the status bar; one Ctrl+clicked opens.
    void OnLinkHover(wxCommandEvent& event);
    void OnLinkClicked(wxCommandEvent& event);
    void OnTextSettled(wxCommandEvent& event);
    // Tells the session the output pane's size in characters.
    void UpdateWindowSize();

    Ombrel& m_frame;
    wxSplitterWindow* m_splitter = nullptr;
    OutputView* m_output = nullptr;
    OutputView* m_subWindow = nullptr;
    wxTextCtrl* m_input = nullptr;
    wxTextCtrl* m_passwordInput = nullptr;   // shown instead of m_input while the server hides what is typed
    VitalsBar* m_vitals = nullptr;
    FindBar* m_findBar = nullptr;
    ReportBar* m_reportBar = nullptr;   // the game's requests, told without taking the keyboard

    std::unique_ptr<GameSession> m_game;
    std::unique_ptr<ScriptedOutput> m_scriptedOutput;   // the output pane as the scripts change it
    std::unique_ptr<PaneFilter> m_capture;              // while the sub-window captures
    std::unique_ptr<GameDataViews> m_gameDataViews;
    CommandHistory m_commandHistory;
    RecentWords m_recentWords;   // of the output pane
    TabCompletion m_completion;
    wxString m_status[kStatusFields];
    size_t m_connectAttempt = 0;      // a certificate question is about one attempt only
    bool m_unseenText = false;
    bool m_wasOpen = false;           // the connection was open when its state last changed
    wxString m_historyGame;           // the game the command history is kept for (GameTarget::KeptName)
};
