#include "session/CommandHistory.h"

#include <gtest/gtest.h>

TEST(CommandHistory, WalksOlderAndNewerAndRestoresTheDraft)
{
    CommandHistory history;
    history.Add("look");
    history.Add("north");
    wxString shown;
    ASSERT_TRUE(history.Older("half typed", shown));
    EXPECT_EQ(shown, "north");
    ASSERT_TRUE(history.Older(shown, shown));
    EXPECT_EQ(shown, "look");
    EXPECT_FALSE(history.Older(shown, shown));
    EXPECT_EQ(shown, "look");
    ASSERT_TRUE(history.Newer(shown));
    EXPECT_EQ(shown, "north");
    ASSERT_TRUE(history.Newer(shown));
    EXPECT_EQ(shown, "half typed");
    EXPECT_FALSE(history.Newer(shown));
}

TEST(CommandHistory, SkipsEmptyAndRepeatedCommandsAndKeepsACap)
{
    CommandHistory history(3);
    for (const char* c : {"a", "", "b", "b", "c", "d"}) history.Add(c);
    EXPECT_EQ(history.Size(), 3u);
    wxString shown;
    history.Older("", shown);
    EXPECT_EQ(shown, "d");
    history.Older(shown, shown);
    history.Older(shown, shown);
    EXPECT_EQ(shown, "b");
    EXPECT_FALSE(history.Older(shown, shown));
}

TEST(CommandHistory, SendingEndsTheWalk)
{
    CommandHistory history;
    history.Add("one");
    history.Add("two");
    wxString shown;
    history.Older("", shown);
    history.Older(shown, shown);
    history.Add(shown);   // "one" sent again from the walk
    ASSERT_TRUE(history.Older("", shown));
    EXPECT_EQ(shown, "one");
}

// A login shown with its password masked is walked in this session but never kept for the next.
TEST(CommandHistory, KeepsAcrossRestartsOnlyWhatMayOutliveTheSession)
{
    CommandHistory history;
    history.Add("look");
    history.Add("connect Wizard ********", false);
    history.Add("say hi");
    EXPECT_EQ(history.CommandsToKeep(), (std::vector<wxString>{"look", "say hi"}));

    CommandHistory restarted;
    restarted.Restore(history.CommandsToKeep());
    wxString shown;
    ASSERT_TRUE(restarted.Older("draft", shown));
    EXPECT_EQ(shown, "say hi");
    ASSERT_TRUE(restarted.Older(shown, shown));
    EXPECT_EQ(shown, "look");
    EXPECT_FALSE(restarted.Older(shown, shown));
}

// Ctrl+Up and Ctrl+Down: only the commands that start with what was typed, each once, then back to it.
TEST(CommandHistory, SearchesForCommandsThatStartWithWhatIsTyped)
{
    CommandHistory history;
    for (const char* c : {"cast 'heal' me", "north", "cast 'fireball' orc", "say cast", "cast", "look"}) history.Add(c);
    wxString shown;
    ASSERT_TRUE(history.OlderStartingWith("cast", shown));
    EXPECT_EQ(shown, "cast 'fireball' orc");   // "cast" itself is what is typed: passed over
    ASSERT_TRUE(history.OlderStartingWith(shown, shown));
    EXPECT_EQ(shown, "cast 'heal' me");
    EXPECT_FALSE(history.OlderStartingWith(shown, shown));
    EXPECT_EQ(shown, "cast 'heal' me");
    ASSERT_TRUE(history.NewerStartingWith(shown, shown));
    EXPECT_EQ(shown, "cast 'fireball' orc");
    ASSERT_TRUE(history.NewerStartingWith(shown, shown));
    EXPECT_EQ(shown, "cast");   // what was typed
    EXPECT_FALSE(history.NewerStartingWith(shown, shown));

    // Up after a search goes on from where it stopped; nothing typed matches every command.
    ASSERT_TRUE(history.OlderStartingWith("cast 'f", shown));
    EXPECT_EQ(shown, "cast 'fireball' orc");
    ASSERT_TRUE(history.Older(shown, shown));
    EXPECT_EQ(shown, "north");
    history.Add("north");
    ASSERT_TRUE(history.OlderStartingWith("", shown));
    EXPECT_EQ(shown, "north");
    EXPECT_FALSE(CommandHistory().OlderStartingWith("x", shown));
}
