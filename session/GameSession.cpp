#include "session/GameSession.h"

#include "scripting/KeyNames.h"
#include "session/CertificateTrust.h"
#include "session/LoginPasswordMask.h"
#include "settings/SettingsStore.h"

#include <wx/intl.h>

#include <algorithm>
#include <climits>

namespace {

// How long the game must stay quiet after a line it left open before that line counts as a prompt.
constexpr int kPromptPauseMs = 250;

} // namespace

GameSession::GameSession(GameView& view, SettingsStore& settings)
    : m_view(view), m_settings(settings), m_session(*this),
      m_scripts(std::make_unique<ScriptEngine>(static_cast<ScriptHost&>(*this)))
{
    m_promptQuiet.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Prompted(); });
    m_scriptTimers.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { m_scripts->RunTimers(); });
}

GameSession::~GameSession() = default;

bool GameSession::Connect(const GameTarget& target, LoginScript login)
{
    if (m_session.IsOpen()) Disconnect();
    m_target = target;
    m_hasTarget = true;
    m_certificateVerified = false;
    if (!m_session.Connect(target.address, target.tlsHost)) {
        m_view.GameStateChanged();
        return false;
    }
    m_login = std::move(login);
    m_view.GameStateChanged();
    return true;
}

void GameSession::Disconnect()
{
    if (!m_session.IsOpen()) return;
    m_session.Close();
    Ended();
    m_view.GameStateChanged();
}

wxString GameSession::Status() const
{
    if (!m_session.IsConnected()) return "Disconnected!";
    if (!m_session.IsSecure()) return "Connected!";
    const wxString protocol = m_session.SecurityDescription().BeforeFirst(',');
    return m_certificateVerified ? "Connected! Secure (" + protocol + ")"
                                 : "Connected! Encrypted, certificate not verified (" + protocol + ")";
}

wxString GameSession::Title() const
{
    const RecentGame& game = m_target.game;
    if (game.world.empty() || !m_session.IsOpen()) return wxString();
    return game.character.empty() ? game.world : wxString::Format(_("%s (%s)"), game.character, game.world);
}

wxString GameSession::Address() const { return m_target.Address(); }

wxString GameTarget::Address() const
{
    const wxString host = tlsHost.empty() ? address.IPAddress() : tlsHost;
    return wxString::Format("%s:%u", host, static_cast<unsigned>(address.Service()));
}

wxString GameTarget::KeptName() const
{
    if (game.world.empty()) return Address();
    return game.character.empty() ? game.world : game.world + "\n" + game.character;
}

bool GameSession::SessionCertificate(const CertificateCheck& check)
{
    const unsigned short port = m_target.address.Service();
    const CertificateTrust::Verdict verdict = CertificateTrust(m_settings).Judge(m_target.tlsHost, port, check);
    m_certificateVerified =
        verdict == CertificateTrust::Verdict::Verified || verdict == CertificateTrust::Verdict::Remembered;
    if (m_certificateVerified) return true;
    m_questioned = check;
    m_certificateChanged = verdict == CertificateTrust::Verdict::Changed;
    m_view.GameAsksAboutCertificate();
    return false;
}

bool GameSession::AnswerCertificate(CertificateAnswer answer)
{
    // The game may have hung up while the player was being asked: then there is nothing left to decide.
    if (!m_session.IsOpen()) return true;
    bool saved = true;
    switch (answer) {
    case CertificateAnswer::AlwaysTrust:
        saved = CertificateTrust(m_settings).Remember(m_target.tlsHost, m_target.address.Service(),
                                                      m_questioned.fingerprint);
        m_certificateVerified = true;
        [[fallthrough]];
    case CertificateAnswer::ConnectOnce:
        m_session.TrustCertificate();
        break;
    case CertificateAnswer::Refuse:
        m_session.Close();
        Ended();
        m_view.GameStateChanged();
        Note(wxString::Format(_("The connection to %s was closed: its certificate is not trusted."), Address()));
        break;
    }
    return saved;
}

// The player's aliases see a typed command first; what they do not take goes to the game as typed.
bool GameSession::SendTyped(const wxString& command)
{
    const bool taken = m_session.IsConnected() && m_scripts->OnCommand(command);
    if (!taken) {
        const bool sent = m_session.SendCommand(command);
        m_view.GameCommandSent(sent);
        if (!sent) return false;
    }
    // A login typed by hand is echoed and logged with its password masked.
    const wxString shown = MaskLoginPassword(command);
    if (m_preferences.localEcho) m_view.GameEcho(shown);
    if (m_log) Log(m_log->WriteCommand(shown));
    return true;
}

bool GameSession::PressKey(const std::string& name)
{
    wxString command;
    if (!m_scripts->OnKey(name, command)) {
        const std::string_view walk = m_preferences.keypadWalks ? KeypadWalk(name) : std::string_view();
        if (walk.empty()) return false;
        command = wxString::FromUTF8(walk.data(), walk.size());
    }
    if (!command.empty()) SendTyped(command);
    return true;
}

