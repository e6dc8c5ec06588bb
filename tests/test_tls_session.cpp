// Secure connections through the main window, against local TLS servers on 127.0.0.1 in front of scripted
// ones, with certificates made by the test.
#include "dialogs/untrustedcertificate.h"
#include "output/OutputView.h"
#include "session/CertificateTrust.h"
#include "session/Session.h"
#include "session/WorldList.h"
#include "telnet/TlsEngine.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TlsTestServer.h"
#include "tests/support/Zlib.h"
#include "ui/Ids.h"

#include <wx/checkbox.h>
#include <wx/socket.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

using testsupport::ScriptedServer;
using testsupport::TestCertificates;
using testsupport::TlsFront;
using testsupport::WaitUntil;
using Ms = std::chrono::milliseconds;

namespace {

// Answers the certificate dialog with a choice, after noting what it showed.
class AnswerCertificate : public wxExpectModalBase<UntrustedCertificate, AnswerCertificate>
{
public:
    // The heading pointer may be null when a test does not look at the text. Otherwise the string
    // it points to must outlive the dialog.
    AnswerCertificate(int choice, wxString* heading) : m_choice(choice), m_heading(heading) {}

protected:
    // Runs in place of the modal loop, and what it returns becomes the result of ShowModal, so
    // m_choice has to be the id of one of the dialog's answers. The method is const, which is why
    // the heading goes out through a pointer.
    int OnInvoked(UntrustedCertificate* dialog) const override
    {
        // The cast gives null when the dialog has no static text with this id. The heading then
        // stays as it was, and the test fails on its comparison instead of crashing here.
        auto* label = wxDynamicCast(wxWindow::FindWindowById(UntrustedCertificate::ID_HEADING, dialog), wxStaticText);
        if (label && m_heading) *m_heading = label->GetLabel();
        return m_choice;
    }

private:
    int m_choice;
    wxString* m_heading;
};

} // namespace

// Gives each test a main window, a temporary folder with certificates of its own, and trust in the
// authority that signs them. The trust is set through static functions of TlsEngine, so it belongs
// to the whole process and not to the window. That is why it is dropped both before and after a
// test.
class SecureConnection : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        TlsEngine::ForgetAuthorityFiles();
        std::string error;
        // A fatal failure here keeps the test body from running, so a broken set-up is not
        // mistaken for a certificate that was refused.
        ASSERT_TRUE(TlsEngine::TrustAuthorityFile(m_certificates.AuthorityFile(), &error)) << error;
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        TlsEngine::ForgetAuthorityFiles();
    }

    OutputView* Output() { return Find<OutputView>(ID_OUTPUT); }
    wxString Shown() { return Output()->GetValue(); }
    wxString Status() { return m_frame->GetStatusBar()->GetStatusText(0); }
    wxTextCtrl* Input() { return Find<wxTextCtrl>(ID_INPUT); }

    void ConnectTo(int port, const wxString& secureHost)
    {
        wxIPV4address address;
        address.Hostname("127.0.0.1");
        address.Service(static_cast<unsigned short>(port));
        m_frame->GetStatusBar()->SetStatusText("", 0);   // so that the end of this attempt can be seen
        ASSERT_TRUE(m_frame->ConnectTo(address, secureHost));
    }
    // Searches the whole output, not just what the latest connection added. Tests that connect
    // more than once therefore have the game send a different text each time, such as "one", "two"
    // and "three".
    bool Shows(const wxString& text, int ms = 10000)
    {
        return WaitUntil([&] { return Shown().Contains(text); }, ms);
    }
    // Depends on ConnectTo having blanked the field. Without that, a second attempt would find the
    // "Disconnected!" of the first one and return at once.
    bool Disconnected(int ms = 10000)
    {
        return WaitUntil([&] { return Status() == "Disconnected!"; }, ms);
    }

    // Must stay declared before m_certificates, whose initialiser uses the folder's path. Members
    // are built in order of declaration and destroyed in reverse, so the folder also outlives the
    // certificates.
    testsupport::TempDir m_folder;
    TestCertificates m_certificates{m_folder.Path().utf8_string()};
};

