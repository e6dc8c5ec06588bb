// The command histories kept across restarts: each game's under its own name whatever the name holds, read
// back by a later run, and bounded in every direction a player's typing could stretch the file.
#include "session/CommandHistoryFile.h"
#include "tests/support/WxTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

wxString SettingsIn(const testsupport::TempDir& dir) { return dir.File("ombrel.cfg"); }

std::vector<wxString> Numbered(size_t count, const wxString& prefix = "cmd")
{
    std::vector<wxString> commands;
    for (size_t i = 0; i < count; ++i) commands.push_back(wxString::Format("%s %zu", prefix, i));
    return commands;
}

} // namespace

TEST(CommandHistoryFile, EachGameIsReadBackUnderItsOwnNameByALaterRun)
{
    testsupport::TempDir dir;
    // Names a player may give a game, or an address: none may reach another's group or the file's syntax.
    const std::vector<wxString> games = {"127.0.0.1:4201", "Aardwolf\nBob", "Aardwolf\nBob/Admin", "a/b", "a%2Fb",
                                         "[General]", wxString::FromUTF8("Ünïcødé 世界"), "x=y", " spaced ", "..\n..",
                                         ""};
    {
        CommandHistoryFile file(SettingsIn(dir));
        for (size_t i = 0; i < games.size(); ++i) ASSERT_TRUE(file.Save(games[i], {games[i] + " says", "look"}));
    }
    CommandHistoryFile later(SettingsIn(dir));
    // Only the last kGames of them are kept.
    const size_t first = games.size() - std::min(games.size(), CommandHistoryFile::kGames);
    for (size_t i = first; i < games.size(); ++i)
        EXPECT_EQ(later.Load(games[i]), (std::vector<wxString>{games[i] + " says", "look"})) << games[i];
    EXPECT_TRUE(later.Load("never played").empty());

    struct stat status {};
    ASSERT_EQ(stat(CommandHistoryFile::PathBeside(SettingsIn(dir)).fn_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);   // what the player typed is theirs alone
}

TEST(CommandHistoryFile, StaysBoundedWhateverIsTyped)
{
    testsupport::TempDir dir;
    CommandHistoryFile file(SettingsIn(dir));
    std::vector<wxString> commands = Numbered(CommandHistoryFile::kCommandsPerGame + 50);
    commands.insert(commands.end() - 3, wxString('x', CommandHistoryFile::kLongestCommand + 1));
    ASSERT_TRUE(file.Save("game", commands));
    const std::vector<wxString> kept = CommandHistoryFile(SettingsIn(dir)).Load("game");
    ASSERT_EQ(kept.size(), CommandHistoryFile::kCommandsPerGame);
    EXPECT_EQ(kept.back(), "cmd 149");   // the newest, the over-long one left out
    EXPECT_EQ(kept.front(), "cmd 50");

    // More games than are kept: the ones saved longest ago go, the one saved again stays.
    for (size_t i = 0; i < CommandHistoryFile::kGames + 5; ++i) {
        ASSERT_TRUE(file.Save(wxString::Format("game %zu", i), {"look"}));
        ASSERT_TRUE(file.Save("game", {"kept"}));
    }
    CommandHistoryFile later(SettingsIn(dir));
    EXPECT_EQ(later.Load("game"), std::vector<wxString>{"kept"});
    EXPECT_TRUE(later.Load("game 0").empty());
    EXPECT_EQ(later.Load(wxString::Format("game %zu", CommandHistoryFile::kGames + 4)), std::vector<wxString>{"look"});
}