void GameSession::LoadScripts(const ScriptSet& scripts) { m_scripts->Load(scripts); }

// What a script sends is not echoed: the player sees the command they typed.
void GameSession::SendCommand(const wxString& command)
{
    if (!m_session.SendCommand(command)) m_view.GameCommandSent(false);
}

void GameSession::Echo(const wxString& text) { Note(text); }

void GameSession::ToFilterWindow(const wxString& window, const wxString& text)
{
    m_view.GameFilterLine(window, text);
}

void GameSession::Speak(const wxString& text, bool interrupt)
{
    if (m_voice) m_voice->Speak(text, interrupt, [this](const wxString& why) { Note(why); });
}

void GameSession::StopSpeech()
{
    if (m_voice) m_voice->Stop();
}

void GameSession::WakeTimersIn(uint64_t milliseconds)
{
    m_scriptTimers.StartOnce(static_cast<int>(std::min<uint64_t>(milliseconds, INT_MAX)));
}

bool GameSession::StartLog(const wxString& path, SessionLog::Format format, bool timeStamps, wxString* problem)
{
    wxString ignored;
    StopLog(&ignored);
    auto log = std::make_unique<SessionLog>(format, timeStamps);
    if (!log->Open(path)) {
        *problem = log->Problem();
        return false;
    }
    m_log = std::move(log);
    return true;
}

bool GameSession::StopLog(wxString* problem)
{
    if (!m_log) return true;
    std::unique_ptr<SessionLog> log = std::move(m_log);
    if (log->Close()) return true;
    *problem = log->Problem();
    return false;
}

void GameSession::Note(const wxString& note)
{
    if (m_log) Log(m_log->WriteNote(note));
    m_view.GameNote(note);
}

// The log stops at once when a write fails; the window tells the player.
void GameSession::Log(bool ok)
{
    if (ok) return;
    const wxString problem = m_log->Problem();
    m_log.reset();
    m_view.GameLogFailed(problem);
}

void GameSession::SessionConnected()
{
    m_gameData.Connected();
    m_view.GameDataChanged(GameDataState::kEverything);
    m_view.GameStateChanged();
    if (!m_target.game.character.empty() && !m_login.Finished())
        Note(wxString::Format(_("Logging in as %s."), m_target.game.character));
    SendLogin(m_login.OnConnected());
}

void GameSession::SessionText(const wxString& text, const StyledText& styled)
{
    if (m_log) Log(m_log->WriteReceived(styled));
    m_view.GameText(styled);
    if (m_login.Finished() || text.empty()) return;
    m_textSincePrompt = true;
    // Text that stops with a line left open is the game waiting for an answer, once it pauses there: a
    // prompt cut between two reads must not count twice.
    if (text.EndsWith("\n") || text.EndsWith("\r"))
        m_promptQuiet.Stop();
    else
        m_promptQuiet.StartOnce(kPromptPauseMs);
}

void GameSession::SessionTextEnd() { m_view.GameTextEnd(); }

// A go-ahead ends the prompt for the triggers and the login at once, without waiting for a pause.
void GameSession::SessionPromptEnd()
{
    m_view.GamePromptEnd();
    Prompted();
}

// A prompt counts once however it is marked (a line left open, a telnet go-ahead), and only after text
// of its own, so that a go-ahead arriving in a read of its own does not send the next line too early.
// The line goes out once the session has finished handing over the read.
void GameSession::Prompted()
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

void GameSession::SessionLost()
{
    Ended();
    m_view.GameStateChanged();
}

void GameSession::Ended()
{
    m_login.Cancel();
    m_promptQuiet.Stop();
    m_textSincePrompt = false;
}

// The scripts may read the message's table: the lines before it reach the triggers first, so that they
// see the values of their own time.
void GameSession::SessionGameData(const GameDataMessage& message)
{
    m_view.GameTextEnd();
    const unsigned changes = m_gameData.Take(message);
    m_scripts->OnGameData(message);
    if (changes != GameDataState::kNothing) m_view.GameDataChanged(changes);
}

void GameSession::SendGameData(GameDataProtocol protocol, const std::string& data)
{
    m_session.SendGameData(protocol, data);
}

void GameSession::GameDataInterestsChanged(const GameDataInterests& interests)
{
    m_session.SetGameDataInterests(interests);
}

void GameSession::SessionReport(const wxString& message) { m_view.GameReport(message); }

void GameSession::SessionNote(const wxString& note) { Note(note); }

void GameSession::SessionPasswordMode(bool on) { m_view.GamePasswordMode(on); }

// Login lines carry the password: they are neither echoed nor logged nor kept in the command history.
void GameSession::SendLogin(std::vector<wxString> lines)
{
    for (wxString& line : lines) {
        m_session.SendCommand(line);
        line.clear();
    }
}