TEST_F(SecureConnection, ATrustedGameIsPlayedSecurelyWithoutQuestions)
{
    const auto identity = m_certificates.Server("game", "DNS:localhost");
    ScriptedServer game;
    game.Accept().Send("Welcome to the \x1b[1;31mgame\x1b[0m\r\n").ReceiveLine("look").Send("A quiet room.\r\n").Start();
    // The player's side connects to the port of the front, which ends TLS and passes the plain
    // bytes on to the game's own port.
    TlsFront front(identity, game.Port());

    // As a player does it: Quick Connect, the box ticked with the mouse, OK.
    bool ticked = false;
    // Has to be in place before the tool event below is processed, because the dialog opens and
    // closes inside that call.
    testsupport::ShowNextForReal answer([&](wxDialog* dialog) {
        testsupport::FindById<wxTextCtrl>(dialog, 10016)->ChangeValue("localhost");
        testsupport::FindById<wxTextCtrl>(dialog, 10017)->ChangeValue(wxString::Format("%d", front.Port()));
        auto* box = testsupport::FindById<wxCheckBox>(dialog, 10200);
        // The simulated click goes to a place on the screen, so the dialog must be drawn there
        // first. If it never is, ticked stays false and the test says so after the dialog has
        // closed.
        if (testsupport::WaitUntilDrawn(dialog)) {
            wxUIActionSimulator mouse;
            mouse.MouseMove(box->GetScreenRect().GetLeftTop() + wxPoint(8, box->GetSize().y / 2));
            mouse.MouseClick();
            // The click comes back as an event of the window system, so the box changes only once
            // events have been handled.
            ticked = WaitUntil([&] { return box->GetValue(); }, 5000);
        }
        // Sent whether or not the box was ticked, so that the modal dialog gets its answer either
        // way and the test can go on to report.
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(dialog->FindWindow(wxID_OK));
        dialog->ProcessWindowEvent(ok);
    });
    wxCommandEvent click(wxEVT_TOOL, ID_TOOL_CONNECT);
    m_frame->ProcessWindowEvent(click);
    ASSERT_TRUE(answer.Shown());
    ASSERT_TRUE(ticked) << "the box could not be ticked";
    // The game changes colour in the middle of this sentence, so finding it whole also shows that
    // the escape sequences were taken out of the text.
    ASSERT_TRUE(Shows("Welcome to the game")) << Shown() << front.LastError();
    EXPECT_TRUE(Status().StartsWith("Connected! Secure (TLSv1.3")) << Status();
    Type("look");
    EXPECT_TRUE(Shows("A quiet room."));
    EXPECT_TRUE(game.WaitDone());
    EXPECT_EQ(game.Error(), "");
}

TEST_F(SecureConnection, AnUntrustedCertificateAsksAndConnectsThisTimeOnly)
{
    // The name matches the host, so the question can only come from the last argument: it makes a
    // certificate that the trusted authority does not vouch for.
    const auto identity = m_certificates.Server("self", "DNS:localhost", true);
    ScriptedServer game;
    // One script serves two connections in turn. The first ends when the game receives "bye" and
    // closes, which is what the wait for the disconnection relies on.
    game.Accept().Send("Welcome\r\n").ReceiveLine("bye").Close().Accept().Send("Again\r\n").Start();
    TlsFront front(identity, game.Port());

    wxString heading;
    wxTEST_DIALOG(
        {
            ConnectTo(front.Port(), "localhost");
            ASSERT_TRUE(Shows("Welcome")) << Shown();
            // Until the player answered, nothing of the game was shown.
        },
        AnswerCertificate(UntrustedCertificate::ID_CONNECT_ONCE, &heading));
    EXPECT_EQ(heading, wxString::Format("The certificate of localhost:%d is not trusted.", front.Port()));
    EXPECT_TRUE(Status().Contains("not verified")) << Status();
    // The whole of it fits its field in a window of the default size.
    wxStatusBar* bar = m_frame->GetStatusBar();
    wxRect field;
    ASSERT_TRUE(bar->GetFieldRect(0, field));
    EXPECT_LE(bar->GetTextExtent(Status()).x, field.width) << Status();
    Type("bye");
    ASSERT_TRUE(Disconnected());

    // "This time" means once: the next connection asks again.
    wxTEST_DIALOG(
        {
            ConnectTo(front.Port(), "localhost");
            ASSERT_TRUE(Shows("Again")) << Shown();
        },
        AnswerCertificate(UntrustedCertificate::ID_CONNECT_ONCE, nullptr));
}

