// Games and characters through the Connections dialog as a player uses it. ctest runs this program with
// a private keyring and again with none (OMBREL_TEST_KEYRING).
#include "dialogs/characterdialog.h"
#include "dialogs/connections.h"
#include "dialogs/startlogdialog.h"
#include "dialogs/worlddialog.h"
#include "session/PasswordKeyring.h"
#include "session/WorldList.h"
#include "tests/support/KeyringCase.h"
#include "tests/test_dialog_fixture.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filepicker.h>
#include <wx/listbox.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using testsupport::FindById;
using testsupport::Keyring;
using testsupport::KeyringExpected;
using testsupport::ShowModalForReal;
using testsupport::TempDir;

namespace {

// Fills the game dialog as a player would and presses OK.
class FillWorld : public wxExpectModalBase<WorldDialog, FillWorld>
{
public:
    // Takes the values by field: name, host, port, secure, characters. The characters are not
    // entered in this dialog, so callers leave them empty.
    explicit FillWorld(World world) : m_world(std::move(world)) {}

protected:
    // The returned id becomes the result of ShowModal() without the dialog running its own loop,
    // so its check on OK is not exercised here. Tests of that check use ShowModalForReal() and
    // click the button.
    int OnInvoked(WorldDialog* dialog) const override
    {
        FindById<wxTextCtrl>(dialog, WorldDialog::ID_NAME)->ChangeValue(m_world.name);
        FindById<wxTextCtrl>(dialog, WorldDialog::ID_HOST)->ChangeValue(m_world.host);
        FindById<wxTextCtrl>(dialog, WorldDialog::ID_PORT)->ChangeValue(m_world.port);
        auto* secure = FindById<wxCheckBox>(dialog, WorldDialog::ID_SECURE);
        EXPECT_TRUE(secure->IsShown());
        secure->SetValue(m_world.secure);
        return wxID_OK;
    }

private:
    World m_world;
};

// Fills the character dialog; checks what it showed first.
class FillCharacter : public wxExpectModalBase<CharacterDialog, FillCharacter>
{
public:
    // The two pointers are optional. They carry results out because OnInvoked() is const, and what
    // they point to must outlive the dialog call.
    FillCharacter(wxString name, wxString password, wxString login, wxString* shownName = nullptr,
                  bool* passwordEnabled = nullptr)
        : m_name(std::move(name)), m_password(std::move(password)), m_login(std::move(login)),
          m_shownName(shownName), m_passwordEnabled(passwordEnabled)
    {
    }

protected:
    int OnInvoked(CharacterDialog* dialog) const override
    {
        auto* password = FindById<wxTextCtrl>(dialog, CharacterDialog::ID_PASSWORD);
        EXPECT_TRUE(password->HasFlag(wxTE_PASSWORD));
        EXPECT_TRUE(password->IsEmpty());   // a stored password is never shown
        // Read before the fields are overwritten, so it holds the name the dialog opened with.
        if (m_shownName) *m_shownName = FindById<wxTextCtrl>(dialog, CharacterDialog::ID_NAME)->GetValue();
        if (m_passwordEnabled) *m_passwordEnabled = password->IsEnabled();
        FindById<wxTextCtrl>(dialog, CharacterDialog::ID_NAME)->ChangeValue(m_name);
        // Without a keyring the field is disabled, and a player could not type there, so the
        // password is left out.
        if (password->IsEnabled()) password->ChangeValue(m_password);
        FindById<wxTextCtrl>(dialog, CharacterDialog::ID_LOGIN)->ChangeValue(m_login);
        return wxID_OK;
    }

private:
    wxString m_name, m_password, m_login;
    wxString* m_shownName;
    bool* m_passwordEnabled;
};

// Answers a yes/no message box and records its text.
class AnswerQuestion : public wxExpectModalBase<wxMessageDialog, AnswerQuestion>
{
public:
    // The text pointer is written without a check, so it must not be null.
    AnswerQuestion(int answer, wxString* text) : m_answer(answer), m_text(text) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        *m_text = dialog->GetMessage();
        return m_answer;
    }

private:
    int m_answer;
    wxString* m_text;
};

// Gives each test its own settings file in a temporary directory, with a frame that owns the
// settings as parent of the dialogs. Dialogs are made on the heap and ended with Destroy(), as
// wxWidgets expects of windows.
class ConnectionsTest : public testing::Test
{
protected:
    void SetUp() override { m_frame = new SettingsFrame(m_dir.File("ombrel.cfg")); }
    void TearDown() override { m_frame->Destroy(); }

