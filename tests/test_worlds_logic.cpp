// The widget-free parts of games and characters: how they are kept in the settings, and logging in.
#include "session/LoginScript.h"
#include "session/WorldList.h"
#include "settings/SettingsStore.h"
#include "tests/support/WxTestSupport.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>

using testsupport::TempDir;

namespace {

// Names a player may type, each a way a settings file could mangle it.
const wxString kOddNames[] = {
    "Plain",
    "a/b/c",
    "/leading slash",
    "trailing/",
    "key=value",
    "=",
    "  spaced  ",
    "\"quoted\"",
    "back\\slash\\",
    "[Group]",
    "#not a comment",
    ";nor this",
    "$HOME and ${PATH}",
    "%41 and 100%",
    "tab\there",
    "line\nbreak\r\n",
    wxString::FromUTF8("Ünïcödé – 世界 😀"),
    wxString("bell\x07") + wxUniChar(0x7f),
    "..",
};

// The writing store lives in its own block, so it is gone before the second store opens the same
// path, and the list returned comes from the file, not from memory. The checks are EXPECT and not
// ASSERT because a fatal assertion can only be used in a function that returns void.
WorldList SaveAndReload(const WorldList& list, const wxString& path)
{
    {
        SettingsStore store(path);
        list.Write(store.Config());
        EXPECT_TRUE(store.Save()) << store.LastSaveError();
    }
    SettingsStore reloaded(path);
    EXPECT_TRUE(reloaded.Problem().empty()) << reloaded.Problem();
    return WorldList::Read(reloaded.Config());
}

} // namespace

TEST(WorldList, OddNamesAndFieldsComeBackExactlyThroughTheFile)
{
    TempDir dir;
    WorldList list;
    // Each of the 19 odd names serves as a world name and, inside each world, as a character name,
    // which gives 361 characters. A name that breaks the file's structure at either level spoils
    // the comparison below.
    for (const wxString& name : kOddNames) {
        World world;
        world.name = name;
        world.host = name + ".example";
        world.port = "4201";
        // Mixes both values of the flag through the list: "Plain" has 5 characters and gives
        // false, ".." has 2 and gives true.
        world.secure = name.length() % 2 == 0;
        for (const wxString& characterName : kOddNames) {
            // The login always holds a line break as well as the odd name, so multi-line values go
            // through the file for each character.
            world.characters.push_back({characterName, "connect {name} {password}\n" + characterName});
        }
        list.worlds.push_back(world);
    }
    // These entries name worlds that are in the list, since reading drops a recent game whose
    // world is gone. The last one has an empty character, which must also come back as it was.
    list.recent = {{"a/b/c", "key=value"}, {"line\nbreak\r\n", "=" }, {"Plain", ""}};
    const WorldList back = SaveAndReload(list, dir.File("ombrel.cfg"));
    ASSERT_EQ(back.worlds.size(), list.worlds.size());
    for (size_t i = 0; i < list.worlds.size(); ++i) {
        EXPECT_TRUE(back.worlds[i] == list.worlds[i]) << "world " << i << ": " << list.worlds[i].name.utf8_str().data();
    }
    EXPECT_TRUE(back.recent == list.recent);

    // The file stays a settings file of the ordinary kind: only its own keys, no control bytes.
    wxFFile file(dir.File("ombrel.cfg"));
    // The file is opened in text mode, so a platform's CRLF line ends read as a plain "\n". A
    // carriage return or tab from the odd names that was written raw would still be caught by the
    // loop.
    wxString text;
    ASSERT_TRUE(file.ReadAll(&text));
    for (wxUniChar c : text) EXPECT_FALSE((c < 0x20 && c != '\n') || c == 0x7f) << int(c.GetValue());
}

