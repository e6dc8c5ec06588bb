#pragma once

#include "scripting/ScriptEngine.h"
#include "session/GameDataState.h"
#include "session/LoginScript.h"
#include "session/Session.h"
#include "session/SessionLog.h"
#include "session/SpeechService.h"
#include "session/WorldList.h"
#include "settings/PreferenceValues.h"
#include "telnet/TlsEngine.h"
#include "text/StyledText.h"

#include <wx/sckaddr.h>
#include <wx/timer.h>

#include <memory>

class SettingsStore;

// What a game session tells the window that shows it. Calls come from the event loop (the socket, a
// timer), or from inside a call the window made, never from inside one of these.
class GameView
{
public:
    // The text of one read of the game's, telnet taken out and read into its colours; the log and the
    // login have seen it.
    virtual void GameText(const StyledText& text) = 0;
    // The reads of one turn of reading are all given: text gathered since may be shown.
    virtual void GameTextEnd() = 0;
    // The game ended a prompt with a go-ahead: the line it left open counts as a line now.
    virtual void GamePromptEnd() = 0;
    // A note of the client's own for the player, never the game's text.
    virtual void GameNote(const wxString& note) = 0;
    // A command the player sent, to be shown where the game's text stands.
    virtual void GameEcho(const wxString& command) = 0;
    // Connected, disconnected, or what the status and title say about the game changed.
    virtual void GameStateChanged() = 0;
    // A telnet request the player is told about ("DO TERMINAL_TYPE", ...).
    virtual void GameReport(const wxString& message) = 0;
    // The game hides what is typed (a password), or stopped doing so.
    virtual void GamePasswordMode(bool on) = 0;
    // No trusted authority vouches for the certificate: the player is to be asked (after this call
    // returns), and AnswerCertificate given the answer.
    virtual void GameAsksAboutCertificate() = 0;
    // A line a script wrote for the filter window of that name.
    virtual void GameFilterLine(const wxString& window, const wxString& text) = 0;
    // A command could not be sent (sent is false), or one was sent after one could not be.
    virtual void GameCommandSent(bool sent) = 0;
    // The session log stopped: it could not be written. Problem says why.
    virtual void GameLogFailed(const wxString& problem) = 0;
    // What the game's data says changed (GameDataState::Change flags): vitals, room, channels...
    virtual void GameDataChanged(unsigned changes) = 0;
    // A script failed there (also one that failed before: every time).
    virtual void GameScriptFailed(const ScriptErrorPlace&) {}

protected:
    ~GameView() = default;
};

// What the player connects to: an address, with TLS when tlsHost is given, and the saved game and
// character it stands for, if any.
struct GameTarget
{
    wxIPV4address address;
    wxString tlsHost;
    RecentGame game;   // empty for an address typed in Quick Connect

    // Host and port as the player gave them.
    wxString Address() const;
    // What the game's things are kept under across restarts: the saved game and character, else the address.
    wxString KeptName() const;
};

// One game the player plays: the connection, logging in, the certificate decision, the session log and
// the scripts' interpreter, with the received text's history. Windows only show it and send commands
// into it; it has no window of its own.
class GameSession : public wxEvtHandler, private SessionListener, private ScriptHost
{
public:
    // settings holds the certificates the player trusts.
    GameSession(GameView& view, SettingsStore& settings);
    ~GameSession() override;
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Connects (closing any connection first); login holds the character's login, filled in. False,
    // after a note, when the attempt failed at once.
    bool Connect(const GameTarget& target, LoginScript login = LoginScript());
    // Closes the connection at the player's wish.
    void Disconnect();
    bool IsOpen() const { return m_session.IsOpen(); }
    bool IsConnected() const { return m_session.IsConnected(); }
    // What the player connected to last, to connect to it again.
    const GameTarget& Target() const { return m_target; }
    bool HasTarget() const { return m_hasTarget; }

    // "Connected!", "Connected! Secure (TLSv1.3)" ... or "Disconnected!".
    wxString Status() const;
    // The game and character as a title ("Name (Game)"), empty when not connected to a saved game.
    wxString Title() const;
    // Host and port as the player gave them.
    wxString Address() const;

