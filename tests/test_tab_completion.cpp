// Completing a word in the command field from the words seen recently in the game's text, without a
// display: which words are kept and in which order, how far back they are read, and how Tab cycles.
#include "text/OutputBuffer.h"
#include "text/RecentWords.h"
#include "text/TabCompletion.h"

#include <gtest/gtest.h>

namespace {

void Append(OutputBuffer& buffer, const wxString& text) { buffer.Append(text.wx_str(), text.length(), TextStyle()); }

std::vector<wxString> Words(std::initializer_list<const char*> words) { return {words.begin(), words.end()}; }

} // namespace

TEST(RecentWords, TheMostRecentFirstAndEachWordOnce)
{
    RecentWords words;
    const wxString text = "A goblin hits you. Dagny says, 'the Goblins are near' -- go, GOBLIN!";
    words.Add(text.wx_str(), text.length());
    // Short words are left out, quotes and dashes around a word are not part of it, and a word seen
    // again in another case is one word, spelt as last seen.
    EXPECT_EQ(words.Completions("gob"), Words({"GOBLIN", "Goblins"}));
    EXPECT_EQ(words.Completions("THE"), Words({}));   // the word itself is no completion
    EXPECT_EQ(words.Completions("d"), Words({"Dagny"}));
    EXPECT_EQ(words.Completions("ne"), Words({"near"}));
    EXPECT_EQ(words.Completions("sa"), Words({"says"}));
    EXPECT_EQ(words.Completions("g", 1), Words({"GOBLIN"}));
    EXPECT_TRUE(words.Completions("x").empty());
}

TEST(RecentWords, KeepsABoundedNumberForgettingTheOldest)
{
    RecentWords words(3);
    const wxString text = "alpha bravo charlie delta alpha echo";
    words.Add(text.wx_str(), text.length());
    EXPECT_EQ(words.Size(), 3u);
    EXPECT_EQ(words.Completions(""), Words({"echo", "alpha", "delta"}));
}

TEST(RecentWords, ReadsEndedLinesOnceAndOnlyTheLatest)
{
    OutputBuffer buffer;
    RecentWords words;
    Append(buffer, "the wizard\nHP 10> fireball");
    words.CatchUp(buffer);
    EXPECT_EQ(words.Completions("wiz"), Words({"wizard"}));
    EXPECT_TRUE(words.Completions("fire").empty());   // the open line may still grow
    Append(buffer, "s\n");
    words.CatchUp(buffer);
    EXPECT_EQ(words.Completions("fire"), Words({"fireballs"}));
    // A line taken away and others after it.
    Append(buffer, "hidden line\n");
    ASSERT_TRUE(buffer.RemoveLastLine());
    words.CatchUp(buffer);
    Append(buffer, "wizardry\n");
    words.CatchUp(buffer);
    EXPECT_EQ(words.Completions("wiz"), Words({"wizardry", "wizard"}));

    // Only the last lines of a long scroll-back are read.
    OutputBuffer longer;
    Append(longer, "ancient words\n");
    for (size_t i = 0; i < RecentWords::kLinesToRead; ++i) Append(longer, "recent words\n");
    RecentWords fresh;
    fresh.CatchUp(longer);
    EXPECT_TRUE(fresh.Completions("anc").empty());
    EXPECT_EQ(fresh.Completions("rec"), Words({"recent"}));
}

TEST(TabCompletion, CyclesThroughTheWordsAndBackToWhatWasTyped)
{
    RecentWords words;
    const wxString text = "goblet goblin gobbler";
    words.Add(text.wx_str(), text.length());
    TabCompletion completion;
    // The caret in the middle: what follows it stays.
    const wxString typed = "kill gob with sword";
    ASSERT_TRUE(completion.Start(typed, 8, words));
    EXPECT_EQ(completion.Text(), "kill gobbler with sword");
    EXPECT_EQ(completion.Caret(), 12u);
    EXPECT_TRUE(completion.Continues("kill gobbler with sword", 12));
    EXPECT_FALSE(completion.Continues("kill gobbler with sword", 11));
    EXPECT_FALSE(completion.Continues("kill gobblers with sword", 12));
    const std::vector<wxString> forward = {"kill goblin with sword", "kill goblet with sword", typed,
                                           "kill gobbler with sword"};
    for (const wxString& expected : forward) {
        completion.Step(1);
        EXPECT_EQ(completion.Text(), expected);
    }
    completion.Step(-1);
    EXPECT_EQ(completion.Text(), typed);

    // Shift+Tab starts at the word seen longest ago; a quote before the word is kept.
    ASSERT_TRUE(completion.Start("say 'gob", 8, words, -1));
    EXPECT_EQ(completion.Text(), "say 'goblet");

    EXPECT_FALSE(completion.Start("kill ", 5, words));   // no word at the caret
    EXPECT_EQ(TabCompletion::WordStart("kill ", 5), 5u);
    EXPECT_FALSE(completion.Start("kill orc", 8, words));   // nothing completes it
    EXPECT_FALSE(completion.Continues("kill orc", 8));
}
