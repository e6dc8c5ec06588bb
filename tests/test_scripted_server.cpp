// The loopback test server itself, checked with a plain client socket.
#include "tests/support/LoopbackClient.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/WxTestSupport.h"

#include <gtest/gtest.h>

#include <wx/socket.h>

#include <cerrno>
#include <string>
#include <vector>

using testsupport::LoopbackClient;
using testsupport::ScriptedServer;
using Ms = std::chrono::milliseconds;

TEST(ScriptedServer, PausedWritesArriveSeparatelyAndInputIsRecorded)
{
    ScriptedServer server;
    // A \x escape takes in every hex digit that follows it, so "\x18second" works only because 's'
    // is not one. Text starting with a to f or a digit would need its own string literal.
    server.Accept().SendInWrites({"first\xff", "\xfd\x18second"}, Ms(300)).ReceiveLine("look").Send("done").Close()
        .ReceiveClose().Start();
    LoopbackClient client(server.Port());
    ASSERT_TRUE(client.Connected());
    ASSERT_TRUE(client.ReadUntil("first"));
    EXPECT_EQ(client.Received(), "first\xff");   // the second write is still 300 ms away
    ASSERT_TRUE(client.SendLine("say hi"));
    // The script waits for "look", so the "say hi" line before it does not end the step, yet it is
    // still recorded in what the server received.
    ASSERT_TRUE(client.SendLine("look"));
    EXPECT_TRUE(client.ReadUntilClosed());
    EXPECT_EQ(client.Received(), "first\xff\xfd\x18seconddone");
    EXPECT_EQ(client.Error(), 0);
    // The script's last step waits for the client to close, so this has to come before WaitDone.
    client.Close();
    ASSERT_TRUE(server.WaitDone());
    EXPECT_EQ(server.Error(), "");
    EXPECT_EQ(server.Received(), "say hi\nlook\n");
    EXPECT_TRUE(server.ClientClosed());
}

TEST(ScriptedServer, ResetReachesTheClientAsAnError)
{
    ScriptedServer server;
    // The pause gives the client time to read the text first, as a reset can discard bytes that
    // have arrived but are still unread.
    server.Accept().Send("partial \x1b[3").Sleep(Ms(50)).Reset().Start();
    LoopbackClient client(server.Port());
    EXPECT_TRUE(client.ReadUntilClosed());
    EXPECT_EQ(client.Received(), "partial \x1b[3");
    EXPECT_EQ(client.Error(), ECONNRESET);
    ASSERT_TRUE(server.WaitDone());
    EXPECT_EQ(server.Error(), "");
}

TEST(ScriptedServer, StreamsALargeBufferAndSendsByteByByte)
{
    std::string big(8 << 20, '\0');
    // The i / 251 term keeps the pattern from repeating every 256 bytes: i = 0 gives 0, while i =
    // 256 gives 1792 + 1 = 1793, which is 1 as a byte. A block that is lost, doubled or out of
    // place therefore shows up.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 251);
    ScriptedServer server;
    server.Accept().Stream(big).SendByteByByte("tail").Close().Start();
    LoopbackClient client(server.Port());
    EXPECT_TRUE(client.ReadUntilClosed(Ms(60000)));
    ASSERT_EQ(client.Received().size(), big.size() + 4);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both 8 MiB strings on a failure.
    EXPECT_TRUE(client.Received() == big + "tail");
    ASSERT_TRUE(server.WaitDone());
    EXPECT_EQ(server.Error(), "");
}

TEST(ScriptedServer, AcceptsASecondConnection)
{
    ScriptedServer server;
    server.Accept().Send("one").ReceiveClose().Accept().Send("two").ReceiveBytes(3).Close().Start();
    {
        // The block ends this client's life, and that closes the connection; the script accepts
        // the second client only after this close.
        LoopbackClient first(server.Port());
        EXPECT_TRUE(first.ReadUntil("one"));
        first.Send("a\n");
    }
    LoopbackClient second(server.Port());
    EXPECT_TRUE(second.ReadUntil("two"));
    second.Send("xyz");
    EXPECT_TRUE(second.ReadUntilClosed());
    ASSERT_TRUE(server.WaitDone());
    EXPECT_EQ(server.Error(), "");
    EXPECT_EQ(server.Connections(), 2u);
    EXPECT_EQ(server.Received(0), "a\n");
    EXPECT_EQ(server.Received(1), "xyz");
}

