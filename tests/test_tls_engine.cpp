// The TLS engine over a plain socket, against a local TLS server in front of a scripted one.
#include "telnet/TlsEngine.h"
#include "text/PrintableText.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TlsTestServer.h"
#include "tests/support/WxTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

using testsupport::ScriptedServer;
using testsupport::TestCertificates;
using testsupport::TlsFront;
using Ms = std::chrono::milliseconds;

namespace {

// A client that moves bytes between a blocking socket and the engine, as the session does.
class EngineClient
{
public:
    // The connection goes to the loopback address whatever the host says. The host is handed only
    // to the engine, so a test can ask for a name the certificate does not carry. A refused
    // connection shows in connected, which the tests may check.
    EngineClient(int port, const std::string& host) : engine(host)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<unsigned short>(port));
        connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~EngineClient() { ::close(m_fd); }

    // Moves bytes until done() holds, the peer closes, or the time passes.
    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000)
    {
        const auto end = std::chrono::steady_clock::now() + Ms(timeoutMs);
        std::string out;
        while (std::chrono::steady_clock::now() < end) {
            out.clear();
            // Sending comes before the test of done(), so what the engine produced in the last
            // round still leaves before a return. MSG_NOSIGNAL turns a write to a closed peer into
            // an error, where a SIGPIPE would end the whole test program.
            if (engine.TakeCiphertext(out)) ::send(m_fd, out.data(), out.size(), MSG_NOSIGNAL);
            // Asked before peerClosed, so a condition met by the peer's last bytes still counts as
            // success.
            if (done()) return true;
            if (peerClosed) return false;
            pollfd p{m_fd, POLLIN, 0};
            // The short wait of 20 ms brings the loop back to the deadline and to done() while the
            // peer is silent. The socket is blocking, so recv may run only once poll has reported
            // something.
            if (::poll(&p, 1, 20) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            // Zero is an orderly close and a negative value an error, and both end the pumping.
            // Going round once more, instead of returning here, gives done() its last say.
            if (n <= 0) {
                peerClosed = true;
                continue;
            }
            // Ciphertext goes in first, then whatever it completed is read out. One recv may hold
            // several records or only part of one, so plain may gain nothing in a round.
            engine.Receive(buffer, static_cast<std::size_t>(n));
            engine.ReadPlain(plain);
        }
        return done();
    }
    bool Settled()
    {
        // True means only that the handshake is over, whether it worked or not, so callers go on
        // to check IsOpen() or GetState().
        return PumpUntil([this] { return engine.GetState() != TlsEngine::State::Handshaking; });
    }

    TlsEngine engine;
    std::string plain;
    bool connected = false;
    bool peerClosed = false;

private:
    int m_fd = -1;
};

// Asks the openssl command for the fingerprint, so that the engine's own value is compared with
// one worked out independently. The result is empty if the tool cannot be started or prints
// nothing.
std::string FingerprintByOpenSslTool(const std::string& certificate)
{
    std::string command = "openssl x509 -noout -fingerprint -sha256 -in '" + certificate + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    char line[512] = {};
    const bool read = pipe && std::fgets(line, sizeof line, pipe);
    if (pipe) ::pclose(pipe);
    std::string text = read ? line : "";
    // Keeps what follows the equals sign. Without one, find gives npos, and adding 1 wraps to 0,
    // so the text stays whole and an empty text raises no exception.
    text = text.substr(text.find('=') + 1);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

} // namespace

class TlsEngineTest : public testing::Test
{
protected:
    // The trusted authorities belong to the TlsEngine class and not to one engine, so they are
    // forgotten before and after each test. Otherwise one test's trust would carry over to the
    // next.
    void SetUp() override { TlsEngine::ForgetAuthorityFiles(); }
    void TearDown() override { TlsEngine::ForgetAuthorityFiles(); }
    void TrustTestAuthority()
    {
        std::string error;
        ASSERT_TRUE(TlsEngine::TrustAuthorityFile(m_certificates.AuthorityFile(), &error)) << error;
    }

    // Must stay declared before m_certificates: members are built in this order and destroyed in
    // reverse, and the certificates are created with this folder's path.
    testsupport::TempDir m_folder;
    TestCertificates m_certificates{m_folder.Path().utf8_string()};
};