    // The certificate the player is asked about, and whether another was trusted before for the game.
    const CertificateCheck& QuestionedCertificate() const { return m_questioned; }
    bool CertificateChanged() const { return m_certificateChanged; }
    enum class CertificateAnswer
    {
        ConnectOnce,
        AlwaysTrust,
        Refuse
    };
    // False when the fingerprint could not be saved (the connection goes on all the same).
    bool AnswerCertificate(CertificateAnswer answer);

    // A command the player typed: the aliases first, else to the game; echoed (when local echo is on)
    // and logged. False when it was not sent.
    bool SendTyped(const wxString& command);
    // The preferences the session acts on (local echo).
    void SetPreferences(const PreferenceValues& preferences) { m_preferences = preferences; }
    // Accessible mode: the game is told that the player uses a screen reader.
    void SetAccessibleMode(bool accessible) { m_session.SetScreenReader(accessible); }

    // The client's own voice, which the scripts' speak() uses; it must outlive the session. Without one
    // the scripts speak to no one.
    void SetVoice(Voice* voice) { m_voice = voice; }

    // A key the player pressed, by its name (KeyNames.h): what a script bound it to, else the keypad's
    // walking while the preferences have it on. False when the key is none of those, to do what it does.
    bool PressKey(const std::string& name);

    // Starts the scripts afresh with this set.
    void LoadScripts(const ScriptSet& scripts);
    ScriptEngine& Scripts() { return *m_scripts; }

    // Logs the session to a file; false, with the reason in *problem, when it cannot be written.
    bool StartLog(const wxString& path, SessionLog::Format format, bool timeStamps, wxString* problem);
    // False, with the reason, when the last writes failed.
    bool StopLog(wxString* problem);
    bool IsLogging() const { return m_log != nullptr; }
    wxString LogPath() const { return m_log ? m_log->Path() : wxString(); }

    // The palette that colours the game's text; it must outlive the session, and when it changes in
    // place, PaletteChanged is called.
    void SetPalette(const AnsiPalette& palette) { m_session.SetPalette(palette); }
    void PaletteChanged() { m_session.PaletteChanged(); }

    ReceivedHistory& History() { return m_session.History(); }
    // What the game's GMCP, MSDP and MSSP have told so far.
    const GameDataState& GameData() const { return m_gameData; }
    void SetWindowSize(unsigned columns, unsigned rows) { m_session.SetWindowSize(columns, rows); }
    // The connection itself, for what the session does not wrap.
    Session& Wire() { return m_session; }

private:
    void SessionConnected() override;
    void SessionText(const wxString& text, const StyledText& styled) override;
    void SessionTextEnd() override;
    void SessionLost() override;
    void SessionReport(const wxString& message) override;
    void SessionNote(const wxString& note) override;
    bool SessionCertificate(const CertificateCheck& check) override;
    void SessionPasswordMode(bool on) override;
    void SessionPromptEnd() override;
    void SessionGameData(const GameDataMessage& message) override;

    void SendCommand(const wxString& command) override;
    void Echo(const wxString& text) override;
    void ToFilterWindow(const wxString& window, const wxString& text) override;
    void SendGameData(GameDataProtocol protocol, const std::string& data) override;
    void GameDataInterestsChanged(const GameDataInterests& interests) override;
    void WakeTimersIn(uint64_t milliseconds) override;
    void Speak(const wxString& text, bool interrupt) override;
    void StopSpeech() override;
    void ScriptFailed(const ScriptErrorPlace& place) override { m_view.GameScriptFailed(place); }

    void Ended();
    void Prompted();
    void SendLogin(std::vector<wxString> lines);
    void Log(bool ok);
    // A note of the client's for the player: shown and logged.
    void Note(const wxString& note);

    GameView& m_view;
    SettingsStore& m_settings;
    Session m_session;
    std::unique_ptr<ScriptEngine> m_scripts;
    PreferenceValues m_preferences;
    Voice* m_voice = nullptr;

    GameTarget m_target;
    bool m_hasTarget = false;
    bool m_certificateVerified = false;
    bool m_certificateChanged = false;
    CertificateCheck m_questioned;

    LoginScript m_login;
    bool m_textSincePrompt = false;  // the game has said something since the last login line
    bool m_loginStepQueued = false;
    wxTimer m_promptQuiet;           // a line left open is a prompt once the game has paused on it
    wxTimer m_scriptTimers;          // wakes the scripts for their timers

    std::unique_ptr<SessionLog> m_log;
    GameDataState m_gameData;
};
