#pragma once

#include <wx/event.h>

#include <functional>

class wxDialog;

// A dialog that the game's side opens (a telnet report, a certificate question) can appear while the player
// is typing: the keys that reach it in its first moments were meant for the window below, and an Enter among
// them would press the dialog's button instead of sending the command. Keys pressed before the dialog was
// shown or within guardMs after, it hands to `forward` instead, and keeps them from its own buttons: Enter as
// the key it is, every other key as the character it typed (wxEVT_CHAR). Keys after that are the dialog's own.
// A key is judged by when it was pressed (the display server's time stamp), not by when the program got to
// it: a program busy with a flood reads keys late, and those typed before the dialog opened are still the
// game's. The guard may go before the dialog does: being an event handler, its bindings go with it.
class KeysTypedAhead : public wxEvtHandler
{
public:
    using Forward = std::function<void(const wxKeyEvent& key)>;
    static constexpr int kGuardMs = 500;

    KeysTypedAhead(wxDialog& dialog, Forward forward, int guardMs = kGuardMs);
    KeysTypedAhead(const KeysTypedAhead&) = delete;
    KeysTypedAhead& operator=(const KeysTypedAhead&) = delete;

    // Whether keys pressed from now on go to the dialog itself.
    bool Passed() const;

private:
    // Whether a key belongs to the window below: pressed before the guard's end.
    bool TypedAhead(const wxKeyEvent& key) const;
    void OnShow(wxShowEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnChar(wxKeyEvent& event);
    void WatchCharacters(wxWindow* window);

    wxDialog& m_dialog;
    Forward m_forward;
    int m_guardMs;
    wxLongLong m_shownAt = -1;
    // The display server's time when the dialog was shown, in its keys' time stamps (X11), or -1 where
    // there is none to compare with.
    long long m_shownAtServer = -1;
};
