#include "ui/GameDataViews.h"

#include "output/colourise.h"
#include "ui/GamePanel.h"
#include "ui/Ombrel.h"
#include "ui/VitalsBar.h"
#include "ui/filterwindow.h"

namespace {

const char* const kChannelsTitle = "Channels";

void WriteChannelLine(FilterWindow& window, const std::string& line, const AnsiPalette& palette)
{
    Colourise(wxString::FromUTF8(line) + "\n", window.GetOutputWindow(), palette);
}

} // namespace

GameDataViews::~GameDataViews()
{
    if (m_infoWindow) m_infoWindow->Destroy();
    if (m_logWindow) m_logWindow->Destroy();
}

void GameDataViews::Show(unsigned changes)
{
    const GameDataState& data = m_game.Game().GameData();
    if (changes & GameDataState::kVitals) ShowVitalsLater();
    if (changes & GameDataState::kRoom) m_game.ShowRoom(wxString::FromUTF8(data.Room()));
    if ((changes & GameDataState::kChannel) && !data.ChannelLines().empty()) {
        if (FilterWindow* window = m_game.Frame().FindFilterWindow(kChannelsTitle, m_game)) {
            WriteChannelLine(*window, data.ChannelLines().back(), m_game.Palette());
        }
    }
    if ((changes & GameDataState::kFacts) && m_infoWindow) m_infoWindow->ShowFacts(data.Facts());
    if ((changes & GameDataState::kLog) && m_logWindow) m_logWindow->LogChanged();
}

// Vitals come with every prompt, many in a turn of reading: the gauges show the last of them.
void GameDataViews::ShowVitalsLater()
{
    if (m_vitalsPending) return;
    m_vitalsPending = true;
    m_game.CallAfter([this] {
        m_vitalsPending = false;
        m_vitalsBar.ShowGauges(m_game.Game().GameData().Gauges());
    });
}

wxString GameDataViews::Titled(const wxString& title) const
{
    return m_game.Frame().Games().size() > 1 ? title + " - " + m_game.Label() : title;
}

void GameDataViews::OpenChannels()
{
    Ombrel& frame = m_game.Frame();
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
