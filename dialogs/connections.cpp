/*
 * Shows the games and the selected game's characters, and saves each edit as it is made.
 * CreateControls reads m_list from the parent's store; the editing methods change m_list, call
 * Save and fill the list boxes again from it. A row of the games' list is an index into
 * m_list.worlds, while a character is found by its name. Showing the games refreshes the
 * characters, which in turn refreshes the buttons. Passwords go through PasswordKeyring under the
 * names of game and character, so a rename or deletion must be carried out there too.
 */
#include "dialogs/connections.h"

#include "dialogs/AccessibleNames.h"
#include "dialogs/SettingsOwner.h"
#include "dialogs/characterdialog.h"
#include "dialogs/worlddialog.h"
#include "session/PasswordKeyring.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(Connections, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(Connections, wxDialog)
    EVT_LISTBOX(Connections::ID_WORLDS, Connections::OnWorldSelected)
    EVT_LISTBOX_DCLICK(Connections::ID_WORLDS, Connections::OnWorldConnect)
    EVT_BUTTON(Connections::ID_WORLD_NEW, Connections::OnWorldNew)
    EVT_BUTTON(Connections::ID_WORLD_MODIFY, Connections::OnWorldModify)
    EVT_BUTTON(Connections::ID_WORLD_CONNECT, Connections::OnWorldConnect)
    EVT_BUTTON(Connections::ID_WORLD_DELETE, Connections::OnWorldDelete)
    EVT_LISTBOX(Connections::ID_CHARACTERS, Connections::OnCharacterSelected)
    EVT_LISTBOX_DCLICK(Connections::ID_CHARACTERS, Connections::OnCharacterConnect)
    EVT_BUTTON(Connections::ID_CHARACTER_NEW, Connections::OnCharacterNew)
    EVT_BUTTON(Connections::ID_CHARACTER_MODIFY, Connections::OnCharacterModify)
    EVT_BUTTON(Connections::ID_CHARACTER_CONNECT, Connections::OnCharacterConnect)
    EVT_BUTTON(Connections::ID_CHARACTER_DELETE, Connections::OnCharacterDelete)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

