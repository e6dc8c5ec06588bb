#include "connection/ReceivedHistory.h"

#include <gtest/gtest.h>

TEST(ReceivedHistory, KeepsEveryEntryWithAllLatin1Characters)
{
    ReceivedHistory history;
    EXPECT_TRUE(history.empty());
    wxString all;
    for (int c = 0; c < 256; ++c) all += wxUniChar(c);
    history.Add(all);
    history.Add("");
    history.Add(wxString::FromUTF8("caf\xC3\xA9 \xE2\x82\xAC"));   // the euro sign is no Latin-1 character
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0], all);
    EXPECT_EQ(history[1], "");
    EXPECT_EQ(history[2], wxString::FromUTF8("caf\xC3\xA9 ?"));
}

TEST(ReceivedHistory, EntriesStayWholeAcrossBlocks)
{
    ReceivedHistory history;
    const wxString entry(wxUniChar('x'), 700);
    for (int i = 0; i < 5000; ++i) history.Add(entry + wxString::Format("%d", i));   // several MB
    ASSERT_EQ(history.size(), 5000u);
    for (int i : {0, 1497, 1498, 2999, 4999}) EXPECT_EQ(history[i], entry + wxString::Format("%d", i));
}
