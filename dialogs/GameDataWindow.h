#pragma once

#include "session/GameDataLog.h"

#include <wx/frame.h>
#include <wx/string.h>

#include <memory>
#include <vector>

class wxListView;
class wxTextCtrl;
class GameDataList;

// The "GMCP and MSDP" window: the messages of the log as they arrive, through a filter on their name
// and value. It follows the newest unless the player scrolled up.
class GameDataWindow : public wxFrame
{
public:
    GameDataWindow(wxWindow* parent, std::shared_ptr<const GameDataLog> log);

    // The log has grown: shown at the next turn of the event loop, once however often this is called.
    void LogChanged();
    // The entries shown now, in order, by their place in the log.
    const std::vector<size_t>& Shown() const { return m_shown; }
    wxTextCtrl* FilterField() const { return m_filter; }

private:
    friend class GameDataList;
    void Refill();

    std::shared_ptr<const GameDataLog> m_log;
    wxTextCtrl* m_filter;
    GameDataList* m_list;
    std::vector<size_t> m_shown;
    bool m_refillPending = false;
};