    // What the next start of the program would read.
    WorldList Saved()
    {
        // A second store on the same file sees what has been written to disk, not what the frame
        // merely holds in memory.
        SettingsStore store(m_dir.File("ombrel.cfg"));
        return WorldList::Read(store.Config());
    }

    // The list's items joined, for readable failures.
    static std::string Items(wxListBox* list) { return std::string(wxJoin(list->GetStrings(), '|').utf8_str()); }

    // As a member it outlives TearDown(), so the directory is still there while the frame is being
    // destroyed.
    TempDir m_dir;
    SettingsFrame* m_frame = nullptr;
};

// The slash separates groups in a wxConfig path and the equals sign separates key from value in
// the file, so a name used as a key without escaping would be split. The guillemets add characters
// outside ASCII.
const wxString kOdd = wxString::FromUTF8("Dark/Realms = «2»");
// Quotes, a slash and an equals sign at the very end put the same strain on the names of
// characters.
const wxString kOddCharacter = "Sir \"Slash\"/Equals=";

// The names in use, passed to the dialogs that must refuse a duplicate.
wxArrayString Taken()
{
    wxArrayString names;
    names.Add("Taken");
    return names;
}

} // namespace

TEST_F(ConnectionsTest, NewModifyAndDeleteGamesAndCharactersAreSavedAtOnce)
{
    // One body serves both runs: where the outcome depends on the keyring, it is compared with
    // this flag.
    const bool keyring = KeyringExpected() == Keyring::Present;
    if (KeyringExpected() == Keyring::Unknown) GTEST_SKIP() << "run through ctest (with and without a keyring)";
    // Checks that the surroundings match what ctest announced; otherwise the comparisons below
    // would test the wrong case.
    EXPECT_EQ(PasswordKeyring::Available(), keyring);

    auto* dialog = new Connections(m_frame);
    auto* worlds = FindById<wxListBox>(dialog, Connections::ID_WORLDS);
    auto* characters = FindById<wxListBox>(dialog, Connections::ID_CHARACTERS);
    auto* serverName = FindById<wxStaticText>(dialog, Connections::ID_SERVER_NAME);
    EXPECT_EQ(worlds->GetCount(), 0u);
    // With no game in the list there is nothing for these buttons to act on, not even a game to
    // add a character to.
    for (wxWindowID id : {Connections::ID_WORLD_MODIFY, Connections::ID_WORLD_CONNECT,
                          Connections::ID_WORLD_DELETE, Connections::ID_CHARACTER_NEW})
        EXPECT_FALSE(dialog->FindWindow(id)->IsEnabled()) << id;

    wxString question, shownName;
    bool passwordEnabled = false;
    // The callback runs while the dialog is modal and must end it itself, here with Cancel at the
    // end. Inside it, wxTEST_DIALOG answers the dialogs that the clicks open, and fails if the
    // expected one does not appear.
    const int result = ShowModalForReal(dialog, [&] {
        wxTEST_DIALOG(Click(dialog, Connections::ID_WORLD_NEW), FillWorld({"Plain", "mud.example", "4000", false, {}}));
        // The port is kept and shown as text, so a service name such as "telnet" appears in the
        // list as it was typed.
        wxTEST_DIALOG(Click(dialog, Connections::ID_WORLD_NEW), FillWorld({kOdd, "127.0.0.1", "telnet", true, {}}));
        EXPECT_EQ(Items(worlds), "Plain (mud.example:4000)|" + std::string(kOdd.utf8_str()) + " (127.0.0.1:telnet)");
        EXPECT_EQ(serverName->GetLabelText(), kOdd);   // the new game is selected

        // This password is the one followed to the end of the test, through a rename of the game
        // and one of the character.
        wxTEST_DIALOG(Click(dialog, Connections::ID_CHARACTER_NEW),
                      FillCharacter(kOddCharacter, "s3cret pass", Character::DefaultLogin(), nullptr,
                                    &passwordEnabled));
        EXPECT_EQ(passwordEnabled, keyring);
        wxTEST_DIALOG(Click(dialog, Connections::ID_CHARACTER_NEW),
                      FillCharacter("Second", "other", "{name}\n{password}"));
        EXPECT_EQ(characters->GetCount(), 2u);
        EXPECT_EQ(characters->GetStringSelection(), "Second");

        // Renaming the game keeps its characters' passwords.
        wxTEST_DIALOG(Click(dialog, Connections::ID_WORLD_MODIFY),
                      FillWorld({kOdd + " renamed", "127.0.0.1", "4201", true, {}}));
        EXPECT_EQ(serverName->GetLabelText(), kOdd + " renamed");
        EXPECT_EQ(characters->GetCount(), 2u);

        // The two characters stand in the order they were added, so row 0 is the odd name and row
        // 1 is "Second".
        characters->SetSelection(0);
        // An empty password means "leave the stored one": the lookup at the end must still find
        // the first password under the new name.
        wxTEST_DIALOG(Click(dialog, Connections::ID_CHARACTER_MODIFY),
                      FillCharacter(kOddCharacter + "2", "", "login {name} {password}", &shownName));
        EXPECT_EQ(shownName, kOddCharacter);

        // Delete asks; "No" keeps the character.
        characters->SetSelection(1);
        wxTEST_DIALOG(Click(dialog, Connections::ID_CHARACTER_DELETE), AnswerQuestion(wxID_NO, &question));
        // The question must name what is about to be deleted, so the player can see which row is
        // meant.
        EXPECT_TRUE(question.Contains("Second")) << question;
        EXPECT_EQ(characters->GetCount(), 2u);
        wxTEST_DIALOG(Click(dialog, Connections::ID_CHARACTER_DELETE), AnswerQuestion(wxID_YES, &question));
        EXPECT_EQ(Items(characters), std::string((kOddCharacter + "2").utf8_str()));

        worlds->SetSelection(0);
        // SetSelection() sends no event. The game's name and its characters are refreshed by the
        // list's event, so one is sent by hand, as a click would do. The rows of the character
        // list above needed none, since its buttons read the selection when clicked.
        wxCommandEvent select(wxEVT_LISTBOX, Connections::ID_WORLDS);
        select.SetEventObject(worlds);
        select.SetInt(0);
        worlds->ProcessWindowEvent(select);
        EXPECT_EQ(serverName->GetLabelText(), "Plain");
        EXPECT_EQ(characters->GetCount(), 0u);
        wxTEST_DIALOG(Click(dialog, Connections::ID_WORLD_DELETE), AnswerQuestion(wxID_YES, &question));
        EXPECT_TRUE(question.Contains("Plain")) << question;
        EXPECT_EQ(Items(worlds), std::string((kOdd + " renamed (127.0.0.1:4201)").utf8_str()));
        Click(dialog, wxID_CANCEL);   // changes are saved already: Cancel does not undo them
    });
    EXPECT_EQ(result, wxID_CANCEL);
    // A cancelled dialog must offer no game to connect to, even though one is selected in it.
    RecentGame chosen;
    EXPECT_FALSE(dialog->GetChosen(&chosen));
    dialog->Destroy();

    // Read from disk after the dialog is gone, so what is compared is what the changes left behind
    // and not the dialog's own list.
    const WorldList saved = Saved();
    ASSERT_EQ(saved.worlds.size(), 1u);
    // What is left of two games and two characters: the renamed game with its new port, and the
    // renamed character with its new login text.
    const World expected{kOdd + " renamed", "127.0.0.1", "4201", true, {{kOddCharacter + "2", "login {name} {password}"}}};
    EXPECT_TRUE(saved.worlds[0] == expected);

    // The password followed both renames and is nowhere in the settings file.
    wxString password;
    // Found with a keyring, and reported as not found without one; the lookup must answer in both
    // runs.
    EXPECT_EQ(PasswordKeyring::Lookup(kOdd + " renamed", kOddCharacter + "2", &password), keyring);
    if (keyring) {
        EXPECT_EQ(password, "s3cret pass");
    }
    // Nothing may stay behind under the old names, or a later game of the same name would pick up
    // this password.
    EXPECT_FALSE(PasswordKeyring::Lookup(kOdd, kOddCharacter, &password));
    EXPECT_FALSE(PasswordKeyring::Lookup(kOdd + " renamed", "Second", &password));   // deleted with it
    const wxString file = ReadFileBytes(m_dir.File("ombrel.cfg"));
    EXPECT_FALSE(file.Contains("s3cret")) << file;
    // This searches the whole file for "other", so no name or login used in this test may contain
    // that word.
    EXPECT_FALSE(file.Contains("other")) << file;
}