TEST(WorldList, WritingReplacesTheOldListAndLeavesOtherSettingsAlone)
{
    TempDir dir;
    SettingsStore store(dir.File("ombrel.cfg"));
    store.Config().Write("/General/Server", "kept.example");
    WorldList list;
    list.worlds = {{"One", "h1", "1", false, {{"A", "x"}, {"B", "y"}}}, {"Two", "h2", "2", true, {}}};
    list.Write(store.Config());
    // The second list is shorter than the first, so groups left from the first write would show: a
    // stale second world makes the world count 2, and a stale "B" in the first slot makes the
    // character count 2.
    list.worlds.erase(list.worlds.begin());
    list.worlds[0].characters.push_back({"C", Character::DefaultLogin()});
    list.Write(store.Config());
    const WorldList back = WorldList::Read(store.Config());
    ASSERT_EQ(back.worlds.size(), 1u);
    EXPECT_EQ(back.worlds[0].name, "Two");
    EXPECT_TRUE(back.worlds[0].secure);
    ASSERT_EQ(back.worlds[0].characters.size(), 1u);
    EXPECT_EQ(back.worlds[0].characters[0].name, "C");
    EXPECT_EQ(store.Config().Read("/General/Server", ""), "kept.example");
    EXPECT_TRUE(store.Config().GetPath().empty()) << "the current group is left at the root";
}

TEST(WorldList, HandEditedFilesAreReadSoundly)
{
    TempDir dir;
    const wxString path = dir.File("ombrel.cfg");
    {
        wxFFile file(path, "w");
        // The groups stand out of order on purpose: worlds are expected by group number, not by
        // place in the file. Of the six, 3, 4 and x are dropped, which leaves First, Second and
        // 100%zz.
        file.Write("[Worlds/2]\nName=Second\nHost=two\nPort=2\n"
                   "[Worlds/1]\nName=First\nHost=one\nPort=1\nSecure=1\n"
                   "[Worlds/1/Characters/1]\nName=Hero\n"          // no login: the default one
                   "[Worlds/1/Characters/2]\nName=Hero\nLogin=dup\n" // the same name again: skipped
                   "[Worlds/3]\nHost=nameless\n"                     // no name: skipped
                   "[Worlds/4]\nName=First\nHost=again\n"            // a second "First": skipped
                   "[Worlds/x]\nName=Odd\nHost=odd\n"                // not one of ours
                   "[Worlds/5]\nName=100%zz\nHost=h\n"                // a "%" that starts no escape
                   "[RecentGames/1]\nWorld=Gone\n"                    // a game that is no more
                   "[RecentGames/2]\nWorld=Second\n"
                   "[RecentGames/3]\nWorld=Second\nCharacter=x\n");   // a game twice
    }
    SettingsStore store(path);
    ASSERT_TRUE(store.Problem().empty()) << store.Problem();
    const WorldList list = WorldList::Read(store.Config());
    ASSERT_EQ(list.worlds.size(), 3u);
    EXPECT_EQ(list.worlds[0].name, "First");
    EXPECT_TRUE(list.worlds[0].secure);
    ASSERT_EQ(list.worlds[0].characters.size(), 1u);
    EXPECT_EQ(list.worlds[0].characters[0].login, Character::DefaultLogin());
    EXPECT_EQ(list.worlds[1].name, "Second");
    // The group has no Secure key, and a missing key reads as false.
    EXPECT_FALSE(list.worlds[1].secure);
    EXPECT_EQ(list.worlds[2].name, "100%zz");
    // Entry 1 names no existing world. Entry 3 repeats the world of entry 2 with another
    // character, and it still counts as the same game.
    ASSERT_EQ(list.recent.size(), 1u);
    EXPECT_EQ(list.recent[0].world, "Second");
}

TEST(WorldList, RecentGamesKeepTheLatestFiveAndFollowRenames)
{
    WorldList list;
    for (const char* name : {"A", "B", "C", "D", "E", "F"}) list.worlds.push_back({name, "h", "1", false, {}});
    for (const char* name : {"A", "B", "C", "D", "E", "F"}) list.NoteConnected(name, "");
    list.NoteConnected("C", "Hero");   // again: moves to the top, once
    ASSERT_EQ(list.recent.size(), 5u);
    // Newest first: the six connections leave F, E, D, C, B, with A pushed out by F. Connecting to
    // C again lifts it from fourth place to the top with its new character, and nothing else is
    // lost.
    const std::vector<RecentGame> expected = {{"C", "Hero"}, {"F", ""}, {"E", ""}, {"D", ""}, {"B", ""}};
    EXPECT_TRUE(list.recent == expected);

    list.RenameCharacterInRecent("C", "Hero", "Heroine");
    list.RenameWorldInRecent("C", "Cee");
    EXPECT_TRUE(list.recent[0] == (RecentGame{"Cee", "Heroine"}));
    // Entries are found by their current world name, so after the rename above this call has to
    // say "Cee". An empty new name clears the character but keeps the entry.
    list.RenameCharacterInRecent("Cee", "Heroine", "");   // the character was deleted: the game stays
    EXPECT_TRUE(list.recent[0] == (RecentGame{"Cee", ""}));
    // For a world an empty new name removes the entry, so Cee, E, D, B remain and E moves up to
    // index 1.
    list.RenameWorldInRecent("F", "");                     // the game was deleted: it leaves the list
    EXPECT_EQ(list.recent.size(), 4u);
    EXPECT_EQ(list.recent[1].world, "E");
}

