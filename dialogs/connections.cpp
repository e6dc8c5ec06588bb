#include "dialogs/connections.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

wxIMPLEMENT_DYNAMIC_CLASS(Connections, wxDialog);

namespace {

// One titled list with its New, Modify, Connect and Delete buttons; firstId is the list's, the buttons
// follow it.
wxSizer* ListWithButtons(wxWindow* parent, const wxString& title, wxWindowID firstId)
{
    auto* box = new wxStaticBoxSizer(new wxStaticBox(parent, wxID_ANY, title), wxHORIZONTAL);
    wxWindow* inside = box->GetStaticBox();
    box->Add(new wxListBox(inside, firstId, wxDefaultPosition, wxSize(250, -1), 0, nullptr, wxLB_SINGLE), 0,
             wxGROW | wxALL, 5);
    auto* buttons = new wxGridSizer(4, 1, 0, 0);
    box->Add(buttons, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    const wxString labels[] = {_("New"), _("Modify"), _("Connect"), _("Delete")};
    for (int i = 0; i < 4; ++i) {
        buttons->Add(new wxButton(inside, firstId + 1 + i, labels[i], wxDefaultPosition, wxDefaultSize, 0), 0,
                     wxALIGN_CENTER | wxALL, 5);
    }
    return box;
}

} // namespace

Connections::Connections()
{
    Init();
}

Connections::Connections(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                         const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, size, style);
}

bool Connections::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                         const wxSize& size, long style)
{
    return CreateFitted(parent, id, caption, pos, size, style);
}

void Connections::Init() {}

void Connections::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* column = new wxBoxSizer(wxVERTICAL);
    top->Add(column, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* rows = new wxFlexGridSizer(5, 1, 0, 0);
    column->Add(rows, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    rows->Add(new wxStaticText(this, wxID_STATIC, _("Server Name:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    rows->Add(new wxTextCtrl(this, 10019, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0), 0, wxGROW | wxALL,
              5);
    rows->Add(ListWithButtons(this, _("MUDs"), 10020), 0, wxALIGN_CENTER | wxALL, 5);
    rows->Add(ListWithButtons(this, _("Characters"), 10025), 0, wxALIGN_CENTER | wxALL, 5);

    auto* buttons = new wxStdDialogButtonSizer;
    rows->Add(buttons, 0, wxGROW | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->Realize();
}