TEST_F(SecureConnection, CancelClosesTheConnectionAndShowsNothingOfTheGame)
{
    // Here only the name is wrong: the certificate is made for other.example, while the connection
    // asks for localhost.
    const auto identity = m_certificates.Server("wrong", "DNS:other.example");
    ScriptedServer game;
    game.Accept().Send("secret banner\r\n").Start();
    TlsFront front(identity, game.Port());

    wxTEST_DIALOG(
        {
            ConnectTo(front.Port(), "localhost");
            ASSERT_TRUE(WaitUntil([&] { return Status() == "Disconnected!"; }, 10000));
        },
        AnswerCertificate(wxID_CANCEL, nullptr));
    // The condition is never true, so this just handles events for 200 ms. Text that arrived late
    // would be in the output before the checks that it is absent.
    WaitUntil([] { return false; }, 200);
    EXPECT_FALSE(Shown().Contains("secret banner")) << Shown();
    EXPECT_TRUE(Shown().Contains("not trusted")) << Shown();
    EXPECT_FALSE(m_frame->IsConnected());
}

TEST_F(SecureConnection, AlwaysTrustRemembersTheCertificateAndAChangedOneAsksAgain)
{
    const auto first = m_certificates.Server("first", "DNS:localhost", true);
    const auto second = m_certificates.Server("second", "DNS:localhost", true);
    ScriptedServer game;
    game.Accept().Send("one\r\n").ReceiveLine("bye").Close()
        .Accept().Send("two\r\n").ReceiveLine("bye").Close()
        .Accept().Send("three\r\n").Start();
    // One identity for each connection, in order. The first two show the same certificate and the
    // third another one for the same name and port, so only the certificate itself can cause the
    // last question.
    TlsFront front({first, first, second}, game.Port());

    wxTEST_DIALOG(
        {
            ConnectTo(front.Port(), "localhost");
            ASSERT_TRUE(Shows("one")) << Shown();
        },
        AnswerCertificate(UntrustedCertificate::ID_ALWAYS_TRUST, nullptr));
    EXPECT_TRUE(Status().StartsWith("Connected! Secure")) << Status();
    Type("bye");
    ASSERT_TRUE(Disconnected());
    const wxString key = CertificateTrust::KeyFor("localhost", static_cast<unsigned short>(front.Port()));
    // A key that was never written reads as an empty string of length 0, so this also fails when
    // the choice was not stored at all.
    EXPECT_EQ(m_frame->GetSettingsStore()->Config().Read(key, wxString()).length(), 95u);

    // The same certificate again: no question.
    ConnectTo(front.Port(), "localhost");
    // No expected dialog is set up around this connection, so there is nothing here to answer a
    // question if one came.
    ASSERT_TRUE(Shows("two")) << Shown();
    Type("bye");
    ASSERT_TRUE(Disconnected());

    // Another certificate for the same game: asked again, saying it changed.
    wxString heading;
    wxTEST_DIALOG(
        {
            ConnectTo(front.Port(), "localhost");
            ASSERT_TRUE(Disconnected());
        },
        AnswerCertificate(wxID_CANCEL, &heading));
    EXPECT_TRUE(heading.Contains("has changed since you chose to trust it")) << heading;
    EXPECT_FALSE(Shown().Contains("three"));
}

TEST_F(SecureConnection, APlainPortReachedWithTlsIsNamed)
{
    ScriptedServer game;
    // The client connects straight to the game, so this greeting arrives where it expects the
    // answer to its TLS hello. The pause keeps the game from closing right behind it.
    game.Accept().Send("Welcome! Name?\r\n").Sleep(Ms(3000)).Start();
    ConnectTo(game.Port(), "localhost");
    ASSERT_TRUE(Disconnected());
    EXPECT_TRUE(Shows("without TLS")) << Shown();
    EXPECT_TRUE(Shows("Secure connection (TLS)")) << Shown();
}

TEST_F(SecureConnection, ATlsPortReachedWithoutTlsIsNamed)
{
    const auto identity = m_certificates.Server("game", "DNS:localhost");
    ScriptedServer game;
    game.Accept().Start();
    TlsFront front(identity, game.Port());
    // With an empty host the client speaks plainly and waits for a greeting, while the TLS server
    // waits for a hello. Neither says anything until the player types.
    ConnectTo(front.Port(), "");
    ASSERT_TRUE(WaitUntil([&] { return m_frame->IsConnected(); }));
    Type("look");   // the TLS server takes this for a broken hello and hangs up
    ASSERT_TRUE(Disconnected());
    EXPECT_TRUE(Shows("Secure connection (TLS)")) << Shown();
}

TEST_F(SecureConnection, AStalledHandshakeTimesOut)
{
    const auto identity = m_certificates.Server("game", "DNS:localhost");
    // No game is started behind this front. Port 1 only fills the argument, since the handshake
    // never gets as far as the game.
    TlsFront front(identity, 1, TlsFront::Mode::StallInHandshake);
    Session::SetHandshakeTimeout(Ms(700));
    ConnectTo(front.Port(), "localhost");
    // Kept in a variable because the timeout is static and would reach later tests. An ASSERT
    // placed here would return on failure before the default is restored.
    const bool ended = Disconnected();
    Session::SetHandshakeTimeout(Session::kDefaultHandshakeTimeout);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(Shows("did not finish")) << Shown();
    // The window answered all along, and knows the connection is gone.
    Type("hello");
    EXPECT_TRUE(Shows("not connected: command not sent")) << Shown();
}

