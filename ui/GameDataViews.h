#pragma once

#include "telnet/GameDataMessage.h"
#include "session/Vitals.h"
#include "dialogs/GameDataWindow.h"
#include "dialogs/GameInfoWindow.h"

#include <wx/string.h>
#include <wx/weakref.h>

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Ombrel;
class VitalsBar;

// What the player sees of the game's data without writing a script: the vitals gauges below the output
// pane, the room's name and exits in the status bar, channel lines in the "Channels" window, the game's
// MSSP facts in "Game information", and every message in "GMCP and MSDP".
class GameDataViews
{
public:
    // The status bar field that shows the room.
    static constexpr int kRoomField = 3;
    // Channel lines kept for the "Channels" window, opened or not.
    static constexpr size_t kMaxChannelLines = 1000;

    GameDataViews(Ombrel& frame, VitalsBar& vitals);

    void Show(const GameDataMessage& message);
    // A new connection: the last game's vitals, room and facts go.
    void Connected();

    // The windows, opened (or raised) from the menus.
    void OpenChannels();
    void OpenGameInformation();
    void OpenGameDataLog();

private:
    void ShowVitalsLater();
    // The room in the status bar; its field has no width while there is none.
    void ShowRoom(const std::string& room);

    Ombrel& m_frame;
    VitalsBar& m_vitalsBar;
    Vitals m_vitals;
    bool m_vitalsPending = false;
    std::string m_room;
    std::deque<wxString> m_channelLines;
    std::vector<std::pair<std::string, std::string>> m_facts;
    std::shared_ptr<GameDataLog> m_log = std::make_shared<GameDataLog>();
    wxWeakRef<GameInfoWindow> m_infoWindow;
    wxWeakRef<GameDataWindow> m_logWindow;
};
