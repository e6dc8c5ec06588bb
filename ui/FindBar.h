#pragma once

#include "filters/TextSearch.h"

#include <wx/panel.h>
#include <wx/weakref.h>

#include <functional>

class OutputView;
class wxCheckBox;
class wxStaticText;
class wxTextCtrl;

enum FindBarId
{
    ID_FIND_BAR = 10400,
    ID_FIND_FIELD,
    ID_FIND_REGEX,
    ID_FIND_MATCH_CASE,
    ID_FIND_PREVIOUS,
    ID_FIND_NEXT,
    ID_FIND_STATUS,
    ID_FIND_CLOSE,
};

// The bar above a pane that finds text in it: a text or a regular expression, with or without case.
// Every match on screen is marked, the current one selected, with "3 of 41" beside. As the player types,
// the newest match at or above the end of what the pane shows becomes the current one; Enter (F3) goes
// to the next, Shift+Enter (Shift+F3) to the one before, round at either end, and the screen reader is
// told the line each one is on. A long scroll-back is searched in slices between events, so that the
// window never freezes; lines that come meanwhile are searched too. Escape closes the bar.
class FindBar : public wxPanel
{
public:
    // announce speaks a line to a screen reader; closed is called once Escape has closed the bar, to give
    // the keyboard back where the player types.
    FindBar(wxWindow* parent, OutputView& pane, std::function<void(const wxString&)> announce,
            std::function<void()> closed);
    ~FindBar() override;

    // Shows the bar (searching again for what its field holds) with the keyboard in its field.
    void Open();
    void Close();
    void Next();
    void Previous();
    // F3 and Shift+F3 pressed elsewhere in the window, while the bar is open; false for other keys.
    bool TakeKey(const wxKeyEvent& event);
    // What the bar says: "3 of 41", "No matches", why an expression is not valid...
    wxString Status() const;

private:
    void Restart();
    // Searches for a while; once all is searched after the query changed, the current match is chosen.
    void SearchSome();
    void GoToCurrent(bool announce);
    void ShowStatus();
    void OnCharHook(wxKeyEvent& event);
    void OnIdle(wxIdleEvent& event);

    OutputView& m_pane;
    // The pane and the bar go with their window, in either order: the pane forgets the search only
    // while it is still there.
    wxWeakRef<OutputView> m_paneAlive;
    TextSearch m_search;
    std::function<void(const wxString&)> m_announce;
    std::function<void()> m_closed;
    wxTextCtrl* m_field;
    wxCheckBox* m_regex;
    wxCheckBox* m_matchCase;
    wxStaticText* m_status;
    bool m_chooseWhenDone = false;   // the query changed: a current match is still to be chosen
};
