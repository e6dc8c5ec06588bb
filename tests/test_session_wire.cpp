// The session alone, without a window, against hostile and odd servers over real sockets on
// 127.0.0.1: compression bombs (MCCP2 streams that inflate a thousand-fold) and text that is all line
// ends or all escape sequences, where whatever the ratio one turn of reading takes a bounded share of
// the stream and a bounded number of lines, the event loop goes round between turns, every byte still
// arrives, and the history stays within its lines and its bytes; and a
// plain connection to a server that says nothing, as a TLS port does.
#include "session/Session.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/WxTestSupport.h"
#include "tests/support/Zlib.h"

#include <gtest/gtest.h>
#include <wx/sckaddr.h>
#include <wx/timer.h>

#include <algorithm>
#include <string>

using testsupport::ScriptedServer;
using testsupport::WaitUntil;
using Ms = std::chrono::milliseconds;

namespace {

const std::string kWillCompress = "\xff\xfb\x56";
const std::string kDoCompress = "\xff\xfd\x56";
const std::string kStartCompressing = "\xff\xfa\x56\xff\xf0";

// What the session told, counted rather than kept: the streams are far larger than a test should hold.
class CountingListener : public SessionListener
{
public:
    void SessionConnected() override {}
    void SessionText(const wxString& text, const StyledText&) override
    {
        characters += text.length();
        inTurn += text.length();
        const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
        linesInTurn += lines;
        linesSinceTick += lines;
        longestText = std::max(longestText, text.length());
        tail = (tail + text).Right(64);
    }
    void SessionTextEnd() override
    {
        longestTurn = std::max(longestTurn, inTurn);
        inTurn = 0;
        mostLinesInTurn = std::max(mostLinesInTurn, linesInTurn);
        linesInTurn = 0;
    }
    // Another source of the event loop got its turn.
    void Tick()
    {
        mostLinesBetweenTicks = std::max(mostLinesBetweenTicks, linesSinceTick);
        linesSinceTick = 0;
    }
    void SessionLost() override { lost = true; }
    void SessionNote(const wxString& note) override { notes += note + "\n"; }
    void SessionReport(const wxString&) override {}
    void SessionPasswordMode(bool) override {}
    bool SessionCertificate(const CertificateCheck&) override { return true; }

    size_t characters = 0;
    size_t inTurn = 0;
    size_t longestText = 0;
    size_t longestTurn = 0;   // characters given in one turn of reading
    size_t linesInTurn = 0;
    size_t mostLinesInTurn = 0;
    size_t linesSinceTick = 0;
    size_t mostLinesBetweenTicks = 0;
    wxString tail;
    wxString notes;
    bool lost = false;
};

struct Bomb
{
    const char* name;
    std::string piece;        // repeated
    unsigned long long total; // bytes once inflated
    size_t maxBytes;          // the history's byte cap for the run
};

} // namespace

class ReceiveBomb : public testing::TestWithParam<Bomb>
{
};

TEST_P(ReceiveBomb, EveryByteArrivesInBoundedTurnsAndTheHistoryStaysWithinItsCaps)
{
    const Bomb& bomb = GetParam();
    const std::string tail = "\r\nthe end\r\n";
    ScriptedServer server(Ms(300000));
    server.Accept()
        .Send(kWillCompress)
        .ReceiveBytes(kDoCompress.size())
        .Send(kStartCompressing + testsupport::DeflateRepeated(bomb.piece, bomb.total) + tail)
        .Close()
        .Start();

    CountingListener listener;
    Session session(listener);
    session.History().SetMaxBytes(bomb.maxBytes);
    wxIPV4address address;
    address.Hostname("127.0.0.1");
    address.Service(static_cast<unsigned short>(server.Port()));
    // A timer always due while the stream lasts, as a key press waiting would be: it runs between turns
    // of reading, however many the stream calls for.
    wxTimer probe;
    probe.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        listener.Tick();
        if (!listener.lost) probe.StartOnce(0);
    });
    probe.StartOnce(0);
    ASSERT_TRUE(session.Connect(address));
    size_t mostHeld = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            mostHeld = std::max(mostHeld, session.History().HeldBytes());
            return listener.lost;
        },
        240000))
        << listener.notes;
    EXPECT_EQ(server.Error(), "");

    EXPECT_EQ(listener.characters, bomb.total + tail.size());
    EXPECT_TRUE(listener.tail.EndsWith(tail)) << listener.tail;
    EXPECT_TRUE(listener.notes.EndsWith("Connection closed by the server.\n")) << listener.notes;
    // A read and a turn are bounded by what the stream gives, not by the few bytes it came in.
    EXPECT_LE(listener.longestText, ReceivePath::kMaxInflatedRead + 16);
    EXPECT_LE(listener.longestTurn, 300u * 1024);
    // A line costs the scripts and the pane a line's work however short it is: line ends are budgeted
    // too, and the loop goes round between turns.
    EXPECT_LE(listener.mostLinesInTurn, 16u * 1024);
    EXPECT_LE(listener.mostLinesBetweenTicks, 64u * 1024);
    const ReceivedHistory& history = session.History();
    EXPECT_LE(mostHeld, bomb.maxBytes);
    EXPECT_LE(history.LineCount(), history.GetMaxLines());
    EXPECT_LE(history.MemoryUsed(), bomb.maxBytes + 4 * 1024 * 1024);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, ReceiveBomb,
    testing::Values(Bomb{"Zeros", std::string(1, '\0'), 64ull << 20, 8u << 20},
                    Bomb{"LineEnds", "\n", 32ull << 20, ReceivedHistory::kDefaultMaxBytes},
                    Bomb{"CsiIntroducers", "\x1B[", 32ull << 20, 8u << 20}),
    [](const testing::TestParamInfo<Bomb>& info) { return std::string(info.param.name); });

// A TLS port waits, silent, for a handshake that a plain connection never starts: after a few seconds a
// note says the port may be for secure connections. A game that greets gets no such note.
TEST(SilentServer, APlainConnectionThatHearsNothingIsToldThePortMayWantTls)
{
    Session::SetSilenceNoteDelay(Ms(300));
    for (const bool greets : {false, true}) {
        SCOPED_TRACE(greets ? "a game that greets" : "a silent port");
        ScriptedServer server;
        server.Accept().Send(greets ? "Welcome!\r\n" : "").ReceiveClose(Ms(60000)).Start();
        CountingListener listener;
        Session session(listener);
        wxIPV4address address;
        address.Hostname("127.0.0.1");
        address.Service(static_cast<unsigned short>(server.Port()));
        ASSERT_TRUE(session.Connect(address));
        if (greets) {
            ASSERT_TRUE(WaitUntil([&] { return listener.characters > 0; }, 10000));
            testsupport::Pump(900);   // three times the delay: no note comes
            EXPECT_FALSE(listener.notes.Contains("sent nothing")) << listener.notes;
        } else {
            ASSERT_TRUE(WaitUntil([&] { return listener.notes.Contains("sent nothing"); }, 10000));
            EXPECT_TRUE(listener.notes.EndsWith("The server has sent nothing yet. If this port is for "
                                                "secure connections, connect again with \"Secure connection "
                                                "(TLS)\" ticked.\n"))
                << listener.notes;
            EXPECT_TRUE(session.IsConnected());   // only a note: a slow game may still speak
        }
        session.Close();
        EXPECT_TRUE(server.WaitDone(Ms(10000)));
        EXPECT_EQ(server.Error(), "");
    }
    Session::SetSilenceNoteDelay(Session::kDefaultSilenceNoteDelay);
}
