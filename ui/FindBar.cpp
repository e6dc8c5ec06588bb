/*
 * Finds text in an output pane and moves the pane's selection from match to match. Opening the bar
 * or changing its field or boxes restarts a TextSearch over the pane's buffer; the first slice
 * runs at once and idle events carry on the rest. Next and Previous finish the search themselves
 * before they step. The pane holds a pointer to the search while there is a query, so it must be
 * told to let go before the search is destroyed. The status text is worked out afresh from the
 * search and compared with the label, which is how the bar notices that the count changed.
 */
#include "ui/FindBar.h"

#include "output/OutputView.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>

namespace {

// A slice of searching holds the window this long at most, and looks at lines this many at a time
// between looks at the clock.
constexpr long kSliceMs = 20;
constexpr size_t kLinesBetweenLooks = 4000;

} // namespace

// The bar starts hidden, and Restart does nothing while it is, so the handlers bound here start no
// search before Open.
FindBar::FindBar(wxWindow* parent, OutputView& pane, std::function<void(const wxString&)> announce,
                 std::function<void()> closed)
    : wxPanel(parent, ID_FIND_BAR), m_pane(pane), m_paneAlive(&pane), m_search(pane.Buffer()), m_announce(std::move(announce)),
      m_closed(std::move(closed))
{
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    SetSizer(sizer);
    auto* label = new wxStaticText(this, wxID_ANY, _("&Find:"));
    m_field = new wxTextCtrl(this, ID_FIND_FIELD, wxEmptyString, wxDefaultPosition, wxSize(240, -1));
    m_field->SetHint(_("Text to find"));
    m_regex = new wxCheckBox(this, ID_FIND_REGEX, _("Regular e&xpression"));
    m_matchCase = new wxCheckBox(this, ID_FIND_MATCH_CASE, _("Match &case"));
    auto* previous = new wxButton(this, ID_FIND_PREVIOUS, _("&Previous"), wxDefaultPosition, wxDefaultSize,
                                  wxBU_EXACTFIT);
    auto* next = new wxButton(this, ID_FIND_NEXT, _("&Next"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    // A long reason (an expression's mistake) is cut short here and shown whole in the tool tip.
    m_status = new wxStaticText(this, ID_FIND_STATUS, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxST_ELLIPSIZE_END);
    auto* close = new wxButton(this, ID_FIND_CLOSE, _("Close"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    previous->SetToolTip(_("The match before (Shift+Enter, Shift+F3)"));
    next->SetToolTip(_("The next match (Enter, F3)"));
    close->SetToolTip(_("Closes the find bar (Escape)"));

    const int gap = FromDIP(4);
    sizer->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, gap);
    sizer->Add(m_field, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    sizer->Add(previous, 0, wxALIGN_CENTER_VERTICAL);
    sizer->Add(next, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    sizer->Add(m_regex, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    sizer->Add(m_matchCase, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    sizer->Add(m_status, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    sizer->Add(close, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);

    m_field->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Restart(); });
    m_regex->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { Restart(); });
    m_matchCase->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { Restart(); });
    previous->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Previous(); });
    next->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Next(); });
    close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });
    Bind(wxEVT_CHAR_HOOK, &FindBar::OnCharHook, this);
    Bind(wxEVT_IDLE, &FindBar::OnIdle, this);
    Hide();
}

FindBar::~FindBar()
{
    // The pane may still point at m_search, which is destroyed right after this body. The weak
    // reference is null if the pane went first; m_pane would dangle then.
    if (m_paneAlive) m_paneAlive->ShowMatches(nullptr);
}

void FindBar::Open()
{
    // Show comes before Restart, which returns at once for a hidden bar. A bar already open keeps
    // its search and its current match, and only gets the keyboard back with its text selected.
    if (!IsShown()) {
        Show();
        GetParent()->Layout();
        Restart();
    }
    m_field->SetFocus();
    m_field->SelectAll();
}

void FindBar::Close()
{
    // Without this check a second Close would call m_closed again and move the keyboard though no
    // bar was open.
    if (!IsShown()) return;
    Hide();
    GetParent()->Layout();
    m_search.ClearQuery();
    m_chooseWhenDone = false;
    m_pane.ShowMatches(nullptr);
    if (m_closed) m_closed();
}

// Runs on each change of the text or a box. The pane is given the search only while there is a
// query, and the first slice follows at once, so a short scroll-back is done within the keystroke.
void FindBar::Restart()
{
    if (!IsShown()) return;
    const bool valid = m_search.SetQuery(m_field->GetValue(), m_regex->GetValue(), m_matchCase->GetValue());
    // An expression that is not valid leaves no choice pending; Status then gives its error.
    m_chooseWhenDone = valid && m_search.HasQuery();
    m_pane.ShowMatches(m_search.HasQuery() ? &m_search : nullptr);
    SearchSome();
}

void FindBar::SearchSome()
{
    if (!m_search.HasQuery()) {
        ShowStatus();
        return;
    }
    wxStopWatch clock;
    bool done = false;
    // Continue runs before the clock is read, so each slice gets through at least one batch,
    // however slow, and overruns its 20 ms by no more than the batch under way.
    while (!(done = m_search.Continue(kLinesBetweenLooks)) && clock.Time() < kSliceMs) {
    }
    // The flag is cleared first, so the choice is made once for each query: lines that arrive
    // later are searched but do not move the player's selection.
    if (done && m_chooseWhenDone) {
        m_chooseWhenDone = false;
        // The newest match the player can see, or the newest above what they see.
        long bottom = 0;
        // Asks for the text position at the pane's bottom left pixel: a client height of 300 looks
        // at y = 299. Both clamps keep a pane without height, or a negative position, at 0. The
        // choice is not announced, as the player is likely still typing.
        m_pane.HitTest(wxPoint(0, std::max(m_pane.GetClientSize().y - 1, 0)), &bottom);
        const OutputBuffer& buffer = m_pane.Buffer();
        if (m_search.SelectNear(buffer.LineOfPosition(static_cast<uint64_t>(std::max(bottom, 0L)))))
            GoToCurrent(false);
    }
    ShowStatus();
}

