#pragma once

#include "dialogs/SettingsOwner.h"
#include "scripting/ScriptErrorPlace.h"
#include "scripting/ScriptStore.h"
#include "session/CommandHistoryFile.h"
#include "session/ReceivedHistory.h"
#include "session/SessionLog.h"
#include "settings/PreferenceValues.h"
#include "text/AnsiPalette.h"

#include <wx/frame.h>

#include <map>
#include <memory>
#include <vector>

class Announcer;
class Voice;
class editFilterDlg;
class OutputView;
class FilterWindow;
class FocusAfterDialogs;
class GamePanel;
class WindowPlaceKeeper;
class wxBookCtrlEvent;
class wxButton;
class wxIPV4address;
class wxMenu;
class wxNotebook;
class wxStaticText;
class wxStatusBar;
class wxTextCtrl;
class wxToolBar;
struct GameTarget;
class LoginScript;

// The main window: a tab for each game played (GamePanel), and the menus, tools and status bar that act
// on the tab in front. It holds what all games share: the settings, the colours, the player's scripts.
class Ombrel : public wxFrame, public SettingsOwner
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

    // The tab in front, and all of them in order.
    GamePanel* CurrentGame() const;
    std::vector<GamePanel*> Games() const;
    // A new tab, empty and not connected, in front.
    GamePanel* AddGame();
    // Closes the tab (asking first while it is connected); the last tab is never closed, it is emptied.
    // False when the player kept it.
    bool CloseGame(GamePanel* game);

    // The received-text history of the tab in front, one entry per read, exactly the text that was shown.
    ReceivedHistory* GetMudOutput();
    SettingsStore* GetSettingsStore() override { return m_config.get(); }
    // How many lines, and how many bytes of them, the output panes keep; sub-windows, filter windows and
    // histories keep no more, so that a long session or a flood costs a bounded amount of memory. The
    // oldest lines go first.
    void SetMaxLines(size_t lines);
    size_t GetMaxLines() const { return m_maxLines; }
    void SetMaxBytes(size_t bytes);
    size_t GetMaxBytes() const { return m_maxBytes; }
    void ReplaceSettingsStore(std::unique_ptr<SettingsStore> store) override;
    void SettingsSaved() override { ApplySettings(); }
    // Acts on the settings as they are stored now (after Preferences or Custom Colours).
    void ApplySettings();
    // The colours server text is shown in, as the player's settings say; it changes in place.
    const AnsiPalette& Palette() const { return m_palette; }
    const PreferenceValues& PreferencesInEffect() const { return m_preferences; }
    // Accessible mode (settings/AccessibleMode.h): new text is announced to the screen reader.
    bool AccessibleMode() const override { return m_accessibleMode; }
    bool ScreenReaderRunning() const override;
    // New text is said, by the screen reader in accessible mode or by the client's own voice.
    bool SpeaksNewText() const { return m_accessibleMode || m_preferences.ownVoice; }
    // The client's own voice, which the own-voice preference and the scripts' speak() use.
    Voice& OwnVoice() { return *m_voice; }
    // Text that settled in the output pane of the game in front, to be said in accessible mode.
    void Announce(const wxString& text, const OutputView* pane);
    // Says at once, in accessible mode, what answers the player's key.
    void AnnounceNow(const wxString& text);
    // Runs the player's scripts in the tab's game; one that fails at load is switched off in the scripts
    // file, and the player told in that tab.
    void LoadScripts(GamePanel& game);
    // The games' command histories, kept beside the settings.
    CommandHistoryFile& Histories();
    // Asks first while a game is connected (unless the window must close); remembers the window's place.
    void OnCloseWindow(wxCloseEvent& event);

    // Main window commands.
    void OnMenuitem1Click(wxCommandEvent& event);   // Exit
    void OnMenuitem2Click(wxCommandEvent& event);   // Hide/Show SubWindow
    void OnTool5Click(wxCommandEvent& event);       // Toggle Subwindow tool
    void OnSetFontClick(wxCommandEvent& event);

    // Other windows.
    void OnMenuClick(wxCommandEvent& event);        // File, Connections
    void OnMenuitem3Click(wxCommandEvent& event);   // Options, New Filter Window
    void OnMenuitem4Click(wxCommandEvent& event);   // Options, Preferences
    void OnTool2Click(wxCommandEvent& event);       // Preferences tool
    void OnAboutClick(wxCommandEvent& event);
    void OnApplyClick(wxCommandEvent& event);       // fills the sub-window from its filter
    void OnScriptsClick(wxCommandEvent& event);     // Options, Scripts

    // Opens the script editor over parent; OK (and Save while it stays open) saves the scripts and runs
    // them at once in every tab.
    void EditScripts(wxWindow* parent);
    // A script failed in a tab: the editor marks it, now if it is open, else when it opens.
    void ScriptFailed(const ScriptErrorPlace& place);
    void SaveScripts(const ScriptSet& scripts);
    // A new filter window on the tab's game (the tab in front when none is given), with this title, shown.
    FilterWindow* OpenFilterWindow(const wxString& title, const wxString* text = nullptr, GamePanel* game = nullptr);
    // The filter window of that name on the tab's game; a new one when there is none.
    FilterWindow* FilterWindowNamed(const wxString& title, GamePanel& game);
    // The same, or nullptr when there is none.
    FilterWindow* FindFilterWindow(const wxString& title, GamePanel& game);

    // Connection.
    void OnToolClick(wxCommandEvent& event);        // Connect tool: Quick Connect, then connect
    void OnMenuitem5Click(wxCommandEvent& event);   // File, Quick Connect
    void OnDisconnectClick(wxCommandEvent& event);

    // Writes a note of the client's own in the tab in front.
    void WriteNote(const wxString& note);
    // Sends a command to the game in front as a script does: neither echoed nor kept.
    void SendCommand(const wxString& command);

    // Opens a connection to the address in the tab in front; false (after telling the player) when it
    // failed at once. With tlsHost (the host as the player gave it) the connection is secured with TLS.
    bool ConnectTo(const wxIPV4address& address, const wxString& tlsHost = wxString());
    // The same in the tab Quick Connect connects in: the one in front, or a new one while that one plays
    // (as the player chose). False when nothing was connected.
    bool ConnectToAddress(const wxIPV4address& address, const wxString& tlsHost = wxString());
    bool IsConnected() const;

    // Games and characters (Worlds.cpp).
    void OnReconnect(wxCommandEvent& event);
    void OnRecentGame(wxCommandEvent& event);
    void OnStartLog(wxCommandEvent& event);
    void OnStopLog(wxCommandEvent& event);
    // Connects to a saved game, and logs the character in when one is named (asking for a password that
    // the keyring does not hold); false, after telling the player, when it could not start.
    bool ConnectToGame(const wxString& world, const wxString& character);
    // Starts logging the tab in front to the file; false, after telling the player, when it cannot be written.
    bool StartLog(const wxString& path, SessionLog::Format format, bool timeStamps);
    void StopLog();
    bool IsLogging() const;

    // Whether the tab may close its live connection to connect again: asked while it is connected (an
    // attempt still under way is no game in play), unless the player asked not to be asked again.
    bool MayDropGame(GamePanel& game);

    // A tab's game changed state or name: the window shows it where it shows that tab.
    void GameChanged(GamePanel& game);
    // A field of a tab's status changed: shown when the tab is in front.
    void ShowStatus(GamePanel& game, int field);
    // A tab received text: marked until it is shown when it is not in front.
    void GameTextArrived(GamePanel& game);

