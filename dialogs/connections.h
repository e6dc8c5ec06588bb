#pragma once

#include "dialogs/dialogbase.h"
#include "session/WorldList.h"

class SettingsStore;
class wxListBox;
class wxStaticText;

// The player's games ("MUDs") and each game's characters. New, Modify and Delete change the lists and
// save them to the settings at once (Delete asks first); passwords go to the keyring, never the settings.
// Connect, or a double-click, closes the dialog with wxID_OK and GetChosen() names the game, and the
// character when it was chosen from the characters' list. OK and Cancel just close it. Not resizable, and
// of one size however many games and characters there are. Each game is listed with its host and port.
class Connections : public OmbrelDialog
{
    wxDECLARE_DYNAMIC_CLASS(Connections);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_SERVER_NAME = 10019,
        ID_WORLDS = 10020,
        ID_WORLD_NEW = 10021,
        ID_WORLD_MODIFY = 10022,
        ID_WORLD_CONNECT = 10023,
        ID_WORLD_DELETE = 10024,
        ID_CHARACTERS = 10025,
        ID_CHARACTER_NEW = 10026,
        ID_CHARACTER_MODIFY = 10027,
        ID_CHARACTER_CONNECT = 10028,
        ID_CHARACTER_DELETE = 10029,
    };

    Connections();
    Connections(wxWindow* parent, wxWindowID id = 10018, const wxString& caption = _("Connections"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(500, 300),
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id = 10018, const wxString& caption = _("Connections"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(500, 300),
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    void Init();
    void CreateControls() override;

    // After ShowModal: true when the player chose Connect; chosen then holds the game and the character
    // (empty when connecting to the game alone).
    bool GetChosen(RecentGame* chosen) const;

private:
    void OnWorldSelected(wxCommandEvent& event);
    void OnCharacterSelected(wxCommandEvent& event);
    void OnWorldNew(wxCommandEvent& event);
    void OnWorldModify(wxCommandEvent& event);
    void OnWorldConnect(wxCommandEvent& event);
    void OnWorldDelete(wxCommandEvent& event);
    void OnCharacterNew(wxCommandEvent& event);
    void OnCharacterModify(wxCommandEvent& event);
    void OnCharacterConnect(wxCommandEvent& event);
    void OnCharacterDelete(wxCommandEvent& event);

    World* SelectedWorld();
    Character* SelectedCharacter();
    void ShowWorlds(const wxString& select);
    void ShowCharacters(const wxString& select);
    void UpdateButtons();
    void Save();
    // Edits a game (a new one when world is null).
    void EditWorld(World* world);
    // Edits a character of the selected game (a new one when character is null).
    void EditCharacter(Character* character);

    SettingsStore* m_store;
    WorldList m_list;
    wxStaticText* m_serverName;
    wxListBox* m_worlds;
    wxListBox* m_characters;
    bool m_chosen;
    RecentGame m_choice;
};
