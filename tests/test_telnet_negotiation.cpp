// The client's answers to a server's telnet requests, byte for byte, through the receive path as the
// session uses it: whatever the server sends, and however reads cut it, the answers are the same, and
// they never loop.
#include "session/ReceivePath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

struct Answered
{
    std::string answers;
    wxString text;
    std::vector<wxString> reports;
};

Answered Receive(const std::string& stream, const std::vector<size_t>& cuts = {}, ReceivePath* given = nullptr)
{
    ReceivePath fresh;
    ReceivePath& path = given ? *given : fresh;
    Answered out;
    ReceivedRead read;
    size_t from = 0;
    std::vector<size_t> ends = cuts;
    ends.push_back(stream.size());
    for (size_t to : ends) {
        path.Read(reinterpret_cast<const unsigned char*>(stream.data()) + from, to - from, read);
        out.answers += read.answers;
        out.text += read.text;
        out.reports.insert(out.reports.end(), read.reports.begin(), read.reports.end());
        from = to;
    }
    return out;
}

struct Case
{
    const char* name;
    std::string stream;
    std::string answers;
};

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"ECHO, SGA and EOR are accepted", "\xff\xfb\x01\xff\xfb\x03\xff\xfb\x19", "\xff\xfd\x01\xff\xfd\x03\xff\xfd\x19"},
        {"a request for the state in force gets no answer", "\xff\xfb\x01\xff\xfb\x01\xff\xfb\x01", "\xff\xfd\x01"},
        {"WONT after WILL is confirmed once", "\xff\xfb\x01\xff\xfc\x01\xff\xfc\x01", "\xff\xfd\x01\xff\xfe\x01"},
        {"WONT for an option never on gets no answer", "\xff\xfc\x01\xff\xfe\x18", ""},
        {"contradictory requests cannot loop", "\xff\xfb\x01\xff\xfc\x01\xff\xfb\x01\xff\xfc\x01",
         "\xff\xfd\x01\xff\xfe\x01\xff\xfd\x01\xff\xfe\x01"},
        {"unknown options are refused once", "\xff\xfb\x5b\xff\xfb\x5b\xff\xfd\x5b\xff\xfd\x5b\xff\xfd\x27",
         "\xff\xfe\x5b\xff\xfc\x5b\xff\xfc\x27"},
        {"the server asking the client to echo is refused", "\xff\xfd\x01", "\xff\xfc\x01"},
        {"the server asking the client to compress is refused", "\xff\xfd\x56", "\xff\xfc\x56"},
        {"terminal types in turn, the last repeated",
         "\xff\xfd\x18\xff\xfa\x18\x01\xff\xf0\xff\xfa\x18\x01\xff\xf0\xff\xfa\x18\x01\xff\xf0\xff\xfa\x18\x01\xff\xf0",
         "\xff\xfb\x18"
         "\xff\xfa\x18\x00OMBREL\xff\xf0"
         "\xff\xfa\x18\x00XTERM-256COLOR\xff\xf0"
         "\xff\xfa\x18\x00MTTS 269\xff\xf0"
         "\xff\xfa\x18\x00MTTS 269\xff\xf0"s},
        {"a terminal type asked for before DO is not sent", "\xff\xfa\x18\x01\xff\xf0", ""},
        {"CHARSET offering UTF-8 is accepted", "\xff\xfb\x2a\xff\xfa\x2a\x01;ISO-8859-1;utf-8\xff\xf0",
         "\xff\xfd\x2a\xff\xfa\x2a\x02utf-8\xff\xf0"},
        {"CHARSET without UTF-8 is refused", "\xff\xfd\x2a\xff\xfa\x2a\x01 ISO-8859-1 US-ASCII\xff\xf0",
         "\xff\xfb\x2a\xff\xfa\x2a\x03\xff\xf0"},
        {"CHARSET with a translation table", "\xff\xfd\x2a\xff\xfa\x2a\x01[TTABLE]\x01;UTF-8\xff\xf0",
         "\xff\xfb\x2a\xff\xfa\x2a\x02UTF-8\xff\xf0"},
        {"an empty CHARSET request is refused", "\xff\xfd\x2a\xff\xfa\x2a\x01\xff\xf0",
         "\xff\xfb\x2a\xff\xfa\x2a\x03\xff\xf0"},
        {"NAWS is agreed; the size follows once known", "\xff\xfd\x1f", "\xff\xfb\x1f"},
        {"TinyMUX's greeting",
         "\xff\xfb\x19\xff\xfd\x19\xff\xfd\x03\xff\xfd\x18\xff\xfd\x1f\xff\xfd\x27\xff\xfb\x2a\xff\xfd\x2a",
         "\xff\xfd\x19\xff\xfc\x19\xff\xfb\x03\xff\xfb\x18\xff\xfb\x1f\xff\xfc\x27\xff\xfd\x2a\xff\xfb\x2a"},
    };
    return cases;
}

} // namespace

TEST(TelnetNegotiation, AnswersAreByteExactAndTheSameForAnySplit)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Receive(c.stream).answers, c.answers);
        for (size_t cut = 1; cut < c.stream.size(); ++cut) {
            ASSERT_EQ(Receive(c.stream, {cut}).answers, c.answers) << "cut at " << cut;
        }
    }
}