TEST(ScriptedServer, AStepThatTimesOutEndsTheScriptWithItsReason)
{
    ScriptedServer server;
    // Accept counts as step 1, so the error names this wait as step 2. The failed step ends the
    // script and the Send after it does not run.
    server.Accept().ReceiveLine("never", Ms(200)).Send("not sent").Start();
    LoopbackClient client(server.Port());
    client.SendLine("something else");
    ASSERT_TRUE(server.WaitDone());
    EXPECT_EQ(server.Error(),
              "step 2 (receive line \"never\"): timed out after 200 ms; received after the last match: \"\"");
    // Reads for a while longer, so that a wrongly sent "not sent" would have time to arrive.
    client.ReadFor(Ms(100));
    EXPECT_EQ(client.Received(), "");
}

TEST(ScriptedServer, AWaitEndsAtOnceWhenTheClientCloses)
{
    ScriptedServer server;
    server.Accept().ReceiveLine("never").Start();
    // The client is a temporary, gone at the end of this statement, so the connection closes right
    // after the send. The text has no line end and so shows up in the error as received but
    // unmatched.
    LoopbackClient(server.Port()).Send("half a line");
    ASSERT_TRUE(server.WaitDone(Ms(2000)));
    EXPECT_EQ(server.Error(), "step 2 (receive line \"never\"): the client closed the connection; "
                              "received after the last match: \"half a line\"");
}

TEST(ScriptedServer, NoClientIsReportedToo)
{
    ScriptedServer server;
    server.Accept(Ms(100)).Start();
    ASSERT_TRUE(server.WaitDone());
    EXPECT_EQ(server.Error(), "step 1 (accept): no client connected: timed out after 100 ms");
}

TEST(ScriptedServer, RefusedPortRefuses)
{
    LoopbackClient client(testsupport::RefusedPort());
    EXPECT_FALSE(client.Connected());
    EXPECT_EQ(client.Error(), ECONNREFUSED);
}

TEST(ScriptedServer, UnansweredPortKeepsAClientConnecting)
{
    testsupport::UnansweredPort port;
    LoopbackClient client(port.Port(), Ms(500));
    EXPECT_FALSE(client.Connected());
    EXPECT_EQ(client.Error(), ETIMEDOUT);
}

namespace {

// A wx client socket that records its notifications and each read, the way the program's receive path reads.
class WxClient : public wxEvtHandler
{
public:
    explicit WxClient(int port) : m_socket(wxSOCKET_NONE)
    {
        Bind(wxEVT_SOCKET, &WxClient::OnSocket, this);
        wxIPV4address address;
        address.Hostname("127.0.0.1");
        address.Service(static_cast<unsigned short>(port));
        m_socket.SetEventHandler(*this);
        m_socket.SetNotify(wxSOCKET_INPUT_FLAG | wxSOCKET_CONNECTION_FLAG | wxSOCKET_LOST_FLAG);
        // Handler and notifications are set up before Connect, so that no early event is missed.
        // Connect does not wait here: its outcome comes as an event, and only while the event loop
        // runs.
        m_socket.Notify(true);
        m_socket.Connect(address, false);
    }

    std::vector<std::string> reads;
    bool connected = false;
    bool lost = false;

private:
    void OnSocket(wxSocketEvent& event)
    {
        switch (event.GetSocketEvent()) {
        case wxSOCKET_CONNECTION: connected = true; break;
        case wxSOCKET_LOST: lost = true; break;
        case wxSOCKET_INPUT: {
            char buffer[512];
            // One read for each input event, so the entries in reads show how the bytes were split
            // on arrival. Data beyond 512 bytes is left for a further event.
            m_socket.Read(buffer, sizeof buffer);
            reads.emplace_back(buffer, m_socket.LastCount());
            break;
        }
        default: break;
        }
    }

    wxSocketClient m_socket;
};

} // namespace

TEST(ScriptedServer, PausedWritesAreSeparateReadsOfAWxSocket)
{
    ScriptedServer server;
    server.Accept().SendInWrites({"text\xff", "\xfd", "\x18more"}, Ms(200)).Close().Start();
    WxClient client(server.Port());
    // Waiting for the loss, which follows the last write, means that reads is complete when it is
    // compared.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return client.lost; }));
    EXPECT_EQ(client.reads, (std::vector<std::string>{"text\xff", "\xfd", "\x18more"}));
    EXPECT_EQ(server.Error(), "");
}

TEST(ScriptedServer, UnansweredPortKeepsAWxSocketConnecting)
{
    testsupport::UnansweredPort port;
    WxClient client(port.Port());
    // The event loop has to run here, or both flags would stay false whatever the socket did.
    testsupport::Pump(500);
    EXPECT_FALSE(client.connected);
    EXPECT_FALSE(client.lost);
}
