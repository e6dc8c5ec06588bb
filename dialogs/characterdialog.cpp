/*
 * Edits a copy of one character and stores nothing itself. The constructor keeps the copy and what
 * is known about the keyring, CreateControls fills the fields from them, and GetCharacter and
 * GetPassword read the fields back. The caller saves the result, and must read it before it
 * destroys the dialog.
 */
#include "dialogs/characterdialog.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

wxIMPLEMENT_DYNAMIC_CLASS(CharacterDialog, wxDialog);

wxBEGIN_EVENT_TABLE(CharacterDialog, wxDialog)
    EVT_BUTTON(wxID_OK, CharacterDialog::OnOkClick)
wxEND_EVENT_TABLE()

CharacterDialog::CharacterDialog() = default;

// CreateControls reads these members, so they are set before the window is created.
CharacterDialog::CharacterDialog(wxWindow* parent, const wxString& caption, const Character& character,
                                 wxArrayString takenNames, bool keyring, bool hasPassword)
    : m_character(character), m_takenNames(std::move(takenNames)), m_keyring(keyring), m_hasPassword(hasPassword)
{
    CreateFitted(parent, ID_DIALOG, caption, wxDefaultPosition, wxDefaultSize,
                 wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
}

void CharacterDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    top->Add(grid, 1, wxGROW | wxALL, 5);
    // The grid has two columns filled in the order of adding, so each label must be followed by
    // exactly one item for the right-hand column.
    auto label = [&](const wxString& text) {
        grid->Add(new wxStaticText(this, wxID_STATIC, text), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    };

    label(_("Name:"));
    m_name = new wxTextCtrl(this, ID_NAME, m_character.name, wxDefaultPosition, wxSize(250, -1));
    grid->Add(m_name, 1, wxGROW | wxALL, 5);

    label(_("Password:"));
    m_password = new wxTextCtrl(this, ID_PASSWORD, wxEmptyString, wxDefaultPosition, wxSize(250, -1), wxTE_PASSWORD);
    if (!m_keyring) {
        m_password->SetHint(_("no keyring: asked for when connecting"));
        m_password->Disable();
    } else if (m_hasPassword) {
        m_password->SetHint(_("stored in the keyring; type to change"));
    }
    grid->Add(m_password, 1, wxGROW | wxALL, 5);

    label(_("Login:"));
    m_login = new wxTextCtrl(this, ID_LOGIN, m_character.login, wxDefaultPosition, wxSize(250, 60), wxTE_MULTILINE);
    grid->Add(m_login, 1, wxGROW | wxALL, 5);
    // Takes the label's cell, so that the hint lands in the second column, under the login text.
    grid->AddSpacer(0);
    grid->Add(new wxStaticText(this, wxID_STATIC,
                               _("{name} and {password} stand for the character's own.\n"
                                 "One line is sent on connecting; several lines\n"
                                 "are sent one after each prompt of the game.")),
              0, wxALL, 5);

    top->Add(OkCancelButtons(), 0, wxGROW | wxALL, 5);
    m_name->SetFocus();
}

Character CharacterDialog::GetCharacter() const
{
    // Starts from the character passed in, so that whatever the dialog has no field for is kept.
    Character character = m_character;
    character.name = m_name->GetValue();
    character.login = m_login->GetValue();
    // A login of blanks and line ends alone counts as empty and becomes the default; other text is
    // kept as typed, with its outer blanks.
    if (character.login.Strip(wxString::both).empty()) character.login = Character::DefaultLogin();
    return character;
}

wxString CharacterDialog::GetPassword() const { return m_keyring ? m_password->GetValue() : wxString(); }

// The event is not skipped, so wxDialog's own handling of OK does not close the box; EndModal
// does, once the name passes. Names are compared with case, so "Anna" is accepted beside "anna".
void CharacterDialog::OnOkClick(wxCommandEvent&)
{
    const wxString name = m_name->GetValue();
    wxString problem;
    if (name.empty())
        problem = _("Please enter the character's name.");
    else if (m_takenNames.Index(name, true) != wxNOT_FOUND)
        problem = wxString::Format(_("This game already has a character called \"%s\". Please choose another "
                                     "name."),
                                   name);
    if (!problem.empty()) {
        wxMessageBox(problem, "Message", wxOK | wxCENTRE);
        return;
    }
    EndModal(wxID_OK);
}