void FindBar::OnIdle(wxIdleEvent& event)
{
    // Idle handling elsewhere in the window still has to run.
    event.Skip();
    if (!IsShown() || !m_search.HasQuery()) return;
    if (!m_search.CaughtUp()) {
        SearchSome();
        // wxWidgets sends no further idle event until something else happens, so without this
        // request a long search would stall after one slice.
        if (!m_search.CaughtUp()) event.RequestMore();
    } else if (m_status->GetLabel() != Status()) {
        ShowStatus();   // lines came or went
    }
}

// Searches all that is left in one go, so that the step is taken among the matches of the whole
// buffer and not just those found so far.
void FindBar::Next()
{
    if (!m_search.HasQuery()) return;
    while (!m_search.Continue(SIZE_MAX)) {
    }
    // The player has picked a match now; a choice still pending would let a later slice jump away
    // from it.
    m_chooseWhenDone = false;
    if (m_search.Next()) GoToCurrent(true);
    ShowStatus();
}

// The same steps as in Next, the other way; a change to one usually belongs in both.
void FindBar::Previous()
{
    if (!m_search.HasQuery()) return;
    while (!m_search.Continue(SIZE_MAX)) {
    }
    m_chooseWhenDone = false;
    if (m_search.Previous()) GoToCurrent(true);
    ShowStatus();
}

// The match is selected with the caret at its start, where a screen reader reads from.
void FindBar::GoToCurrent(bool announce)
{
    uint64_t from = 0, to = 0;
    // Without a current match the selection and the scroll position stay as they are.
    if (!m_search.CurrentSpan(from, to)) return;
    // The caret goes to the second position given, hence the end first.
    m_pane.SetSelection(static_cast<long>(to), static_cast<long>(from));
    m_pane.ShowPosition(static_cast<long>(from));
    if (announce && m_announce)
        m_announce(wxString::Format(_("%s: %s"), Status(), m_pane.GetLineText(static_cast<long>(m_search.CurrentLine()))));
}

// The cases are tried in order: an error hides all else, and no count is given before the search
// has caught up. With 41 matches the text is "3 of 41" once the third is current, and "41 matches"
// while CurrentNumber is 0, when none is.
wxString FindBar::Status() const
{
    if (!m_search.Error().empty()) return m_search.Error();
    if (!m_search.HasQuery()) return wxString();
    if (!m_search.CaughtUp()) return _("Searching...");
    wxString status;
    const uint64_t count = m_search.Count();
    if (count == 0)
        status = _("No matches");
    else if (m_search.CurrentNumber() > 0)
        status = wxString::Format(_("%llu of %llu"), static_cast<unsigned long long>(m_search.CurrentNumber()),
                                  static_cast<unsigned long long>(count));
    else
        status = wxString::Format(wxPLURAL("%llu match", "%llu matches", count), static_cast<unsigned long long>(count));
    // Added to "No matches" too, so that the player knows some lines were not looked at.
    if (m_search.TooComplex()) status += _(" (lines too long for the expression were skipped)");
    return status;
}

void FindBar::ShowStatus()
{
    const wxString status = Status();
    // Called after every slice; an unchanged text must not lay out the bar again.
    if (m_status->GetLabel() == status) return;
    m_status->SetLabel(status);
    m_status->SetToolTip(status);
    Layout();
}

// F3 with Ctrl or Alt is not taken, so it stays free for the window's own shortcuts.
bool FindBar::TakeKey(const wxKeyEvent& event)
{
    if (!IsShown() || event.GetKeyCode() != WXK_F3) return false;
    const int modifiers = event.GetModifiers();
    if (modifiers == wxMOD_NONE)
        Next();
    else if (modifiers == wxMOD_SHIFT)
        Previous();
    else
        return false;
    return true;
}

// Enter, F3 and Escape act in the bar, and what types text types it (the keypad's walking waits until
// the bar is left); shortcuts and function keys go on to the window.
void FindBar::OnCharHook(wxKeyEvent& event)
{
    const int code = event.GetKeyCode();
    const int modifiers = event.GetModifiers();
    if (code == WXK_ESCAPE && modifiers == wxMOD_NONE) {
        Close();
        return;
    }
    // Only Enter in the field searches: on a button it has to press that button, Close for one.
    if ((code == WXK_RETURN || code == WXK_NUMPAD_ENTER) && wxWindow::FindFocus() == m_field &&
        (modifiers == wxMOD_NONE || modifiers == wxMOD_SHIFT)) {
        if (modifiers == wxMOD_SHIFT)
            Previous();
        else
            Next();
        return;
    }
    if (TakeKey(event)) return;
    // A typed key goes to the field as usual, but not on to the window around.
    if (event.GetUnicodeKey() != WXK_NONE && !(modifiers & (wxMOD_CONTROL | wxMOD_ALT))) event.StopPropagation();
    // A char hook that is not skipped swallows its key, and the field would never receive the
    // character.
    event.Skip();
}
