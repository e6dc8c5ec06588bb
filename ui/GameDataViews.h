#pragma once

#include "dialogs/GameDataWindow.h"
#include "dialogs/GameInfoWindow.h"

#include <wx/timer.h>
#include <wx/weakref.h>

class GamePanel;
class VitalsBar;

// What the player sees of a game's data without writing a script, for one tab: the vitals gauges
// below its output pane, the room's name and exits in the status bar while the tab is in front, its
// channel lines in its "Channels" window, its MSSP facts in "Game information", and its messages in
// "GMCP and MSDP". What they show is the game session's (GameDataState).
class GameDataViews
{
public:
    // The status bar field that shows the room.
    static constexpr int kRoomField = 3;

    GameDataViews(GamePanel& game, VitalsBar& vitals);
    // The game's windows close with its tab.
    ~GameDataViews();

    // The game's data changed (GameDataState::Change flags).
    void Show(unsigned changes);

    // The windows, opened (or raised) from the menus.
    void OpenChannels();
    void OpenGameInformation();
    void OpenGameDataLog();

private:
    // Shows the gauges and the room (those of changes) soon, with whatever else changes meanwhile.
    void ShowLater(unsigned changes);
    void ShowNow();
    // A window's title: with the game's name while there are several.
    wxString Titled(const wxString& title) const;

    GamePanel& m_game;
    VitalsBar& m_vitalsBar;
    wxTimer m_showTimer;     // runs while a change of the gauges or the room waits to be shown
    unsigned m_waiting = 0;  // those changes
    wxWeakRef<GameInfoWindow> m_infoWindow;
    wxWeakRef<GameDataWindow> m_logWindow;
};