TEST_F(ConnectionsTest, ConnectAndDoubleClickChooseTheGameAndCharacter)
{
    // The character played last is the second one, so a dialog that simply selected the first row
    // would not pass.
    WorldList list;
    list.worlds = {{"One", "h", "1", false, {{"Hero", "x"}, {"Sidekick", "y"}}}, {"Two", "h", "2", false, {}}};
    list.recent = {{"One", "Sidekick"}};
    // Written before any dialog is made, since the selection is compared right after construction.
    list.Write(m_frame->Store().Config());

    struct Case
    {
        const char* what;
        std::function<void(Connections*)> act;
        // An empty character means connecting to the game without logging anyone in.
        RecentGame chosen;
    } cases[] = {
        {"character Connect", [](Connections* d) { Click(d, Connections::ID_CHARACTER_CONNECT); }, {"One", "Sidekick"}},
        {"game Connect", [](Connections* d) { Click(d, Connections::ID_WORLD_CONNECT); }, {"One", ""}},
        {"double-click on a character",
         [](Connections* d) {
             auto* list = FindById<wxListBox>(d, Connections::ID_CHARACTERS);
             list->SetSelection(0);
             // The double-click is sent by hand with the row set both in the list and in the
             // event, so the handler may read either.
             wxCommandEvent click(wxEVT_LISTBOX_DCLICK, Connections::ID_CHARACTERS);
             click.SetEventObject(list);
             click.SetInt(0);
             list->ProcessWindowEvent(click);
         },
         {"One", "Hero"}},
        {"double-click on a game",
         [](Connections* d) {
             auto* list = FindById<wxListBox>(d, Connections::ID_WORLDS);
             // No selection event comes before the double-click. The dialog opened on "One", so
             // choosing "Two" rests on the double-click alone.
             list->SetSelection(1);
             wxCommandEvent click(wxEVT_LISTBOX_DCLICK, Connections::ID_WORLDS);
             click.SetEventObject(list);
             click.SetInt(1);
             list->ProcessWindowEvent(click);
         },
         {"Two", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* dialog = new Connections(m_frame);
        // It opens on the game and character played last.
        EXPECT_EQ(FindById<wxListBox>(dialog, Connections::ID_WORLDS)->GetStringSelection(), "One (h:1)");
        EXPECT_EQ(FindById<wxListBox>(dialog, Connections::ID_CHARACTERS)->GetStringSelection(), "Sidekick");
        // A fresh dialog is used for each case, because the action ends it with OK.
        EXPECT_EQ(ShowModalForReal(dialog, [&] { c.act(dialog); }), wxID_OK);
        RecentGame chosen;
        ASSERT_TRUE(dialog->GetChosen(&chosen));
        EXPECT_TRUE(chosen == c.chosen) << chosen.world << "/" << chosen.character;
        dialog->Destroy();
    }
}

TEST_F(ConnectionsTest, GameAndCharacterDialogsRefuseWhatCannotBeUsed)
{
    // One flaw per case, with a word the message must contain. A host of one space counts as
    // empty, 70000 is above the highest port, 65535, and "4000x" must not be read as 4000.
    const struct
    {
        World world;
        const char* told;
    } worldCases[] = {
        {{"", "h", "4000", false, {}}, "name"},
        {{"Taken", "h", "4000", false, {}}, "already a game called \"Taken\""},
        {{"New", " ", "4000", false, {}}, "host"},
        {{"New", "h", "70000", false, {}}, "70000"},
        {{"New", "h", "4000x", false, {}}, "4000x"},
    };
    for (const auto& c : worldCases) {
        SCOPED_TRACE(c.told);
        auto* dialog = new WorldDialog(m_frame, "New Game", c.world, Taken());
        SeenMessage seen;
        bool stayedOpen = false;
        // The button is really clicked in a running dialog, so the dialog's own check decides. The
        // refusal leaves it open, and Cancel is then needed to end the loop.
        ShowModalForReal(dialog, [&] {
            wxTEST_DIALOG(Click(dialog, wxID_OK), ExpectMessage(&seen));
            // Noted inside the callback, because once ShowModalForReal() has returned the dialog
            // is no longer modal in any case.
            stayedOpen = dialog->IsModal();
            Click(dialog, wxID_CANCEL);
        });
        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(seen.message.Contains(c.told)) << seen.message;
        dialog->Destroy();
    }
    auto* dialog = new CharacterDialog(m_frame, "New Character", {"Taken", ""}, Taken(),
                                       true, false);
    SeenMessage seen;
    const int result = ShowModalForReal(dialog, [&] {
        // The first OK is refused for the name in use. After the name is changed the second one
        // closes the same dialog, so the wxID_OK below shows that a refusal can be corrected.
        wxTEST_DIALOG(Click(dialog, wxID_OK), ExpectMessage(&seen));
        FindById<wxTextCtrl>(dialog, CharacterDialog::ID_NAME)->ChangeValue("Free");
        Click(dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_TRUE(seen.message.Contains("already has a character called \"Taken\"")) << seen.message;
    EXPECT_EQ(dialog->GetCharacter().login, Character::DefaultLogin());   // an empty login is the usual one
    dialog->Destroy();
}

TEST_F(ConnectionsTest, StartLogNeedsAFileAndOffersTheLastChoicesAgain)
{
    // A file name with spaces and "%41", which stands for "A" in a URL: if the path were decoded
    // like one on its way through the settings, it would come back as "odd A name.html".
    const wxString path = m_dir.File("odd %41 name.html");
    auto* dialog = new StartLogDialog(m_frame);
    EXPECT_EQ(dialog->GetPath(), "");
    SeenMessage seen;
    int result = ShowModalForReal(dialog, [&] {
        // No file has been chosen yet, so this OK must bring the message and leave the dialog open
        // for the lines below.
        wxTEST_DIALOG(Click(dialog, wxID_OK), ExpectMessage(&seen));
        FindById<wxFilePickerCtrl>(dialog, StartLogDialog::ID_FILE)->SetPath(path);
        FindById<wxRadioBox>(dialog, StartLogDialog::ID_FORMAT)->SetSelection(1);
        Toggle(dialog, StartLogDialog::ID_TIME_STAMPS, true);
        Click(dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_TRUE(seen.message.Contains("choose a file")) << seen.message;
    dialog->Destroy();

    // The settings are opened again between the two dialogs, so the second can show just those
    // choices that were really saved.
    m_frame->Reopen();
    dialog = new StartLogDialog(m_frame);
    EXPECT_EQ(dialog->GetPath(), path);
    EXPECT_EQ(dialog->GetFormat(), SessionLog::Format::Html);
    EXPECT_TRUE(dialog->GetTimeStamps());
    dialog->Destroy();
}

// However many games there are and however long their names, the dialog keeps its size; nothing in it looks
// like a field to type in that is not one.
TEST_F(ConnectionsTest, KeepsOneSizeAndHasNoReadOnlyField)
{
    // Measured while no games are stored, as the size to compare the full dialog with.
    auto* empty = new Connections(m_frame);
    const wxSize size = empty->GetSize();
    empty->Destroy();

    WorldList list;
    for (int i = 0; i < 15; ++i) {
        World world{wxString::Format("A game with a long, long name, number %d of many", i), "mud.example.org",
                    "4000", false, {}};
        for (int j = 0; j < 10; ++j) world.characters.push_back({wxString::Format("Character %d", j), "x"});
        list.worlds.push_back(world);
    }
    // Row 3 was played last, so the full dialog must also open on a row other than the first.
    list.recent = {{list.worlds[3].name, "Character 2"}};
    list.Write(m_frame->Store().Config());
    auto* full = new Connections(m_frame);
    EXPECT_EQ(full->GetSize(), size);
    EXPECT_EQ(FindById<wxListBox>(full, Connections::ID_WORLDS)->GetSelection(), 3);
    // A std::function, because a lambda cannot call itself by name otherwise. It visits the
    // dialog's children at every depth, so a text field inside a panel is found too.
    std::function<void(wxWindow*)> walk = [&](wxWindow* window) {
        if (auto* field = dynamic_cast<wxTextCtrl*>(window)) {
            EXPECT_TRUE(field->IsEditable()) << field->GetName();
        }
        for (wxWindow* child : window->GetChildren()) walk(child);
    };
    walk(full);
    full->Destroy();
}

// A game's name too long for the list is cut short in its label, never the address that follows it; the
// whole name shows above the list.
TEST_F(ConnectionsTest, ALongNameLeavesTheAddressInSight)
{
    const wxString longName = "The Very Long Named Local TinyMUX Test Game of the Western Isles and Beyond";
    WorldList list;
    list.worlds = {{longName, "127.0.0.1", "4201", false, {}}};
    list.Write(m_frame->Store().Config());
    auto* dialog = new Connections(m_frame);
    auto* worlds = FindById<wxListBox>(dialog, Connections::ID_WORLDS);
    const wxString label = worlds->GetString(0);
    EXPECT_TRUE(label.EndsWith(wxString::FromUTF8("… (127.0.0.1:4201)"))) << label;
    // What stands before the ellipsis must be the true beginning of the name. Without an ellipsis
    // BeforeFirst() returns the whole label, address included, and the check fails.
    EXPECT_TRUE(longName.StartsWith(label.BeforeFirst(wxUniChar(0x2026)))) << label;
    // Measured in pixels with the list's own font, since the number of characters that fit depends
    // on it.
    EXPECT_LT(worlds->GetTextExtent(label).x, worlds->GetSize().x);
    EXPECT_EQ(FindById<wxStaticText>(dialog, Connections::ID_SERVER_NAME)->GetLabelText(), longName);
    dialog->Destroy();
}
