#include "dialogs/editfilterdlg.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

wxIMPLEMENT_DYNAMIC_CLASS(editFilterDlg, wxDialog);

editFilterDlg::editFilterDlg()
{
    Init();
}

editFilterDlg::editFilterDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                             const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, size, style);
}

bool editFilterDlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                           const wxSize& size, long style)
{
    return CreateFitted(parent, id, caption, pos, size, style);
}

void editFilterDlg::Init() {}

void editFilterDlg::CreateControls()
{
    auto* top = new wxFlexGridSizer(1, 2, 0, 0);
    top->AddGrowableCol(1);
    SetSizer(top);

    auto* tree = new wxTreeCtrl(this, 10044, wxDefaultPosition, wxSize(100, 100), wxTR_EDIT_LABELS | wxTR_HIDE_ROOT,
                                wxDefaultValidator, "treeCtrl");
    top->Add(tree, 0, wxEXPAND | wxALL, 5);

    auto* side = new wxBoxSizer(wxVERTICAL);
    top->Add(side, 0, wxFIXED_MINSIZE, 0);
    side->Add(new wxStaticText(this, wxID_STATIC, _("Filter Name"), wxDefaultPosition, wxDefaultSize, 0,
                               "staticText"),
              0, wxALIGN_LEFT | wxALL, 5);
    side->Add(new wxTextCtrl(this, 10038, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                             "text"),
              0, wxEXPAND | wxALL, 5);
    side->Add(new wxStaticText(this, wxID_STATIC, _("Filter Script"), wxDefaultPosition, wxDefaultSize, 0,
                               "staticText"),
              0, wxALIGN_LEFT | wxALL, 5);
    side->Add(new wxTextCtrl(this, 10039, wxEmptyString, wxDefaultPosition, wxSize(500, 400), wxTE_MULTILINE,
                             wxDefaultValidator, "text"),
              0, wxEXPAND | wxALL, 5);

    auto* outer = new wxGridSizer(2, 1, 0, 0);
    side->Add(outer, 0, wxEXPAND | wxALL, 5);
    auto* inner = new wxGridSizer(2, 2, 0, 0);
    outer->Add(inner, 0, wxEXPAND | wxALL, 5);
    inner->Add(new wxStaticText(this, wxID_STATIC, _("Select a script group or name a new one"), wxDefaultPosition,
                                wxDefaultSize, 0, "staticText"),
               0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    inner->Add(5, 5, 0, wxALIGN_CENTER | wxALL, 5);
    inner->Add(new wxComboBox(this, 10040, wxEmptyString, wxDefaultPosition, wxSize(200, -1), 0, nullptr,
                              wxCB_DROPDOWN, wxDefaultValidator, "comboBox"),
               0, wxEXPAND | wxALL, 5);
    auto* buttons = new wxStdDialogButtonSizer;
    inner->Add(buttons, 0, wxEXPAND | wxALL, 5);
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "button"));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "button"));
    buttons->Realize();

    wxTreeItemId root = tree->AddRoot("Test Name");
    tree->AppendItem(root, "Test node");
}
