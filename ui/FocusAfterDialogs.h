#pragma once

#include <wx/modalhook.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>

class wxTopLevelWindow;

// Gives the keyboard back to a window when the last of the dialogs opened over it closes, whoever opened
// them (a menu, the game's side, a script) and whether or not a window manager hands focus back itself.
// A dialog opened while another window held the keyboard (a filter window, say) is left to that window.
class FocusAfterDialogs : public wxModalDialogHook
{
public:
    FocusAfterDialogs(wxTopLevelWindow& window, std::function<void()> takeFocus);
    ~FocusAfterDialogs() override;
    FocusAfterDialogs(const FocusAfterDialogs&) = delete;
    FocusAfterDialogs& operator=(const FocusAfterDialogs&) = delete;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    wxTopLevelWindow& m_window;
    std::function<void()> m_takeFocus;
    int m_open = 0;            // modal dialogs open now (a message box counts twice)
    bool m_ours = false;       // the first of them opened while this window held the keyboard
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
