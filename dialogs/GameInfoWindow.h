#pragma once

#include <wx/frame.h>

#include <string>
#include <utility>
#include <vector>

class wxListView;
class wxStaticText;

// The "Game information" window: the facts a game publishes about itself through MSSP (its name,
// players, uptime, codebase...), one a row.
class GameInfoWindow : public wxFrame
{
public:
    using Facts = std::vector<std::pair<std::string, std::string>>;

    explicit GameInfoWindow(wxWindow* parent);

    // Shows these facts; none: a line says that the game told nothing.
    void ShowFacts(const Facts& facts);
    wxListView* List() const { return m_list; }

private:
    wxStaticText* m_none;
    wxListView* m_list;
};
