#pragma once

#include "dialogs/SettingsOwner.h"
#include "output/PaneFilter.h"
#include "output/ScriptedOutput.h"
#include "scripting/ScriptEngine.h"
#include "scripting/ScriptStore.h"
#include "session/CommandHistory.h"
#include "session/CommandLine.h"
#include "session/LoginScript.h"
#include "session/ReceivedHistory.h"
#include "session/Session.h"
#include "session/SessionLog.h"
#include "session/WorldList.h"
#include "settings/PreferenceValues.h"
#include "telnet/TlsEngine.h"
#include "text/AnsiPalette.h"

#include <wx/frame.h>
#include <wx/timer.h>

#include <deque>
#include <memory>
#include <vector>

class FilterWindow;
class FocusAfterDialogs;
class GameDataViews;
class OutputView;
class VitalsBar;
class wxButton;
class wxIPV4address;
class wxMenu;
class wxSplitterWindow;
class wxStaticText;
class wxStatusBar;
class wxTextCtrl;
class wxToolBar;

// The main window: output pane, sub-window, command field, and the connection to the game.
class Ombrel : public wxFrame, public SettingsOwner, public SessionListener, public ScriptHost
{
    wxDECLARE_CLASS(Ombrel);
    wxDECLARE_EVENT_TABLE();

public:
    Ombrel();
    Ombrel(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
           long style);
    ~Ombrel() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void Init();
    void CreateControls();

    wxBitmap GetBitmapResource(const wxString& name);
    wxIcon GetIconResource(const wxString& name);
    static bool ShowToolTips() { return true; }

    // The received-text history, one entry per read, exactly the text that was shown.
    ReceivedHistory* GetMudOutput();
    SettingsStore* GetSettingsStore() override { return m_config.get(); }
    // How many lines the output pane keeps; the sub-window and the history keep no more, so that a
    // long session or a flood costs a bounded amount of memory. The oldest lines go first.
    void SetMaxLines(size_t lines);
    size_t GetMaxLines() const;
    void ReplaceSettingsStore(std::unique_ptr<SettingsStore> store) override;
    void SettingsSaved() override { ApplySettings(); }
    // Acts on the settings as they are stored now (after Preferences or Custom Colours).
    void ApplySettings();
    // The colours server text is shown in, as the player's settings say; it changes in place.
    const AnsiPalette& Palette() const { return m_palette; }
    void OnCloseWindow(wxCloseEvent& event);   // remembers the window's place

    // Main window commands.
    void OnMenuitem1Click(wxCommandEvent& event);   // Exit
    void OnMenuitem2Click(wxCommandEvent& event);   // Hide/Show SubWindow
    void OnTool5Click(wxCommandEvent& event);       // Toggle Subwindow tool
    void OnSetFontClick(wxCommandEvent& event);
    void OnTextctrlContentInserted(wxCommandEvent& event);

    // Other windows.
    void OnMenuClick(wxCommandEvent& event);        // File, Connections
    void OnMenuitem3Click(wxCommandEvent& event);   // Options, New Filter Window
    void OnMenuitem4Click(wxCommandEvent& event);   // Options, Preferences
    void OnTool2Click(wxCommandEvent& event);       // Preferences tool
    void OnAboutClick(wxCommandEvent& event);
    void OnApplyClick(wxCommandEvent& event);       // fills the sub-window from its filter
    void OnScriptsClick(wxCommandEvent& event);     // Options, Scripts

    // Opens the script editor over parent; OK saves the scripts and runs them at once.
    void EditScripts(wxWindow* parent);
    // A new filter window with this title, shown.
    FilterWindow* OpenFilterWindow(const wxString& title, const wxString* text = nullptr);
    // The open filter window with this title, or nullptr.
    FilterWindow* FindFilterWindow(const wxString& title);

    // What the scripts do.
    void SendCommand(const wxString& command) override;
    void Echo(const wxString& text) override;
    void ToFilterWindow(const wxString& window, const wxString& text) override;
    void SendGameData(GameDataProtocol protocol, const std::string& data) override;
    void GameDataInterestsChanged(const GameDataInterests& interests) override;

    // Connection and receive path.
    void OnToolClick(wxCommandEvent& event);        // Connect tool: Quick Connect, then connect
    void OnMenuitem5Click(wxCommandEvent& event);   // File, Quick Connect
    void OnDisconnectClick(wxCommandEvent& event);

    // Command input.
    void OnInputEnter(wxCommandEvent& event);
    void OnInputKeyDown(wxKeyEvent& event);
    void OnInputPaste(wxClipboardTextEvent& event);
    // Sends pasted lines one by one; false when one was not sent.
    bool SendPastedLines(const std::vector<wxString>& lines);
    void OnOutputChar(wxKeyEvent& event);            // typing in the output pane
    // Acts on a line typed into the command field, as the player's preferences say; false when it is to
    // stay in the field (nothing could be sent).
    bool EnterTypedLine(const wxString& typed);

    // Writes a short note of the client's own (never the game's text) on a line of its own in the
    // output pane, in the notes colour; it is not part of the received-text history.
    void WriteNote(const wxString& note);
    // Writes a command the player sent where the game's text stands, in the echo colour.
    void EchoCommand(const wxString& command);

    // Opens a connection to the address; false (after telling the player) when it failed at once.
    // With tlsHost (the host as the player gave it) the connection is secured with TLS.
    bool ConnectTo(const wxIPV4address& address, const wxString& tlsHost = wxString());
    bool IsConnected() const;

