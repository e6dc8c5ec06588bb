#include "session/ReceivedHistory.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

wxString Utf8(const char* text) { return wxString::FromUTF8(text); }

wxString Joined(const ReceivedHistory& history)
{
    wxString all;
    for (size_t i = 0; i < history.size(); ++i) all += history[i];
    return all;
}

} // namespace

TEST(ReceivedHistory, KeepsEveryEntryExactlyAsAdded)
{
    wxString latin1;
    for (int c = 0; c < 256; ++c) latin1 += wxUniChar(c);
    wxString wide;
    for (wchar_t c : {0x100, 0x7FF, 0x800, 0xD800, 0xDFFF, 0xFFFD, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF}) wide += wxUniChar(c);
    const wxString entries[] = {
        latin1,
        "",
        Utf8("caf\xC3\xA9 \xE2\x82\xAC"),                          // one character past Latin-1 in Latin-1 text
        Utf8("\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80\r\n"),   // box, CJK, emoji
        wide,
        latin1 + wide,
    };
    ReceivedHistory history;
    EXPECT_TRUE(history.empty());
    for (const wxString& entry : entries) history.Add(entry);
    ASSERT_EQ(history.size(), std::size(entries));
    std::wstring buffer = L"left over";
    for (size_t i = 0; i < std::size(entries); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(history[i], entries[i]);
        history.Text(i, buffer);
        EXPECT_EQ(wxString(buffer), entries[i]);
        EXPECT_EQ(history.Length(i), entries[i].length());
    }
}

TEST(ReceivedHistory, Latin1TextCostsOneByteACharacterAndOtherTextLittleMore)
{
    const wxString latin1 = Utf8("Le ma\xC3\xAEtre d'armes vous salue. \x1B[1;33m\xC2\xA1Hola!\x1B[0m\r\n");
    const wxString accented = Utf8("\xE2\x94\x82 Anf\xC3\xBChrungszeichen \xE2\x80\x9E\xE2\x80\x9C \xE2\x94\x82\r\n");
    for (const wxString& line : {latin1, accented}) {
        wxString read;   // a read of about 500 characters, as the socket gives them
        while (read.length() < 500) read += line;
        ReceivedHistory history;
        const size_t empty = history.MemoryUsed();
        size_t characters = 0;
        while (characters < 8 * 1000 * 1000) {
            history.Add(read);
            characters += read.length();
        }
        const double perCharacter = double(history.MemoryUsed() - empty) / characters;
        SCOPED_TRACE(line.utf8_string());
        EXPECT_LT(perCharacter, line == latin1 ? 1.1 : 1.6);   // the entries' own records included
    }
}

TEST(ReceivedHistory, EntriesStayWholeAcrossBlocks)
{
    ReceivedHistory history;
    const wxString entry(wxUniChar('x'), 700);
    const wxString wideEntry(wxUniChar(0x263A), 700);
    for (int i = 0; i < 5000; ++i) history.Add((i % 3 ? entry : wideEntry) + wxString::Format("%d", i));   // several MB
    ASSERT_EQ(history.size(), 5000u);
    for (int i : {0, 1, 1497, 1498, 2999, 4999})
        EXPECT_EQ(history[i], (i % 3 ? entry : wideEntry) + wxString::Format("%d", i));

    // One read larger than any block gets a block of its own, and what comes after it a new one.
    const wxString huge(wxUniChar('y'), 5 << 20);
    history.Add(huge);
    history.Add("after");
    ASSERT_EQ(history.size(), 5002u);
    EXPECT_EQ(history[5000], huge);
    EXPECT_EQ(history[5001], "after");
    EXPECT_EQ(history[4999], entry + "4999");
}