TEST_F(SecureConnection, TextSplitAcrossTlsRecordsArrivesWhole)
{
    const auto identity = m_certificates.Server("game", "DNS:localhost");
    std::string text;
    // Colour sequences and telnet commands, cut by records of three bytes.
    for (int i = 0; i < 50; ++i) text += "\x1b[1;32mLine " + std::to_string(i) + " \xff\xf1green\x1b[0m\r\n";
    ScriptedServer game;
    game.Accept().Send(text).Start();
    // Records of three bytes spread the seven bytes of each "\x1b[1;32m" over at least three
    // records, so no colour sequence arrives in one piece.
    TlsFront front(identity, game.Port(), TlsFront::Mode::Relay, 3);
    ConnectTo(front.Port(), "localhost");
    ASSERT_TRUE(Shows("Line 49 green", 30000)) << Shown();
    wxString expected;
    for (int i = 0; i < 50; ++i) expected += wxString::Format("Line %d green\n", i);
    EXPECT_TRUE(Shown().EndsWith(expected)) << Shown();
}

TEST_F(SecureConnection, ASavedGameMarkedSecureConnectsWithTls)
{
    const auto identity = m_certificates.Server("game", "DNS:localhost");
    ScriptedServer game;
    game.Accept().Send("Welcome to the saved game\r\n").Start();
    TlsFront front(identity, game.Port());
    SettingsStore& store = *m_frame->GetSettingsStore();
    WorldList list = WorldList::Read(store.Config());
    // The true marks the game as secure, and the empty braces mean that it has no saved
    // characters. This is why ConnectToGame gets an empty character name below.
    list.worlds.push_back({"Secure Game", "localhost", wxString::Format("%d", front.Port()), true, {}});
    list.Write(store.Config());

    ASSERT_TRUE(m_frame->ConnectToGame("Secure Game", ""));
    ASSERT_TRUE(Shows("Welcome to the saved game")) << Shown() << front.LastError();
    // Exactly one connection reached the front, so the program did not try without TLS first.
    EXPECT_EQ(front.Accepted(), 1);
    EXPECT_TRUE(Status().StartsWith("Connected! Secure (TLSv1.")) << Status();
}

TEST_F(SecureConnection, CompressionIsNegotiatedAndInflatedInsideTls)
{
    const auto identity = m_certificates.Server("game", "DNS:localhost");
    std::string text;
    for (int i = 0; i < 200; ++i) text += "\x1b[1;32mLine " + std::to_string(i) + " green\x1b[0m\r\n";
    ScriptedServer game;
    // The telnet exchange is IAC WILL 86 from the game, three bytes of answer, then the
    // subnegotiation for option 86 (MCCP2). The compressed stream starts with the very next byte
    // after IAC SE. Waiting for the answer keeps the game from compressing before the client has
    // agreed.
    game.Accept()
        .Send("\xff\xfb\x56plain before\r\n")
        .ReceiveBytes(3)
        .Send("\xff\xfa\x56\xff\xf0" + testsupport::Deflate(text))   // finished: plain bytes follow
        .ReceiveLine("look")
        .Send("A quiet room.\r\n")
        .Start();
    // Records of 7 bytes cut the compressed stream and its start everywhere.
    TlsFront front(identity, game.Port(), TlsFront::Mode::Relay, 7);
    ConnectTo(front.Port(), "localhost");
    ASSERT_TRUE(Shows("Line 199 green", 30000)) << Shown() << front.LastError();
    // The plain line and the inflated ones are compared as one string, so a byte lost or added at
    // the switch to compression would show.
    wxString expected = "plain before\n";
    for (int i = 0; i < 200; ++i) expected += wxString::Format("Line %d green\n", i);
    EXPECT_TRUE(Shown().Contains(expected)) << Shown();
    // The answer to this comes uncompressed, so it can be read only if the client went back to
    // plain bytes where the stream ended.
    Type("look");
    EXPECT_TRUE(Shows("A quiet room."));
    ASSERT_TRUE(game.WaitDone());
    EXPECT_EQ(game.Error(), "");
    EXPECT_EQ(game.Received().substr(0, 3), "\xff\xfd\x56");   // the client agreed, inside TLS
}
