/*
 * Shows one tab's game data: gauges, room, channel lines, facts and the message log. Show gets
 * flags for what changed and reads the values from the session's GameDataState, so no copy is kept
 * here. Channel lines, facts and the log go on at once to windows that are open, while gauges and
 * room wait for a timer that gathers their changes. The Open methods fill a new window from the
 * state, which therefore has to keep what arrived while the window was closed.
 */
#include "ui/GameDataViews.h"

#include "output/colourise.h"
#include "ui/GamePanel.h"
#include "ui/Ombrel.h"
#include "ui/VitalsBar.h"
#include "ui/filterwindow.h"

namespace {

// Both the title and, together with the game, the key by which the window is found again, so
// opening and looking up must use the same text.
const char* const kChannelsTitle = "Channels";
// The gauges and the room change on screen at most this often: a game sends vitals with every prompt
// and the room with every step, far more often than a player can read them, and each change lays out
// its text again.
constexpr int kShowEveryMs = 100;

void WriteChannelLine(FilterWindow& window, const std::string& line, const AnsiPalette& palette)
{
    Colourise(wxString::FromUTF8(line) + "\n", window.GetOutputWindow(), palette);
}

} // namespace

GameDataViews::GameDataViews(GamePanel& game, VitalsBar& vitals) : m_game(game), m_vitalsBar(vitals)
{
    m_showTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ShowNow(); });
}

GameDataViews::~GameDataViews()
{
    // These windows are children of the main frame and would outlive the tab. The weak references
    // are null for those already gone.
    if (m_infoWindow) m_infoWindow->Destroy();
    if (m_logWindow) m_logWindow->Destroy();
}

void GameDataViews::Show(unsigned changes)
{
    const GameDataState& data = m_game.Game().GameData();
    ShowLater(changes & (GameDataState::kVitals | GameDataState::kRoom));
    // Writes just the newest line, and only if the window is open; a channel line never opens it.
    if ((changes & GameDataState::kChannel) && !data.ChannelLines().empty()) {
        if (FilterWindow* window = m_game.Frame().FindFilterWindow(kChannelsTitle, m_game)) {
            WriteChannelLine(*window, data.ChannelLines().back(), m_game.Palette());
        }
    }
    if ((changes & GameDataState::kFacts) && m_infoWindow) m_infoWindow->ShowFacts(data.Facts());
    if ((changes & GameDataState::kLog) && m_logWindow) m_logWindow->LogChanged();
}

void GameDataViews::ShowLater(unsigned changes)
{
    if (!changes) return;
    m_waiting |= changes;
    // A running timer is not started again, or steady changes would put the display off for ever.
    // Vitals at 0 ms and a room at 60 ms both show at about 100 ms.
    if (!m_showTimer.IsRunning()) m_showTimer.StartOnce(kShowEveryMs);
}

void GameDataViews::ShowNow()
{
    // Read when the timer fires, so values replaced during the wait are never drawn.
    const GameDataState& data = m_game.Game().GameData();
    if (m_waiting & GameDataState::kVitals) m_vitalsBar.ShowGauges(data.Gauges());
    if (m_waiting & GameDataState::kRoom) m_game.ShowRoom(wxString::FromUTF8(data.Room()));
    m_waiting = 0;
}

wxString GameDataViews::Titled(const wxString& title) const
{
    return m_game.Frame().Games().size() > 1 ? title + " - " + m_game.Label() : title;
}

void GameDataViews::OpenChannels()
{
    Ombrel& frame = m_game.Frame();
    // A window already open has had its lines from Show; writing the kept ones again would double
    // them.
    if (FilterWindow* window = frame.FindFilterWindow(kChannelsTitle, m_game)) {
        window->Raise();
        return;
    }
    FilterWindow* window = frame.OpenFilterWindow(kChannelsTitle, nullptr, &m_game);
    for (const std::string& line : m_game.Game().GameData().ChannelLines()) {
        WriteChannelLine(*window, line, m_game.Palette());
    }
}

void GameDataViews::OpenGameInformation()
{
    if (!m_infoWindow) m_infoWindow = new GameInfoWindow(&m_game.Frame());
    // Set at each opening, because the number of games and the tab's label may have changed since.
    m_infoWindow->SetTitle(Titled(_("Game information")));
    m_infoWindow->ShowFacts(m_game.Game().GameData().Facts());
    m_infoWindow->Show();
    m_infoWindow->Raise();
}

void GameDataViews::OpenGameDataLog()
{
    if (!m_logWindow) m_logWindow = new GameDataWindow(&m_game.Frame(), m_game.Game().GameData().Log());
    m_logWindow->SetTitle(Titled(_("GMCP and MSDP")));
    m_logWindow->Show();
    m_logWindow->Raise();
}