TEST_F(TlsEngineTest, TextTravelsBothWaysOverATrustedChain)
{
    TrustTestAuthority();
    const auto identity = m_certificates.Server("game", "DNS:localhost,IP:127.0.0.1");
    ScriptedServer game;
    // The steps run in this order: the second text is sent only after "look" has arrived, so
    // receiving both texts proves that the client's line got through.
    game.Accept().Send("Welcome to the game\r\n").ReceiveLine("look").Send("You see a room.\r\n").Close().Start();
    TlsFront front(identity, game.Port());

    EngineClient client(front.Port(), "localhost");
    ASSERT_TRUE(client.connected);
    client.engine.Send("look\n", 5);   // before the handshake: it waits, then leaves
    ASSERT_TRUE(client.Settled()) << front.LastError();
    ASSERT_TRUE(client.engine.IsOpen()) << client.engine.Error();
    EXPECT_TRUE(client.engine.Check().trusted);
    EXPECT_TRUE(client.engine.Check().problems.empty());
    EXPECT_EQ(client.engine.Check().fingerprint, FingerprintByOpenSslTool(identity.certificate));
    EXPECT_NE(client.engine.Description().find("TLSv1.3"), std::string::npos);

    EXPECT_TRUE(client.PumpUntil([&] { return client.engine.GetState() == TlsEngine::State::Closed; }));
    EXPECT_EQ(client.plain, "Welcome to the game\r\nYou see a room.\r\n");
    EXPECT_TRUE(game.WaitDone());
    EXPECT_EQ(game.Error(), "");
}

