#pragma once

#include "dialogs/dialogbase.h"
#include "session/WorldList.h"

class wxTextCtrl;

// Asks for a character's name, password and login text. The password field is masked and starts empty:
// a stored password is never shown, and leaving the field empty keeps it. Without a keyring the field is
// disabled and says that the password will be asked for when connecting. OK keeps the dialog open, after
// telling the player, while the name is empty or taken by another character of the game.
class CharacterDialog : public OmbrelDialog
{
    wxDECLARE_DYNAMIC_CLASS(CharacterDialog);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 10153,
        ID_NAME = 10154,
        ID_PASSWORD = 10155,
        ID_LOGIN = 10156,
    };

    CharacterDialog();
    // keyring: whether a password typed here can be stored; hasPassword: whether one is stored already.
    CharacterDialog(wxWindow* parent, const wxString& caption, const Character& character, wxArrayString takenNames,
                    bool keyring, bool hasPassword);

    Character GetCharacter() const;
    // What was typed into the password field (empty: keep what is stored).
    wxString GetPassword() const;

    void CreateControls() override;
    void OnOkClick(wxCommandEvent& event);

private:
    Character m_character;
    wxArrayString m_takenNames;
    bool m_keyring = false;
    bool m_hasPassword = false;
    wxTextCtrl* m_name = nullptr;
    wxTextCtrl* m_password = nullptr;
    wxTextCtrl* m_login = nullptr;
};
