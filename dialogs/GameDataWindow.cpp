/*
 * Shows the messages of a shared log in a virtual list, through a text filter. Refill picks the
 * matching entries and keeps only their positions in the log; the list then looks up each cell
 * through those positions as it draws. Typing in the filter refills at once, while growth of the
 * log is gathered into one refill at the next turn of the event loop.
 */
#include "dialogs/GameDataWindow.h"

#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// The list reads its rows from the window's filtered entries as it draws them.
class GameDataList : public wxListView
{
public:
    GameDataList(wxWindow* parent, GameDataWindow* window)
        : wxListView(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL),
          m_window(window)
    {
        AppendColumn(_("Protocol"), wxLIST_FORMAT_LEFT, 70);
        AppendColumn(_("Name"), wxLIST_FORMAT_LEFT, 180);
        AppendColumn(_("Value"), wxLIST_FORMAT_LEFT, 600);
    }

    wxString OnGetItemText(long item, long column) const override
    {
        const std::vector<size_t>& shown = m_window->m_shown;
        const auto& entries = m_window->m_log->Entries();
        // A row leads to an entry in two steps: with m_shown holding {2, 5}, row 1 shows entry 5.
        // Both steps are checked, and a miss draws an empty cell.
        if (item < 0 || static_cast<size_t>(item) >= shown.size() || shown[item] >= entries.size()) return wxString();
        const GameDataLog::Entry& entry = entries[shown[item]];
        return column == 0 ? entry.Protocol() : column == 1 ? entry.Name() : entry.Value();
    }

private:
    GameDataWindow* m_window;
};

GameDataWindow::GameDataWindow(wxWindow* parent, std::shared_ptr<const GameDataLog> log)
    : wxFrame(parent, wxID_ANY, _("GMCP and MSDP"), wxDefaultPosition, wxSize(800, 400)), m_log(std::move(log))
{
    auto* panel = new wxPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* filterRow = new wxBoxSizer(wxHORIZONTAL);
    filterRow->Add(new wxStaticText(panel, wxID_ANY, _("Filter:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    m_filter = new wxTextCtrl(panel, wxID_ANY);
    m_filter->SetHint(_("Part of a name or value"));
    filterRow->Add(m_filter, 1, wxEXPAND | wxALL, 4);
    sizer->Add(filterRow, 0, wxEXPAND);
    m_list = new GameDataList(panel, this);
    sizer->Add(m_list, 1, wxEXPAND);
    panel->SetSizer(sizer);
    m_filter->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Refill(); });
    // Last, since Refill uses both the filter and the list; it shows what the log already holds.
    Refill();
}

void GameDataWindow::LogChanged()
{
    if (m_refillPending) return;
    m_refillPending = true;
    CallAfter([this] {
        // Cleared before refilling, so that a later change queues a refill of its own. A hundred
        // calls before this runs cost one pass over the log.
        m_refillPending = false;
        Refill();
    });
}

void GameDataWindow::Refill()
{
    // The old row count, read before the list changes. With 100 rows and 20 to a page, a top row
    // of 80 follows the newest and 79 does not.
    const long count = m_list->GetItemCount();
    // Following the newest: the last row was in view.
    const bool following = count == 0 || m_list->GetTopItem() + m_list->GetCountPerPage() >= count;
    const wxString filter = m_filter->GetValue().Lower();
    const auto& entries = m_log->Entries();
    m_shown.clear();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (filter.empty() || entries[i].Name().Lower().Contains(filter) || entries[i].Value().Lower().Contains(filter))
            m_shown.push_back(i);
    }
    m_list->SetItemCount(static_cast<long>(m_shown.size()));
    // The count alone does not tell the list that its rows differ: another filter may match just
    // as many entries.
    m_list->Refresh();
    if (following && !m_shown.empty()) m_list->EnsureVisible(static_cast<long>(m_shown.size()) - 1);
}