TEST(TelnetNegotiation, WindowSizeIsSentWhenAgreedAndWhenItChanges)
{
    ReceivePath path;
    std::string out;
    path.SetWindowSize(80, 24, out);
    EXPECT_EQ(out, "");   // not asked for yet
    EXPECT_EQ(Receive("\xff\xfd\x1f", {}, &path).answers, "\xff\xfb\x1f\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0"s);
    path.SetWindowSize(80, 24, out);
    EXPECT_EQ(out, "");   // unchanged
    path.SetWindowSize(255, 511, out);   // a byte 255 in the size is doubled
    EXPECT_EQ(out, "\xff\xfa\x1f\x00\xff\xff\x01\xff\xff\xff\xf0"s);
    out.clear();
    Receive("\xff\xfe\x1f", {}, &path);
    path.SetWindowSize(100, 30, out);
    EXPECT_EQ(out, "");   // switched off by DONT
}

TEST(TelnetNegotiation, EchoMeansPasswordModeAndUtf8IsAnnounced)
{
    ReceivePath path;
    Receive("\xff\xfb\x01", {}, &path);
    EXPECT_TRUE(path.ServerEchoes());
    Receive("\xff\xfc\x01", {}, &path);
    EXPECT_FALSE(path.ServerEchoes());

    EXPECT_FALSE(path.SendsUtf8());
    const Answered got = Receive("\xff\xfd\x18\xff\xfa\x2a\x01;UTF-8\xff\xf0\xff\xfb\x2a\xff\xfa\x2a\x01;UTF-8\xff\xf0"
                                 "\xff\xfa\x18\x01\xff\xf0\xff\xfa\x18\x01\xff\xf0\xff\xfa\x18\x01\xff\xf0",
                                 {}, &path);
    EXPECT_TRUE(path.SendsUtf8());
    EXPECT_NE(got.answers.find("MTTS 269"), std::string::npos) << got.answers;
}

// The client reads UTF-8 from the first byte, so MTTS says so however little the game has sent; once
// said, commands go as UTF-8 too, as the game may now expect.
TEST(TelnetNegotiation, MttsAnnouncesUtf8FromTheStartAndCommandsFollowIt)
{
    ReceivePath path;
    const std::string send = "\xff\xfa\x18\x01\xff\xf0";
    Receive("\xff\xfd\x18" + send + send, {}, &path);
    EXPECT_FALSE(path.SendsUtf8());   // the game has heard a name only
    const Answered got = Receive(send, {}, &path);
    EXPECT_EQ(got.answers, "\xff\xfa\x18\x00MTTS 269\xff\xf0"s);
    EXPECT_TRUE(path.SendsUtf8());

    // A player with a screen reader says so (64), on the next connection too.
    path.SetScreenReader(true);
    path.Reset();
    const Answered again = Receive("\xff\xfd\x18" + send + send + send, {}, &path);
    EXPECT_NE(again.answers.find("\xff\xfa\x18\x00MTTS 333\xff\xf0"s), std::string::npos) << again.answers;
}

// A CHARSET list longer than any subnegotiation held whole is read to its end as it comes: UTF-8
// offered last is still found, a list without it still refused, and none of the list is text.
TEST(TelnetNegotiation, ALongCharsetListIsAnsweredFromItsEnd)
{
    std::string names;
    for (int i = 0; names.size() < 110 * 1024; ++i) names += ";X-CHARSET-" + std::to_string(i);
    const std::string request = "\xff\xfb\x2a\xff\xfa\x2a\x01";
    const struct
    {
        const char* name;
        std::string list;
        std::string answer;
    } cases[] = {
        {"UTF-8 last", names + ";UTF-8", "\xff\xfa\x2a\x02UTF-8\xff\xf0"},
        {"UTF-8 cut by the piece size", std::string(TelnetDecoder::kMaxSubnegotiation - 4, ' ') + " UTF-8 x",
         "\xff\xfa\x2a\x02UTF-8\xff\xf0"},
        {"a long name that ends in UTF-8", ";NOT-UTF-8;ALSO-NOT-UTF8" + names, "\xff\xfa\x2a\x03\xff\xf0"},
        {"no UTF-8", names, "\xff\xfa\x2a\x03\xff\xf0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stream = "before " + request + c.list + "\xff\xf0" "after";
        for (const std::vector<size_t>& cuts : std::vector<std::vector<size_t>>{
                 {}, {10, 4100, 4101, 4102, 4103}, {stream.size() - 10, stream.size() - 7, stream.size() - 6}}) {
            const Answered got = Receive(stream, cuts);
            EXPECT_EQ(got.answers, "\xff\xfd\x2a" + c.answer);
            EXPECT_EQ(got.text, "before after");
        }
    }
}

TEST(TelnetNegotiation, AFloodOfRequestsGetsBoundedAnswers)
{
    std::string flood;
    for (int i = 0; i < 10000; ++i) flood += "\xff\xfd\x18\xff\xfb\x5b\xff\xfd\x5b\xff\xfb\x01\xff\xfc\x01";
    const Answered got = Receive(flood, {4096, 8192});
    // Each ECHO on/off pair is confirmed (two state changes), the rest once.
    EXPECT_EQ(got.answers.size(), 3u * 3 + 10000u * 6);
    EXPECT_EQ(got.answers.substr(0, 15), "\xff\xfb\x18\xff\xfe\x5b\xff\xfc\x5b\xff\xfd\x01\xff\xfe\x01");
    EXPECT_EQ(got.reports.size(), 20000u);   // the session shows each kind once
}