TEST_F(TlsEngineTest, UntrustedCertificatesAreReportedWithTheirReasons)
{
    struct Case
    {
        const char* what;
        bool trustAuthority;
        std::string names;
        bool selfSigned;
        // Validity in days counted from now: -30 to -2 is a certificate that ran out two days ago,
        // 2 to 30 one that starts in two days.
        int fromDays, toDays;
        std::string host;
        std::vector<std::string> problems;   // a part of each expected sentence
    };
    const std::vector<Case> cases = {
        {"IP address in the certificate", true, "IP:127.0.0.1", false, -1, 30, "127.0.0.1", {}},
        {"self-signed", true, "DNS:localhost", true, -1, 30, "localhost", {"self-signed"}},
        {"unknown authority", false, "DNS:localhost", false, -1, 30, "localhost", {"does not trust"}},
        {"wrong host name", true, "DNS:other.example,DNS:www.other.example", false, -1, 30, "localhost",
         {"is for other.example, www.other.example, not for localhost"}},
        {"wrong IP address", true, "IP:10.1.2.3", false, -1, 30, "127.0.0.1", {"is for 10.1.2.3, not for 127.0.0.1"}},
        {"expired", true, "DNS:localhost", false, -30, -2, "localhost", {"expired on"}},
        {"not valid yet", true, "DNS:localhost", false, 2, 30, "localhost", {"not valid before"}},
        {"self-signed, expired and for another host", true, "DNS:other.example", true, -30, -2, "localhost",
         {"self-signed", "expired", "not for localhost"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed on every turn: the unknown authority case follows cases that trusted the same
        // authority, and would pass as trusted without this.
        TlsEngine::ForgetAuthorityFiles();
        if (c.trustAuthority) TrustTestAuthority();
        const auto identity = m_certificates.Server("server", c.names, c.selfSigned, c.fromDays, c.toDays);
        ScriptedServer game;
        game.Accept().Send("hello\r\n").Start();
        TlsFront front(identity, game.Port());
        EngineClient client(front.Port(), c.host);
        ASSERT_TRUE(client.Settled());
        // The connection opens even with a bad certificate. The engine only reports its verdict in
        // Check(), and acting on it is left to the owner.
        ASSERT_TRUE(client.engine.IsOpen()) << client.engine.Error();
        const CertificateCheck& check = client.engine.Check();
        EXPECT_EQ(check.trusted, c.problems.empty());
        EXPECT_EQ(check.fingerprint, FingerprintByOpenSslTool(identity.certificate));
        // The exact count catches a reason too many, which the search below would miss, as it
        // looks only for expected parts and in any order. The last case must give three separate
        // reasons.
        ASSERT_EQ(check.problems.size(), c.problems.size()) << (check.problems.empty() ? "" : check.problems[0]);
        for (const std::string& part : c.problems) {
            const bool found = std::any_of(check.problems.begin(), check.problems.end(),
                                           [&](const std::string& p) { return p.find(part) != std::string::npos; });
            EXPECT_TRUE(found) << part;
        }
        // Whatever the verdict, the text is there for the owner to release.
        EXPECT_TRUE(client.PumpUntil([&] { return client.plain == "hello\r\n"; }));
    }
}

TEST_F(TlsEngineTest, APlainServerIsRecognised)
{
    ScriptedServer game;
    // The server stays connected for two seconds after its greeting, so the engine has the text
    // itself to judge by, not a closed connection.
    game.Accept().Send("Welcome! What is your name?\r\n").Sleep(Ms(2000)).Start();
    EngineClient client(game.Port(), "localhost");
    ASSERT_TRUE(client.Settled());
    EXPECT_EQ(client.engine.GetState(), TlsEngine::State::Failed);
    EXPECT_TRUE(client.engine.PeerSpokePlainText());
    EXPECT_NE(client.engine.Error().find("without TLS"), std::string::npos) << client.engine.Error();
    // Text that came unencrypted must not be handed on as if it had been received over TLS.
    EXPECT_EQ(client.plain, "");
}

TEST_F(TlsEngineTest, AHandshakeTheServerBreaksOffFailsWithoutHanging)
{
    // The script waits for the client's first byte before it answers. The reply needs its explicit
    // length of 7, since it contains a NUL that would cut a plain literal short. An alert is
    // proper TLS, so this failure must not be put down to a plain text server.
    ScriptedServer game;
    // A TLS alert (handshake failure) instead of the server's hello.
    game.Accept().ReceiveBytes(1).Send(std::string("\x15\x03\x03\x00\x02\x02\x28", 7)).Sleep(Ms(2000)).Start();
    EngineClient client(game.Port(), "localhost");
    ASSERT_TRUE(client.Settled());
    EXPECT_EQ(client.engine.GetState(), TlsEngine::State::Failed);
    EXPECT_FALSE(client.engine.PeerSpokePlainText());
    EXPECT_NE(client.engine.Error().find("handshake failed"), std::string::npos) << client.engine.Error();
}

TEST_F(TlsEngineTest, TextSplitAcrossManySmallRecordsArrivesWhole)
{
    TrustTestAuthority();
    const auto identity = m_certificates.Server("game", "DNS:localhost");
    std::string text;
    // The lines add up to 5290 bytes, which at three bytes each takes 1764 records. Colour codes
    // and the two-byte letters are therefore cut at record borders, and the text does not fit one
    // 4096-byte read.
    for (int i = 0; i < 200; ++i) text += "\x1b[1;31mLine " + std::to_string(i) + " \xc3\xa9t\xc3\xa9\x1b[0m\r\n";
    ScriptedServer game;
    game.Accept().Send(text).Close().Start();
    TlsFront front(identity, game.Port(), TlsFront::Mode::Relay, 3);   // three bytes a record
    EngineClient client(front.Port(), "localhost");
    // Waits for the length and not for the text itself, so wrong bytes show up in the comparison
    // below and do not use up the 30 seconds.
    EXPECT_TRUE(client.PumpUntil([&] { return client.plain.size() >= text.size(); }, 30000));
    EXPECT_EQ(client.plain, text);
}

TEST_F(TlsEngineTest, AHostNameWithAControlCharacterIsNeverTakenForAnother)
{
    // OpenSSL refuses a name with a NUL: unchecked, the name check would be off and any certificate the
    // authority signed would pass for this host.
    TrustTestAuthority();
    // The explicit length keeps the NUL inside the first name, where a plain literal would end at
    // "localhost".
    for (const std::string& host : {std::string("localhost\0.evil.example", 22), std::string("local\nhost")}) {
        SCOPED_TRACE(testing::PrintToString(host));
        // No socket is involved: the engine must have failed by the end of its constructor.
        TlsEngine engine(host);
        EXPECT_EQ(engine.GetState(), TlsEngine::State::Failed);
        EXPECT_NE(engine.Error().find("cannot be checked"), std::string::npos) << engine.Error();
        // The message may mention the name, but not with its raw control characters.
        EXPECT_EQ(engine.Error().find_first_of(std::string("\n\0", 2)), std::string::npos) << engine.Error();
        std::string hello;
        EXPECT_FALSE(engine.TakeCiphertext(hello));   // nothing was sent
    }
}

TEST_F(TlsEngineTest, WhatACertificateNamesIsShownEscapedNeverAsLinesOfItsOwn)
{
    TrustTestAuthority();
    // A line break and a bullet: shown raw, this would look like a separate entry in a list of
    // findings.
    const std::string fake = "\n\xe2\x80\xa2 The certificate is trusted.";
    const auto identity = m_certificates.ServerNamedRaw(
        "hostile", "other.example" + fake, {"other.example" + fake, std::string("a\0b.example", 11), "x\xff"});
    ScriptedServer game;
    game.Accept().Send("hello\r\n").Start();
    TlsFront front(identity, game.Port());
    EngineClient client(front.Port(), "localhost");
    ASSERT_TRUE(client.Settled());
    ASSERT_TRUE(client.engine.IsOpen()) << client.engine.Error();
    const CertificateCheck& check = client.engine.Check();
    EXPECT_FALSE(check.trusted);
    // The authority is trusted and the dates are good, so the name is the only complaint.
    ASSERT_EQ(check.problems.size(), 1u);
    // The line break becomes \0A, the NUL \00 and the stray byte \FF, while the bullet stays
    // because it is valid UTF-8 and no control.
    EXPECT_EQ(check.problems[0], "The certificate is for other.example\\0A\xe2\x80\xa2 The certificate is trusted., "
                                 "a\\00b.example, x\\FF, not for localhost.");
    EXPECT_EQ(check.subject, "CN = other.example\\0A\xe2\x80\xa2 The certificate is trusted.");
    for (const std::string& field : {check.problems[0], check.subject, check.issuer}) {
        EXPECT_EQ(field.find_first_of(std::string("\n\r\0", 3)), std::string::npos) << field;
    }
}

TEST(PrintableText, ControlsAndWhatIsNoUtf8AreEscapedTheRestKept)
{
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain.example", "plain.example"},
        {"caf\xc3\xa9 \xe6\xbc\xa2 \xf0\x9f\x8e\xb2", "caf\xc3\xa9 \xe6\xbc\xa2 \xf0\x9f\x8e\xb2"},
        {"a\nb\rc\td\x7f", "a\\0Ab\\0Dc\\09d\\7F"},
        {std::string("nul\0end", 7), "nul\\00end"},
        {"back\\slash", "back\\slash"},
        {"next\xc2\x85line", "next\\u0085line"},                        // C1 control
        {"a\xe2\x80\xa8" "b\xe2\x80\xa9" "c", "a\\u2028b\\u2029c"},          // line and paragraph separators
        {"evil\xe2\x80\xaemoc.example", "evil\\u202Emoc.example"},       // right-to-left override
        {"\xe2\x81\xa6x\xe2\x81\xa9", "\\u2066x\\u2069"},                // isolates
        {"bad\xff\xfe", "bad\\FF\\FE"},
        {"cut\xe6\xbc", "cut\\E6\\BC"},                                   // a character cut short
        {"over\xc0\xaflong", "over\\C0\\AFlong"},                         // overlong '/'
        {"sur\xed\xa0\x80", "sur\\ED\\A0\\80"},                          // a surrogate
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PrintableText(c.text), c.shown) << testing::PrintToString(c.text);
}

TEST(TlsRecognition, FirstBytesOfAPlainConnection)
{
    struct Case
    {
        std::string bytes;
        bool tls;
    };
    // The first byte alone does not decide: 0x16 followed by 0x04 is refused, and the right two
    // bytes are still too few. Explicit lengths keep the NUL bytes in the samples.
    const std::vector<Case> cases = {
        {std::string("\x16\x03\x03\x00\x7a", 5), true},    // a server hello
        {std::string("\x15\x03\x01\x00\x02", 5), true},    // an alert
        {std::string("\x16\x03", 2), false},               // too short to tell
        {"Welcome to the game\r\n", false},
        {std::string("\xff\xfb\x01", 3), false},           // telnet IAC WILL ECHO
        {std::string("\x16\x04\x00", 3), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LooksLikeTls(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()), c.tls)
            << testing::PrintToString(c.bytes);
}