private:
    void StartScripts();
    // The scripts file follows the settings file to its folder; the player is told where both are now.
    void MoveScriptsBesideSettings();
    // Puts the keyboard into the command field of the tab in front (or the password field standing in for it).
    void FocusCommandField();
    // The tab a new connection goes to: the one in front unless it is open, then as the player chose
    // (asked the first time); nullptr when the player cancelled.
    GamePanel* TabForNewConnection();
    // Asks the question about closing live connections (Yes labelled drop) with "Do not ask again", which
    // silences questions of that kind; true when the player agreed, or had asked not to be asked.
    bool AskBeforeDropping(const wxString& kind, const wxString& question, const wxString& drop);
    // Whether the window may close: asked while any game is connected.
    bool MayExit();
    // Connects the tab (a new one, or the one in front, as TabForNewConnection says, when none is given).
    bool ConnectToGame(const wxString& world, const wxString& character, GamePanel* game);
    bool Connect(GamePanel& game, const GameTarget& target, LoginScript login);

    // The output font, window place and sub-window height of the last session.
    void RestoreRemembered();
    void SetPalette(const AnsiPalette& palette);
    void AddGameMenuItems(wxMenu* fileMenu);
    void ShowRecentGames();
    // The tab in front in the title, tools and menus; with its status too when it just came to the front.
    void ShowCurrentGame(bool withStatus);
    void SetStatusField(int field, const wxString& text);
    void UpdateTabs();
    void OnTabChanged(wxBookCtrlEvent& event);
    void OnNewTab(wxCommandEvent& event);
    void OnCloseTab(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void SetSubWindowToolPicture(const wxString& file);
    void ShowSubWindowTools(bool show);

    wxNotebook* m_tabs;
    wxToolBar* m_toolBar;
    wxStaticText* m_subWindowFilterLabel;
    wxTextCtrl* m_subWindowFilter;
    wxButton* m_applyButton;
    wxStatusBar* m_statusBar;
    std::unique_ptr<SettingsStore> m_config;
    std::unique_ptr<Voice> m_voice;
    std::unique_ptr<Announcer> m_announcer;   // new text spoken in accessible mode
    bool m_accessibleMode = false;
    PreferenceValues m_preferences;
    AnsiPalette m_palette;
    size_t m_maxLines;
    size_t m_maxBytes;
    wxFont m_panesFont;
    int m_subWindowHeight = 100;
    std::unique_ptr<ScriptStore> m_scriptStore;
    std::map<wxString, ScriptErrorPlace> m_scriptErrors;   // each script's last error since it was saved
    editFilterDlg* m_scriptEditor = nullptr;               // while it is open
    std::unique_ptr<CommandHistoryFile> m_histories;
    wxString m_historyPath;

    wxString m_baseTitle;
    wxMenu* m_fileMenu = nullptr;
    size_t m_recentGamesAt = 0;      // where the recent games stand in the File menu
    std::unique_ptr<FocusAfterDialogs> m_focusAfterDialogs;
    std::unique_ptr<WindowPlaceKeeper> m_placeKeeper;
};

// The main window as the program opens it, not shown yet.
Ombrel* CreateMainWindow();
