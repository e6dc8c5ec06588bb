// What one announcement of new text says: the lines of a burst as they came in pieces, blank lines left
// out, a burst longer than a screenful cut to its first lines and how many more came, and a bound on
// what it holds whatever a flood brings.
#include "text/AnnouncementBurst.h"

#include <gtest/gtest.h>

TEST(AnnouncementBurst, SaysTheLinesOfABurstAsTheyCameInPieces)
{
    AnnouncementBurst burst(5);
    EXPECT_TRUE(burst.IsEmpty());
    burst.Add("A goblin arr");
    burst.Add("ives.\n\n   \nIt snarls.\n");
    burst.Add("HP: 20> ");   // a prompt: the line is not ended
    EXPECT_FALSE(burst.IsEmpty());
    EXPECT_EQ(burst.Take(), "A goblin arrives.\nIt snarls.\nHP: 20> ");
    EXPECT_TRUE(burst.IsEmpty());
    EXPECT_EQ(burst.Take(), "");
}

TEST(AnnouncementBurst, ALongBurstSaysItsFirstLinesAndHowManyMore)
{
    AnnouncementBurst burst(3);
    for (int i = 0; i < 10000; ++i) burst.Add(wxString::Format("line %d\n", i));
    EXPECT_EQ(burst.Take(), "line 0\nline 1\nline 2\n(9997 more lines)");
    burst.Add("a\nb\nc\nd\n");
    EXPECT_EQ(burst.Take(), "a\nb\nc\n(1 more line)");
}

TEST(AnnouncementBurst, ALineIsCutToWhatIsSpoken)
{
    AnnouncementBurst burst(2);
    const wxString piece(L'x', 300);
    for (int i = 0; i < 10000; ++i) burst.Add(piece);   // a 3-million-character line, in pieces
    burst.Add("\nshort\n");
    EXPECT_EQ(burst.Take(), wxString(L'x', AnnouncementBurst::kMaxLineLength) + "\nshort");
}