TEST(ReceivedHistory, CountsLineEndsAsThePaneDoes)
{
    struct Case
    {
        std::vector<wxString> reads;
        size_t lines;
    };
    const Case cases[] = {
        {{"a\nb\n"}, 2},
        {{"a\r\nb\r\n"}, 2},
        {{"a\rb\r"}, 2},
        {{"a\r", "\nb\n"}, 2},          // CR LF split between reads
        {{"\n\n\r\r\n"}, 4},
        {{"no end yet"}, 0},
        {{wxString(wxUniChar('x'), ReceivedHistory::kMaxLineLength - 1), "xx"}, 1},   // broken as the pane breaks it
        {{wxString(wxUniChar('x'), ReceivedHistory::kMaxLineLength) + "\n"}, 2},
        {{wxString(wxUniChar('x'), 2 * ReceivedHistory::kMaxLineLength + 3) + "\r\n"}, 3},
        {{wxString::FromUTF8("caf\xc3\xa9 \xe4\xb8\x96\r"), wxString(L"\n\u00e9\n")}, 2},   // as UTF-8, then one byte each
    };
    for (const Case& c : cases) {
        ReceivedHistory history;
        for (const wxString& read : c.reads) history.Add(read);
        EXPECT_EQ(history.LineCount(), c.lines) << c.reads[0].Left(20);
    }
}

TEST(ReceivedHistory, DropsTheOldestWholeEntriesPastTheLineCap)
{
    ReceivedHistory history(10);
    for (int i = 0; i < 100; ++i) history.Add(wxString::Format("line %d\r\nline %d.5\r\n", i, i));
    // Whole entries go, so the lines held are the newest that fit.
    EXPECT_EQ(history.LineCount(), 10u);
    ASSERT_EQ(history.size(), 5u);
    EXPECT_EQ(history.FirstNumber(), 95u);
    EXPECT_EQ(history.EndNumber(), 100u);
    EXPECT_EQ(history.AddedCharacters(), 10u * 18 + 90u * 20);
    EXPECT_EQ(history[0], "line 95\r\nline 95.5\r\n");
    EXPECT_EQ(history[4], "line 99\r\nline 99.5\r\n");

    // A lower cap drops at once; entries without a line end cost nothing.
    history.Add("prompt> ");
    history.SetMaxLines(3);
    EXPECT_EQ(Joined(history), "line 99\r\nline 99.5\r\nprompt> ");
    EXPECT_EQ(history.GetMaxLines(), 3u);

    // An entry longer than the cap leaves nothing older behind, and is not kept itself.
    history.Add("1\n2\n3\n4\n");
    EXPECT_TRUE(history.empty());
    EXPECT_EQ(history.LineCount(), 0u);
    EXPECT_EQ(history.EndNumber(), 102u);
    history.Add("next\n");
    EXPECT_EQ(Joined(history), "next\n");
}

// A read of many lines (a system call's 16 KB) is kept in entries cut after line ends: joined, they are
// the read; the cap drops its oldest lines a few at a time, not the whole read; the history's followers
// hear of the read once, with the number of its first entry.
TEST(ReceivedHistory, ALongReadIsKeptInEntriesCutAfterLineEnds)
{
    struct Follower : ReceivedHistory::Listener
    {
        void ReadAdded(uint64_t first, const StyledText* styled) override { reads.push_back({first, styled}); }
        void HistoryGone() override {}
        std::vector<std::pair<uint64_t, const StyledText*>> reads;
    } follower;
    ReceivedHistory history(1000);
    history.AddListener(follower);
    wxString read, all;
    for (int line = 0; read.length() < 16 * 1024; ++line) read += wxString::Format("line %d of the read\r\n", line);
    const wxString endless(wxUniChar('x'), 3000);
    const StyledText styled;
    for (int i = 0; i < 10; ++i) {
        const wxString text = i == 5 ? read + endless + "\n" + read.Left(100) : read;
        history.Add(text, i == 2 ? &styled : nullptr);
        all += text;
        if (i > 0) EXPECT_GE(history.LineCount(), 940u);
        EXPECT_LE(history.LineCount(), 1000u);
    }
    EXPECT_TRUE(all.EndsWith(Joined(history)));
    for (size_t i = 0; i < history.size(); ++i) {
        const wxString entry = history[i];
        EXPECT_TRUE(entry.length() <= ReceivedHistory::kEntryLength || entry == endless + "\n") << i;
        if (i + 1 < history.size()) EXPECT_TRUE(entry.EndsWith("\n") || entry == read.Left(100)) << i;
    }
    ASSERT_EQ(follower.reads.size(), 10u);
    EXPECT_EQ(follower.reads[0].first, 0u);
    EXPECT_GT(follower.reads[1].first, 10u);
    EXPECT_EQ(follower.reads[2].second, &styled);
    EXPECT_EQ(follower.reads[9].second, nullptr);
    history.RemoveListener(follower);
}