    // Games and characters (Worlds.cpp).
    void OnReconnect(wxCommandEvent& event);
    void OnRecentGame(wxCommandEvent& event);
    void OnStartLog(wxCommandEvent& event);
    void OnStopLog(wxCommandEvent& event);
    // Connects to a saved game, and logs the character in when one is named (asking for a password that
    // the keyring does not hold); false, after telling the player, when it could not start.
    bool ConnectToGame(const wxString& world, const wxString& character);
    // Starts logging the session to the file; false, after telling the player, when it cannot be written.
    bool StartLog(const wxString& path, SessionLog::Format format, bool timeStamps);
    void StopLog();
    bool IsLogging() const { return m_log != nullptr; }

private:
    void SessionConnected() override;
    void SessionText(const wxString& text) override;
    void SessionTextEnd() override;
    void SessionPromptEnd() override;
    void SessionLost() override;
    void SessionReport(const wxString& message) override;
    void SessionNote(const wxString& note) override;
    bool SessionCertificate(const CertificateCheck& check) override;
    void SessionPasswordMode(bool on) override;
    void SessionGameData(const GameDataMessage& message) override;
    void ShowQueuedReports();
    // Secure connections: the question about an untrusted certificate, and the status bar's words.
    void AskAboutCertificate(size_t attempt);
    wxString ConnectedStatus() const;
    wxString GameName() const;
    // Appends text in a colour of the client's own; the server's colour goes on afterwards.
    void WriteInColour(const wxString& text, const wxColour& colour);
    // The game's text the scripted pane still holds goes in before the client writes its own.
    void ShowHeldText();
    void SetConnectedState();
    void SetDisconnectedState();
    // Sends a typed command and echoes it in the echo colour; false (the text stays in the field)
    // when it was not sent.
    bool SendTypedCommand(const wxString& command);
    void OnPasswordEnter(wxCommandEvent& event);
    // Puts the keyboard into the command field (or the password field standing in for it).
    void FocusCommandField();
    // Sends what the command field holds, as Enter there does.
    void SendCommandField();
    void TypeInCommandField(const wxKeyEvent& key);
    void OnOutputSize(wxSizeEvent& event);
    // Tells the session the output pane's size in characters.
    void UpdateWindowSize();

    void StartScripts();
    // The scripts file follows the settings file to its folder; the player is told where both are now.
    void MoveScriptsBesideSettings();
    void RunClientCommand(const ClientCommand& command);

    // The output font, window place and sub-window height of the last session.
    void RestoreRemembered();
    void SetPalette(const AnsiPalette& palette);
    void AddGameMenuItems(wxMenu* fileMenu);
    void ShowRecentGames();
    void GameConnected();
    void GameText(const wxString& text);
    void GamePrompted();
    void GameEnded();
    void SendLogin(std::vector<wxString> lines);
    void LogReceived(const wxString& text);
    void LogCommand(const wxString& command);
    void LogFailed();

    bool IsSubWindowShown() const;
    void ToggleSubWindow();
    void SetSubWindowToolPicture(const wxString& file);

    wxSplitterWindow* m_splitter;
    OutputView* m_output;
    OutputView* m_subWindow;
    wxTextCtrl* m_input;
    wxTextCtrl* m_passwordInput;   // shown instead of m_input while the server hides what is typed
    wxToolBar* m_toolBar;
    wxStaticText* m_subWindowFilterLabel;
    wxTextCtrl* m_subWindowFilter;
    wxButton* m_applyButton;
    wxStatusBar* m_statusBar;
    std::unique_ptr<wxIPV4address> m_address;
    std::unique_ptr<SettingsStore> m_config;
    PreferenceValues m_preferences;
    AnsiPalette m_palette;

    std::unique_ptr<Session> m_session;
    size_t m_connectAttempt = 0;    // a certificate question is about one attempt only
    wxString m_tlsHost;             // empty for a plain connection
    unsigned short m_tlsPort = 0;
    bool m_certificateVerified = false;
    bool m_certificateChanged = false;
    CertificateCheck m_questionedCertificate;
    std::deque<wxString> m_reports;   // telnet reports waiting to be shown, one box at a time
    bool m_showingReport = false;
    CommandHistory m_commandHistory;
    int m_subWindowHeight = 100;
    std::unique_ptr<PaneFilter> m_capture;   // while the sub-window captures
    std::unique_ptr<ScriptStore> m_scriptStore;
    std::unique_ptr<ScriptEngine> m_scripts;
    std::unique_ptr<ScriptedOutput> m_scriptedOutput;   // the output pane as the scripts change it

    wxString m_baseTitle;
    wxMenu* m_fileMenu = nullptr;
    size_t m_recentGamesAt = 0;      // where the recent games stand in the File menu
    RecentGame m_game;               // the game connected to, when it is a saved one
    bool m_lastAddressOnly = false;  // the last connection was made through Quick Connect
    LoginScript m_login;
    bool m_textSincePrompt = false;  // the game has said something since the last login line
    bool m_loginStepQueued = false;
    wxTimer m_promptQuiet;           // a line left open is a prompt once the game has paused on it
    std::unique_ptr<SessionLog> m_log;
    std::unique_ptr<FocusAfterDialogs> m_focusAfterDialogs;
    VitalsBar* m_vitals = nullptr;
    std::unique_ptr<GameDataViews> m_gameData;   // vitals, room, channels and the game data windows
};

// The main window as the program opens it, not shown yet.
Ombrel* CreateMainWindow();
