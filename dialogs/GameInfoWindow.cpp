/*
 * Fills a two-column list with name and value pairs, replacing the earlier ones at each call, and
 * swaps it for a line of text when there are none.
 */
#include "dialogs/GameInfoWindow.h"

#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

GameInfoWindow::GameInfoWindow(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, _("Game information"), wxDefaultPosition, wxSize(500, 400))
{
    auto* panel = new wxPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_none = new wxStaticText(panel, wxID_ANY, _("The game has not told anything about itself (through MSSP)."));
    sizer->Add(m_none, 0, wxALL, 8);
    m_list = new wxListView(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
    m_list->AppendColumn(_("Fact"), wxLIST_FORMAT_LEFT, 140);
    m_list->AppendColumn(_("Value"), wxLIST_FORMAT_LEFT, 320);
    sizer->Add(m_list, 1, wxEXPAND);
    panel->SetSizer(sizer);
}

void GameInfoWindow::ShowFacts(const Facts& facts)
{
    m_list->DeleteAllItems();
    for (const auto& [name, value] : facts) {
        // Each fact goes in at the end, which keeps the order given; the returned row is where its
        // value belongs.
        const long row = m_list->InsertItem(m_list->GetItemCount(), wxString::FromUTF8(name));
        m_list->SetItem(row, 1, wxString::FromUTF8(value));
    }
    m_none->Show(facts.empty());
    m_list->Show(!facts.empty());
    // Showing or hiding does not move the other controls, so the sizer must share out the space
    // again.
    m_list->GetParent()->Layout();
}
