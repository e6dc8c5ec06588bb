/*
 * Builds the dialog for editing one game's entry and checks it when OK is pressed. The World
 * passed in fills the fields, GetWorld builds a new one from them, and OnOkClick checks that same
 * result, so what was checked is what the caller then reads. The caller's World is never changed;
 * the caller fetches the edited copy after wxID_OK.
 */
#include "dialogs/worlddialog.h"

#include "dialogs/quickconnect.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

wxIMPLEMENT_DYNAMIC_CLASS(WorldDialog, wxDialog);

wxBEGIN_EVENT_TABLE(WorldDialog, wxDialog)
    EVT_BUTTON(wxID_OK, WorldDialog::OnOkClick)
wxEND_EVENT_TABLE()

WorldDialog::WorldDialog() = default;

WorldDialog::WorldDialog(wxWindow* parent, const wxString& caption, const World& world, wxArrayString takenNames)
    : m_world(world), m_takenNames(std::move(takenNames))
{
    CreateFitted(parent, ID_DIALOG, caption, wxDefaultPosition, wxDefaultSize,
                 wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
}

void WorldDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    top->Add(grid, 1, wxGROW | wxALL, 5);
    auto field = [&](const wxString& label, wxWindowID id, const wxString& value) {
        grid->Add(new wxStaticText(this, wxID_STATIC, label), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
        auto* text = new wxTextCtrl(this, id, value, wxDefaultPosition, wxSize(250, -1));
        grid->Add(text, 1, wxGROW | wxALL, 5);
        return text;
    };
    m_name = field(_("Name:"), ID_NAME, m_world.name);
    m_host = field(_("Host:"), ID_HOST, m_world.host);
    m_port = field(_("Port:"), ID_PORT, m_world.port);
    // Fills the label column of this row, so that the check box lands in the second column under
    // the text fields.
    grid->AddSpacer(0);
    m_secure = new wxCheckBox(this, ID_SECURE, _("Secure connection (TLS)"));
    m_secure->SetValue(m_world.secure);
    grid->Add(m_secure, 0, wxALL, 5);

    top->Add(OkCancelButtons(), 0, wxGROW | wxALL, 5);
    m_name->SetFocus();
}

World WorldDialog::GetWorld() const
{
    // Starting from the stored copy carries over whatever World holds besides the four values
    // edited here.
    World world = m_world;
    world.name = m_name->GetValue();
    // Spaces around a pasted host or port are dropped, so " 4000 " is checked and returned as
    // "4000", and a host of spaces alone counts as empty.
    world.host = m_host->GetValue().Strip(wxString::both);
    world.port = m_port->GetValue().Strip(wxString::both);
    world.secure = m_secure->GetValue();
    return world;
}

void WorldDialog::OnOkClick(wxCommandEvent&)
{
    const World world = GetWorld();
    // Needed only for the call to ParsePort; the world keeps the port as text, so a service name
    // is stored as a name.
    unsigned short port = 0;
    wxString problem;
    // The first failing test decides the message, so one problem is told at a time, from the top
    // field down. Names are compared with case, so "Arena" and "arena" can both exist.
    if (world.name.empty())
        problem = _("Please enter a name for the game.");
    else if (m_takenNames.Index(world.name, true) != wxNOT_FOUND)
        problem = wxString::Format(_("There is already a game called \"%s\". Please choose another name."),
                                   world.name);
    else if (world.host.empty())
        problem = _("Please enter a host name.");
    else if (!ParsePort(world.port, &port))
        problem = wxString::Format(_("The port \"%s\" is neither a number from 1 to 65535 nor a known service name."),
                                   world.port);
    if (!problem.empty()) {
        wxMessageBox(problem, "Message", wxOK | wxCENTRE);
        return;
    }
    EndModal(wxID_OK);
}