TEST(LoginScript, OneLineGoesOutOnConnectionAndNothingOnPrompts)
{
    // A login of a single line is sent by OnConnected, once: a second call returns nothing. The
    // space in the password shows that the value is put in whole.
    LoginScript login(Character::DefaultLogin(), "Hero", "s3cret pass");
    EXPECT_TRUE(login.OnPrompt().empty());   // a prompt before the connection is reported changes nothing
    EXPECT_EQ(login.OnConnected(), std::vector<wxString>{"connect Hero s3cret pass"});
    EXPECT_TRUE(login.Finished());
    EXPECT_TRUE(login.OnPrompt().empty());
    EXPECT_TRUE(login.OnConnected().empty());
}

TEST(LoginScript, SeveralLinesGoOneAfterEachPrompt)
{
    // The CRLF counts as one line break and the line ends after the password add no empty lines,
    // so exactly two lines are sent. With more than one line, OnConnected sends nothing and each
    // prompt releases the next.
    LoginScript login("{name}\r\n{password}\n\n", "Hero", "pw");
    EXPECT_TRUE(login.OnConnected().empty());
    EXPECT_EQ(login.OnPrompt(), std::vector<wxString>{"Hero"});
    EXPECT_FALSE(login.Finished());
    EXPECT_EQ(login.OnPrompt(), std::vector<wxString>{"pw"});
    EXPECT_TRUE(login.Finished());
    EXPECT_TRUE(login.OnPrompt().empty());

    // Unlike blank lines at the end, one at the start is kept and sent as an empty string. Prompts
    // are answered here without OnConnected having been called.
    LoginScript withBlank("\n{name}", "Hero", "pw");   // a game that wants Enter first
    EXPECT_EQ(withBlank.OnPrompt(), std::vector<wxString>{""});
    EXPECT_EQ(withBlank.OnPrompt(), std::vector<wxString>{"Hero"});

    LoginScript cancelled("{name}\n{password}", "Hero", "pw");
    cancelled.Cancel();
    EXPECT_TRUE(cancelled.Finished());
    EXPECT_TRUE(cancelled.OnPrompt().empty());
}

TEST(LoginScript, PlaceholdersAreFilledOnceAndValuesCannotAddLines)
{
    struct Case
    {
        const char* login;
        const char* name;
        const char* password;
        // The one line expected, or null for a login that sends nothing and must already be
        // finished after OnConnected.
        const char* sent;
    } cases[] = {
        {"connect {name} {password}", "A", "B", "connect A B"},
        {"connect \"{name}\" {password}", "Two Words", "p w", "connect \"Two Words\" p w"},
        {"{name}{name}", "x", "", "xx"},
        {"login {password}", "{password}", "{name}", "login {name}"},   // values are not read again
        {"{unknown} {NAME} {name", "n", "p", "{unknown} {NAME} {name"},
        {"connect {name} {password}", "evil\nquit", "p\r\n@destroy me", "connect evilquit p@destroy me"},
        {"", "n", "p", nullptr},
    };
    for (const Case& c : cases) {
        LoginScript login(c.login, c.name, c.password);
        const std::vector<wxString> sent = login.OnConnected();
        if (!c.sent) {
            EXPECT_TRUE(sent.empty()) << c.login;
            EXPECT_TRUE(login.Finished());
            continue;
        }
        // A line break inside a value is taken out, not sent: "evil\nquit" becomes "evilquit", and
        // the count stays at one line.
        ASSERT_EQ(sent.size(), 1u) << c.login;
        EXPECT_EQ(sent[0], c.sent) << c.login;
    }
    EXPECT_TRUE(LoginScript::UsesPassword("connect {name} {password}"));
    EXPECT_FALSE(LoginScript::UsesPassword("connect guest"));
}
