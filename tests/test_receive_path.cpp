#include "session/ReceivePath.h"
#include "text/AnsiParser.h"
#include "tests/support/WxTestSupport.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Received
{
    wxString text;
    std::vector<wxString> reports;
    std::string answers;
    size_t entries = 0;
};

// Feeds the stream in reads cut at the given offsets, as the socket would deliver it.
Received Receive(const std::string& stream, const std::vector<size_t>& cuts)
{
    ReceivePath path;
    Received out;
    size_t from = 0;
    std::vector<size_t> ends = cuts;
    ends.push_back(stream.size());
    ReceivedRead read;
    for (size_t to : ends) {
        path.Read(reinterpret_cast<const unsigned char*>(stream.data()) + from, to - from, read);
        out.text += read.text;
        out.reports.insert(out.reports.end(), read.reports.begin(), read.reports.end());
        out.answers += read.answers;
        ++out.entries;
        from = to;
    }
    out.text += path.Finish();
    return out;
}

std::string Capture()
{
    wxFFile file(testsupport::FixtureDir() + "tinymux-session.bin", "rb");
    std::string bytes(static_cast<size_t>(file.Length()), '\0');
    file.Read(&bytes[0], bytes.size());
    return bytes;
}

} // namespace

TEST(ReceivePath, CommandsAreRemovedAndTheTextAroundThemKept)
{
    const std::string stream = "\xFF\xFB\x19"                  // WILL EOR
                               "Welcome\xFF\xFD\x18 to\xFF\xF9"  // DO TERMINAL-TYPE, GA
                               " the game\xFF\xFF!\r\n"          // a doubled 255 is the character 255
                               "\xFF\xFD\x56\xFF\xFD\x5B";       // DO MCCP2, DO MXP
    const Received got = Receive(stream, {});
    EXPECT_EQ(got.text, wxString::FromUTF8("Welcome to the game\xC3\xBF!\r\n"));
    EXPECT_EQ(got.reports, (std::vector<wxString>{"DO TERMINAL_TYPE", "DO MCCP2", "DO MXP"}));
}

TEST(ReceivePath, AnySplitGivesTheSameTextAndReports)
{
    const std::string stream = "a\x1B[1;31mred\x1B[0m\xFF\xFD\x18 b\xE9\xFF\xFF\x1B[38;5;200mc\r\n";
    const Received whole = Receive(stream, {});
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        const Received split = Receive(stream, {cut});
        EXPECT_EQ(split.text, whole.text);
        EXPECT_EQ(split.reports, whole.reports);
    }
}

TEST(ReceivePath, AnEscapeSequenceCutByAReadIsCarriedToTheNextEntry)
{
    ReceivePath path;
    ReceivedRead first, second;
    const std::string a = "abc\x1B[3", b = "1mred";
    path.Read(reinterpret_cast<const unsigned char*>(a.data()), a.size(), first);
    path.Read(reinterpret_cast<const unsigned char*>(b.data()), b.size(), second);
    EXPECT_EQ(first.text, "abc");
    EXPECT_EQ(second.text, "\x1B[31mred");
}

TEST(ReceivePath, TinyMuxSessionArrivesWholeInReadsOf512)
{
    const std::string capture = Capture();
    ASSERT_EQ(capture.size(), 852u);
    std::vector<size_t> cuts;
    for (size_t at = 512; at < capture.size(); at += 512) cuts.push_back(at);
    const Received got = Receive(capture, cuts);
    EXPECT_FALSE(got.text.Contains(wxUniChar(0xFD)));
    EXPECT_TRUE(got.text.Contains("Limbo(#0R)"));
    EXPECT_TRUE(got.text.Contains(wxString::FromUTF8("255:\xC3\xBF 233:\xC3\xA9")));
    EXPECT_TRUE(got.text.Contains("*** TinyMUX Disconnected ***"));
    EXPECT_EQ(got.reports, std::vector<wxString>{"DO TERMINAL_TYPE"});
    // Everything but the 24 bytes of requests and one byte of the doubled 255 is text.
    EXPECT_EQ(got.text.length(), capture.size() - 24 - 1);
}

// A subnegotiation that never seems to end (100 MB) and escape sequences longer than any real one
// are read to their ends a read at a time: none of it is text, what is carried from read to read
// stays short, and the text after each is shown.
TEST(ReceivePath, OverlongSubnegotiationsAndEscapeSequencesAreSkippedToTheirEndsInShortReads)
{
    const std::string chunk(64 * 1024, 'x');
    std::string longCsi = "\x1B[";
    for (int i = 0; i < 2000; ++i) longCsi += "38;2;1;2;3;";
    const std::vector<std::pair<std::string, size_t>> parts = {
        {"before ", 1},
        {"\xFF\xFA\xC9", 1},   // SB GMCP, then 100 MB of data
        {chunk, 1600},
        {"\xFF\xF0 middle " + longCsi + "m", 1},
        {"\x1B]0;" + std::string(100000, 't') + "\x07 after", 1},
    };
    ReceivePath path;
    ReceivedRead read;
    wxString text;
    size_t longestRead = 0;
    for (const auto& [bytes, times] : parts) {
        for (size_t n = 0; n < times; ++n) {
            for (size_t at = 0; at < bytes.size(); at += 512) {
                const size_t size = std::min<size_t>(512, bytes.size() - at);
                path.Read(reinterpret_cast<const unsigned char*>(bytes.data()) + at, size, read);
                text += read.text;
                longestRead = std::max(longestRead, read.text.length());
            }
        }
    }
    text += path.Finish();
    // What the pane shows of it: the sequences are removed whole.
    wxString shown;
    AnsiParser parser;
    parser.Parse(text.wc_str(), text.wc_str() + text.length(),
                 [&](const wxChar* run, size_t length, const TextColours&) { shown.append(run, length); });
    EXPECT_EQ(shown, "before  middle  after");
    EXPECT_LE(longestRead, 512 + AnsiParser::MaxSequenceLength);
}