// One titled list with its New, Modify, Connect and Delete buttons; firstId is the list's, the buttons
// follow it.
wxSizer* ListWithButtons(wxWindow* parent, const wxString& title, wxWindowID firstId)
{
    auto* box = new wxStaticBoxSizer(new wxStaticBox(parent, wxID_ANY, title), wxHORIZONTAL);
    // The list and buttons are children of the static box, not of the dialog, as wxWidgets advises
    // for controls inside a wxStaticBoxSizer.
    wxWindow* inside = box->GetStaticBox();
    auto* list = new wxListBox(inside, firstId, wxDefaultPosition, wxSize(320, 130), 0, nullptr, wxLB_SINGLE);
    SetAccessibleName(list, title);
    box->Add(list, 0, wxALL, 5);
    auto* buttons = new wxGridSizer(4, 1, 0, 0);
    box->Add(buttons, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    const wxString labels[] = {_("New"), _("Modify"), _("Connect"), _("Delete")};
    // The ids follow the order of the labels: for ID_WORLDS (10020), i = 2 gives 10023, which is
    // ID_WORLD_CONNECT. The labels and the enum in the header must change together.
    for (int i = 0; i < 4; ++i) {
        buttons->Add(new wxButton(inside, firstId + 1 + i, labels[i], wxDefaultPosition, wxDefaultSize, 0), 0,
                     wxALIGN_CENTER | wxALL, 5);
    }
    return box;
}

// Any answer but Yes counts as no.
bool Ask(const wxString& question)
{
    return wxMessageBox(question, "Message", wxYES_NO | wxCENTRE) == wxYES;
}

void Tell(const wxString& message) { wxMessageBox(message, "Message", wxOK | wxCENTRE); }

// A name too long for the list is cut short in the label, so that the address after it always shows (the
// selected game's whole name shows above the list).
wxString ListLabel(const World& world, const wxWindow& list)
{
    const wxString address = wxString::Format(" (%s:%s)", world.host, world.port);
    const int room = list.GetClientSize().x - list.FromDIP(12);   // less the frame and the cell's padding
    wxString name = world.name;
    if (list.GetTextExtent(name + address).x <= room) return name + address;
    // The name loses one letter at a time until it fits with the ellipsis and the address, but
    // keeps at least one. If all characters were equally wide and there were room for 20, a name
    // of 15 letters with an address of 10 would be cut to 9 letters.
    const wxString more(wxUniChar(0x2026));
    while (name.length() > 1 && list.GetTextExtent(name + more + address).x > room) name.RemoveLast();
    return name + more + address;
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

// Runs before Create, because CreateControls sets the store and control pointers and a later Init
// would wipe them. GetChosen relies on m_chosen being false until a Connect.
void Connections::Init()
{
    m_store = nullptr;
    m_serverName = nullptr;
    m_worlds = nullptr;
    m_characters = nullptr;
    m_chosen = false;
}

void Connections::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* column = new wxBoxSizer(wxVERTICAL);
    top->Add(column, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* rows = new wxFlexGridSizer(5, 1, 0, 0);
    column->Add(rows, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    // It names the selected game; Modify renames it.
    auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
    rows->Add(nameRow, 0, wxGROW | wxALL, 5);
    nameRow->Add(new wxStaticText(this, wxID_STATIC, _("Server Name:")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    m_serverName = new wxStaticText(this, ID_SERVER_NAME, wxEmptyString, wxDefaultPosition, wxSize(300, -1),
                                    wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    nameRow->Add(m_serverName, 1, wxALIGN_CENTER_VERTICAL, 0);
    rows->Add(ListWithButtons(this, _("MUDs"), ID_WORLDS), 0, wxALIGN_CENTER | wxALL, 5);
    rows->Add(ListWithButtons(this, _("Characters"), ID_CHARACTERS), 0, wxALIGN_CENTER | wxALL, 5);

    rows->Add(OkCancelButtons(), 0, wxGROW | wxALIGN_CENTER_VERTICAL | wxALL, 5);

    // ListWithButtons returns only the sizer, so the lists are looked up by id; FindWindow also
    // searches inside the static boxes.
    m_worlds = static_cast<wxListBox*>(FindWindow(ID_WORLDS));
    m_characters = static_cast<wxListBox*>(FindWindow(ID_CHARACTERS));
    // Without a store up the parent chain m_list stays empty, and Save does nothing.
    m_store = FindSettingsStore(GetParent());
    if (m_store) m_list = WorldList::Read(m_store->Config());
    // The first entry of recent picks the game to select; if there is none, or no game has that
    // name, the first row is selected.
    ShowWorlds(m_list.recent.empty() ? wxString() : m_list.recent.front().world);
}

bool Connections::GetChosen(RecentGame* chosen) const
{
    // The caller's variable is left as it was unless Connect was chosen.
    if (m_chosen) *chosen = m_choice;
    return m_chosen;
}

// Works because ShowWorlds adds the rows in the order of m_list.worlds and the list box does not
// sort. The pointer goes into that vector, so adding or erasing a game makes it invalid.
World* Connections::SelectedWorld()
{
    const int selection = m_worlds->GetSelection();
    if (selection == wxNOT_FOUND || static_cast<size_t>(selection) >= m_list.worlds.size()) return nullptr;
    return &m_list.worlds[static_cast<size_t>(selection)];
}

Character* Connections::SelectedCharacter()
{
    World* world = SelectedWorld();
    const int selection = m_characters->GetSelection();
    if (!world || selection == wxNOT_FOUND) return nullptr;
    // The rows hold the bare names, which CharacterDialog keeps unique within a game. The cast
    // only takes off the const that FindCharacter adds: the character lies in m_list, which is not
    // const.
    return const_cast<Character*>(world->FindCharacter(m_characters->GetString(selection)));
}

// Shows the games, selecting the one named (or the first).
void Connections::ShowWorlds(const wxString& select)
{
    m_worlds->Clear();
    int selection = 0;
    for (const World& world : m_list.worlds) {
        // The count before Append is the row this game is about to get: 2 for the third game.
        if (world.name == select) selection = static_cast<int>(m_worlds->GetCount());
        m_worlds->Append(ListLabel(world, *m_worlds));
    }
    // SetSelection sends no event, so OnWorldSelected does not run and the name and the characters
    // are refreshed below. The recent character is passed on only when the selected game is the
    // one it belongs to.
    if (!m_list.worlds.empty()) m_worlds->SetSelection(selection);
    World* world = SelectedWorld();
    m_serverName->SetLabelText(world ? world->name : wxString());
    ShowCharacters(m_list.recent.empty() || !world || m_list.recent.front().world != world->name
                       ? wxString()
                       : m_list.recent.front().character);
}

void Connections::ShowCharacters(const wxString& select)
{
    m_characters->Clear();
    if (World* world = SelectedWorld()) {
        for (const Character& character : world->characters) m_characters->Append(character.name);
        if (!world->characters.empty()) {
            // An empty or unknown name selects the first character.
            const int found = m_characters->FindString(select, true);
            m_characters->SetSelection(found == wxNOT_FOUND ? 0 : found);
        }
    }
    // Needed even when there is no game or character, as this is what turns the buttons off.
    UpdateButtons();
}

void Connections::UpdateButtons()
{
    // A new character needs only a game, so its button goes with the game's buttons. The button
    // for a new game is not listed, since it needs no selection.
    const bool world = SelectedWorld() != nullptr, character = SelectedCharacter() != nullptr;
    for (wxWindowID id : {ID_WORLD_MODIFY, ID_WORLD_CONNECT, ID_WORLD_DELETE, ID_CHARACTER_NEW})
        FindWindow(id)->Enable(world);
    for (wxWindowID id : {ID_CHARACTER_MODIFY, ID_CHARACTER_CONNECT, ID_CHARACTER_DELETE})
        FindWindow(id)->Enable(character);
}

void Connections::Save()
{
    if (!m_store) return;
    m_list.Write(m_store->Config());
    // The result can be ignored: the player has been told of a failure, and the change stays in
    // m_list, so the next Save tries to write it again.
    SaveSettingsOrReport(*m_store);
}

void Connections::OnWorldSelected(wxCommandEvent&)
{
    World* world = SelectedWorld();
    // SetLabelText shows an "&" in a game's name as it is, where SetLabel would take it for a
    // mnemonic.
    m_serverName->SetLabelText(world ? world->name : wxString());
    ShowCharacters(wxString());
}

void Connections::OnCharacterSelected(wxCommandEvent&) { UpdateButtons(); }

void Connections::OnWorldNew(wxCommandEvent&) { EditWorld(nullptr); }

void Connections::OnWorldModify(wxCommandEvent&)
{
    if (World* world = SelectedWorld()) EditWorld(world);
}

void Connections::EditWorld(World* world)
{
    // The names the dialog must refuse; the game's own is left out, so that it can be edited
    // without a rename.
    wxArrayString taken;
    for (const World& other : m_list.worlds) {
        if (!world || other.name != world->name) taken.Add(other.name);
    }
    // The dialog gets a copy, so Cancel leaves m_list untouched.
    auto* dialog = new WorldDialog(this, world ? _("Modify Game") : _("New Game"), world ? *world : World(), taken);
    const bool accepted = dialog->ShowModal() == wxID_OK;
    // Read before Destroy, after which the dialog must not be used.
    const World changed = dialog->GetWorld();
    dialog->Destroy();
    if (!accepted) return;
    // The rename is carried through while *world still holds the old name and characters; the
    // assignment below overwrites them. Renaming a game with two characters makes two keyring
    // moves.
    if (world && changed.name != world->name) {
        // Passwords are kept by the game's name: they follow the rename.
        for (const Character& character : world->characters)
            PasswordKeyring::Move(world->name, character.name, changed.name, character.name);
        m_list.RenameWorldInRecent(world->name, changed.name);
    }
    if (world)
        *world = changed;
    else
        m_list.worlds.push_back(changed);
    Save();
    ShowWorlds(changed.name);
}

void Connections::OnWorldDelete(wxCommandEvent&)
{
    World* world = SelectedWorld();
    if (!world) return;
    if (!Ask(wxString::Format(_("Delete the game \"%s\" and its characters?"), world->name))) return;
    // The passwords and the recent entries are dealt with before the erase, since both need names
    // that go with the game.
    for (const Character& character : world->characters) PasswordKeyring::Remove(world->name, character.name);
    m_list.RenameWorldInRecent(world->name, wxString());
    // The pointer less the start of the vector is the index, 2 for the third game. After the erase
    // world must not be used.
    m_list.worlds.erase(m_list.worlds.begin() + (world - m_list.worlds.data()));
    Save();
    ShowWorlds(wxString());
}

void Connections::OnWorldConnect(wxCommandEvent&)
{
    World* world = SelectedWorld();
    if (!world) return;
    // Only records the names and closes; the caller makes the connection from GetChosen. The empty
    // character means the game alone.
    m_choice = RecentGame{world->name, wxString()};
    m_chosen = true;
    EndModal(wxID_OK);
}

void Connections::OnCharacterNew(wxCommandEvent&) { EditCharacter(nullptr); }

void Connections::OnCharacterModify(wxCommandEvent&)
{
    if (Character* character = SelectedCharacter()) EditCharacter(character);
}

void Connections::EditCharacter(Character* character)
{
    World* world = SelectedWorld();
    if (!world) return;
    Character edited{wxString(), Character::DefaultLogin()};
    if (character) edited = *character;
    wxArrayString taken;
    for (const Character& other : world->characters) {
        if (!character || other.name != character->name) taken.Add(other.name);
    }
    const bool keyring = PasswordKeyring::Available();
    wxString stored;
    // Only whether a password exists matters here: the dialog gets this flag, not the text. For a
    // new character the lookup is skipped.
    const bool hasPassword = character && PasswordKeyring::Lookup(world->name, character->name, &stored);
    stored.clear();
    auto* dialog = new CharacterDialog(this, character ? _("Modify Character") : _("New Character"), edited, taken,
                                       keyring, hasPassword);
    const bool accepted = dialog->ShowModal() == wxID_OK;
    Character changed = dialog->GetCharacter();
    wxString password = dialog->GetPassword();
    dialog->Destroy();
    if (!accepted) return;

    // Done before the assignment below, while *character still has the name the password is kept
    // under.
    if (character && changed.name != character->name) {
        PasswordKeyring::Move(world->name, character->name, world->name, changed.name);
        m_list.RenameCharacterInRecent(world->name, character->name, changed.name);
    }
    if (character)
        *character = changed;
    else
        world->characters.push_back(changed);
    Save();
    ShowCharacters(changed.name);

    wxString problem;
    // Comes after the move, so that a newly typed password replaces the one moved to the new name.
    // An empty field leaves the stored password alone; when storing fails, the character itself is
    // already saved.
    if (!password.empty() && !PasswordKeyring::Store(world->name, changed.name, password, &problem)) Tell(problem);
    password.clear();
}

void Connections::OnCharacterDelete(wxCommandEvent&)
{
    World* world = SelectedWorld();
    Character* character = SelectedCharacter();
    if (!world || !character) return;
    if (!Ask(wxString::Format(_("Delete the character \"%s\" of \"%s\"?"), character->name, world->name))) return;
    PasswordKeyring::Remove(world->name, character->name);
    m_list.RenameCharacterInRecent(world->name, character->name, wxString());
    // The difference is the character's index within its game. The keyring and the recent entries
    // come first, because they need the name that is erased here.
    world->characters.erase(world->characters.begin() + (character - world->characters.data()));
    Save();
    // Selects the first character left; with none left, the buttons that need one are turned off.
    ShowCharacters(wxString());
}

void Connections::OnCharacterConnect(wxCommandEvent&)
{
    World* world = SelectedWorld();
    Character* character = SelectedCharacter();
    // A double-click can reach this without the Connect button, so the selection is checked here
    // too.
    if (!world || !character) return;
    m_choice = RecentGame{world->name, character->name};
    m_chosen = true;
    EndModal(wxID_OK);
}
