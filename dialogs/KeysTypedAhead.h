#pragma once

#include <wx/event.h>

#include <functional>

class wxDialog;

// A dialog that the game's side opens (a telnet report, a certificate question) can appear while the player
// is typing: the keys that reach it in its first moments were meant for the window below, and an Enter among
// them would press the dialog's button instead of sending the command. For guardMs after the dialog is shown
// it hands such keys to `forward` instead, and keeps them from its own buttons: Enter as the key it is, every
// other key as the character it typed (wxEVT_CHAR). Keys after that are the dialog's own. The guard may go
// before the dialog does: being an event handler, its bindings go with it.
class KeysTypedAhead : public wxEvtHandler
{
public:
    using Forward = std::function<void(const wxKeyEvent& key)>;
    static constexpr int kGuardMs = 500;

    KeysTypedAhead(wxDialog& dialog, Forward forward, int guardMs = kGuardMs);
    KeysTypedAhead(const KeysTypedAhead&) = delete;
    KeysTypedAhead& operator=(const KeysTypedAhead&) = delete;

    // Whether keys now go to the dialog itself.
    bool Passed() const;

private:
    void OnShow(wxShowEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnChar(wxKeyEvent& event);
    void WatchCharacters(wxWindow* window);

    wxDialog& m_dialog;
    Forward m_forward;
    int m_guardMs;
    wxLongLong m_shownAt = -1;
};
