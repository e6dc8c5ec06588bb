#include "ui/GameDataViews.h"

#include "output/colourise.h"
#include "session/GameDataSummary.h"
#include "dialogs/GameInfoWindow.h"
#include "ui/filterwindow.h"
#include "ui/Ombrel.h"
#include "ui/VitalsBar.h"

#include <nlohmann/json.hpp>

#include <wx/statusbr.h>

namespace {

const char* const kChannelsTitle = "Channels";

bool Is(const GameDataMessage& message, const char* package)
{
    return message.protocol == GameDataProtocol::Gmcp && SameGameDataName(message.name, package);
}

} // namespace

GameDataViews::GameDataViews(Ombrel& frame, VitalsBar& vitals) : m_frame(frame), m_vitalsBar(vitals) {}

void GameDataViews::Show(const GameDataMessage& message)
{
    if (message.protocol != GameDataProtocol::Mssp) {
        m_log->Add(message);
        if (m_logWindow) m_logWindow->LogChanged();
    }
    if (m_vitals.Update(message)) ShowVitalsLater();
    if (Is(message, "Room.Info")) {
        const std::string room = RoomSummary(*message.value);
        if (room != m_room) ShowRoom(room);
    } else if (Is(message, "Comm.Channel.Text")) {
        const wxString line = wxString::FromUTF8(ChannelLine(*message.value));
        if (line.empty()) return;
        if (m_channelLines.size() == kMaxChannelLines) m_channelLines.pop_front();
        m_channelLines.push_back(line);
        if (FilterWindow* window = m_frame.FindFilterWindow(kChannelsTitle)) {
            Colourise(line + "\n", window->GetOutputWindow(), m_frame.Palette());
        }
    } else if (message.protocol == GameDataProtocol::Mssp) {
        m_facts = GameFacts(*message.value);
        if (m_infoWindow) m_infoWindow->ShowFacts(m_facts);
    }
}

// Vitals come with every prompt, many in a turn of reading: the gauges show the last of them.
void GameDataViews::ShowVitalsLater()
{
    if (m_vitalsPending) return;
    m_vitalsPending = true;
    m_frame.CallAfter([this] {
        m_vitalsPending = false;
        m_vitalsBar.ShowGauges(m_vitals.Gauges());
    });
}

void GameDataViews::ShowRoom(const std::string& room)
{
    wxStatusBar* bar = m_frame.GetStatusBar();
    if (room.empty() != m_room.empty()) {
        // A room's name and exits need about as much room as the connection's field.
        const int widths[] = {-2, -1, -1, room.empty() ? 0 : -2};
        bar->SetStatusWidths(4, widths);
    }
    m_room = room;
    bar->SetStatusText(wxString::FromUTF8(room), kRoomField);
}

void GameDataViews::Connected()
{
    m_vitals.Reset();
    ShowVitalsLater();
    ShowRoom(std::string());
    m_facts.clear();
    if (m_infoWindow) m_infoWindow->ShowFacts(m_facts);
}

void GameDataViews::OpenChannels()
{
    if (FilterWindow* window = m_frame.FindFilterWindow(kChannelsTitle)) {
        window->Raise();
        return;
    }
    FilterWindow* window = m_frame.OpenFilterWindow(kChannelsTitle);
    for (const wxString& line : m_channelLines) Colourise(line + "\n", window->GetOutputWindow(), m_frame.Palette());
}

void GameDataViews::OpenGameInformation()
{
    if (!m_infoWindow) m_infoWindow = new GameInfoWindow(&m_frame);
    m_infoWindow->ShowFacts(m_facts);
    m_infoWindow->Show();
    m_infoWindow->Raise();
}

void GameDataViews::OpenGameDataLog()
{
    if (!m_logWindow) m_logWindow = new GameDataWindow(&m_frame, m_log);
    m_logWindow->Show();
    m_logWindow->Raise();
}