TEST(ReceivedHistory, MemoryOfDroppedEntriesIsGivenBack)
{
    ReceivedHistory history(50000);
    const wxString line = wxString(wxUniChar('x'), 78) + "\r\n";
    for (int i = 0; i < 50000; ++i) history.Add(line);
    const size_t full = history.MemoryUsed();
    for (int i = 0; i < 200000; ++i) history.Add(i % 2 ? line : Utf8("\xE2\x94\x80\r\n"));
    EXPECT_LE(history.MemoryUsed(), full + full / 4);
    history.SetMaxLines(100);
    EXPECT_LT(history.MemoryUsed(), full / 2);
    EXPECT_EQ(history.size(), 100u);
}

// Lines that never end, or text that is nearly all escape sequences, are held by their bytes: as
// kept (one a character for ISO-8859-1, UTF-8 otherwise) and with their bookkeeping.
TEST(ReceivedHistory, DropsTheOldestWholeEntriesPastTheByteCap)
{
    ReceivedHistory history(1000000, 10000);
    const wxString latin(wxUniChar('x'), 1000);
    for (int i = 0; i < 50; ++i) history.Add(latin);
    EXPECT_EQ(history.size(), 9u);   // 1,000 bytes and a little bookkeeping each
    EXPECT_LE(history.HeldBytes(), 10000u);
    EXPECT_EQ(history.FirstNumber(), 41u);

    const wxString boxes = Utf8("\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80");
    wxString wide;
    for (int i = 0; i < 100; ++i) wide += boxes;   // 500 characters, 1,500 bytes
    for (int i = 0; i < 10; ++i) history.Add(wide);
    EXPECT_EQ(history.size(), 6u);
    EXPECT_EQ(history[5], wide);

    history.SetMaxBytes(3200);
    EXPECT_EQ(history.size(), 2u);
    EXPECT_EQ(Joined(history), wide + wide);
    // An entry over the cap leaves nothing older behind, and is not kept itself.
    history.Add(wxString(wxUniChar('y'), 4000));
    EXPECT_TRUE(history.empty());
    EXPECT_EQ(history.HeldBytes(), 0u);
    history.Add("next\n");
    EXPECT_EQ(Joined(history), "next\n");
}

TEST(ReceivedHistory, MemoryStaysNearTheByteCapWhateverComes)
{
    const size_t cap = 4u << 20;
    ReceivedHistory history(ReceivedHistory::kDefaultMaxLines, cap);
    const wxString escapes = [] {
        wxString s;
        while (s.length() < 8000) s += "\x1B[";
        return s;
    }();
    const wxString tiny = "\x1B";
    size_t most = 0;
    for (int i = 0; i < 12000; ++i) {
        history.Add(escapes);   // 96 MB of escape sequence introducers
        for (int j = 0; j < 20; ++j) history.Add(tiny);   // entries that cost more to keep than their text
        most = std::max(most, history.MemoryUsed());
    }
    EXPECT_LE(history.HeldBytes(), cap);
    // The cap, the block being filled, and the bookkeeping of the entries held.
    EXPECT_LE(most, cap + 3 * PageBlock::kHugePage);
}
