// Trusted certificates per game in the settings, and the dialog that asks the player about one.
#include "dialogs/untrustedcertificate.h"
#include "session/CertificateTrust.h"
#include "telnet/TlsEngine.h"
#include "tests/test_dialog_fixture.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using testsupport::FindById;
using testsupport::ShowModalForReal;
using testsupport::TempDir;

namespace {

// Leaves trusted at its default, so a test that wants a verified certificate sets it and clears
// the problems itself.
CertificateCheck Untrusted(const std::string& fingerprint)
{
    CertificateCheck check;
    check.fingerprint = fingerprint;
    check.problems = {"The certificate is self-signed: no authority this computer trusts vouches for it.",
                      "The certificate expired on Dec 14 08:43:33 2026 GMT."};
    check.subject = "CN = localhost";
    check.issuer = "CN = localhost";
    check.validUntil = "Dec 14 08:43:33 2026 GMT";
    return check;
}

// Gives 32 pairs joined by colons, the shape of a SHA-256 fingerprint: 'A' becomes "A0:A0:...:A0",
// 95 characters long.
std::string Fingerprint(char digit)
{
    std::string text;
    // The std::string comes first so that + appends; digit + "0" alone would be pointer
    // arithmetic.
    for (int i = 0; i < 32; ++i) text += std::string(i ? ":" : "") + digit + "0";
    return text;
}

// The settings live in a file under m_dir, which is built before SetUp and destroyed after
// TearDown, so the directory outlasts the use of the frame.
class CertificateTrustTest : public testing::Test
{
protected:
    void SetUp() override { m_frame = new SettingsFrame(m_dir.File("ombrel.cfg")); }
    void TearDown() override { m_frame->Destroy(); }

    TempDir m_dir;
    SettingsFrame* m_frame = nullptr;
};

} // namespace

TEST(CertificateTrustKey, EveryHostGetsAKeyOfItsOwnUnderCertificates)
{
    // Host names do not depend on case, so the key is in lower case; the port follows an
    // underscore.
    EXPECT_EQ(CertificateTrust::KeyFor("Game.Example.ORG", 4000), "/Certificates/game.example.org_4000");
    EXPECT_EQ(CertificateTrust::KeyFor("127.0.0.1", 23), "/Certificates/127.0.0.1_23");
    EXPECT_EQ(CertificateTrust::KeyFor("::1", 6666), "/Certificates/%3A%3A1_6666");
    // Separators and the settings format's own characters cannot reach another group or key.
    EXPECT_EQ(CertificateTrust::KeyFor("../General/x=y", 1), "/Certificates/..%2Fgeneral%2Fx%3Dy_1");
    EXPECT_EQ(CertificateTrust::KeyFor(wxString::FromUTF8("h\xc3\xa9 te"), 1), "/Certificates/h%C3%A9%20te_1");
}

TEST_F(CertificateTrustTest, AskedAgainOnlyForAnotherCertificateOfTheSameGame)
{
    CertificateTrust trust(m_frame->Store());
    const CertificateCheck first = Untrusted(Fingerprint('A'));
    CertificateCheck verified = Untrusted(Fingerprint('B'));
    verified.trusted = true;
    verified.problems.clear();

    // A certificate that passes its checks needs no stored entry.
    EXPECT_EQ(trust.Judge("localhost", 4000, verified), CertificateTrust::Verdict::Verified);
    EXPECT_EQ(trust.Judge("localhost", 4000, first), CertificateTrust::Verdict::Unknown);
    ASSERT_TRUE(trust.Remember("localhost", 4000, first.fingerprint));

    // Kept in the file, for the next start.
    m_frame->Reopen();
    // A second object is built on the store as it is after Reopen, so nothing the first one held
    // in memory can give the answer.
    CertificateTrust reopened(m_frame->Store());
    EXPECT_EQ(reopened.Judge("localhost", 4000, first), CertificateTrust::Verdict::Remembered);
    EXPECT_EQ(reopened.Judge("LOCALHOST", 4000, first), CertificateTrust::Verdict::Remembered);
    // Changed needs an entry for the same host and port with another fingerprint. Port 4001 and
    // the host "other" have no entry, so the same certificate is Unknown there.
    EXPECT_EQ(reopened.Judge("localhost", 4000, Untrusted(Fingerprint('C'))), CertificateTrust::Verdict::Changed);
    EXPECT_EQ(reopened.Judge("localhost", 4001, first), CertificateTrust::Verdict::Unknown);
    EXPECT_EQ(reopened.Judge("other", 4000, first), CertificateTrust::Verdict::Unknown);

    // A value that is no fingerprint (edited by hand, damaged) is not taken for a changed certificate.
    m_frame->Store().Config().Write(CertificateTrust::KeyFor("localhost", 4000), "not a fingerprint");
    // The same object sees the value just written past it, so Judge must read the settings on each
    // call.
    EXPECT_EQ(reopened.Judge("localhost", 4000, first), CertificateTrust::Verdict::Unknown);
}

TEST_F(CertificateTrustTest, TheDialogShowsWhyAndTheFingerprintAndReturnsTheChoice)
{
    const CertificateCheck check = Untrusted(Fingerprint('A'));
    struct Case
    {
        // Passed to the dialog, where it selects the heading and adds a line about the new
        // certificate to the problems.
        bool changed;
        // The button to press, whose id the modal dialog must return.
        int button;
        const char* heading;
    };
    const Case cases[] = {
        {false, UntrustedCertificate::ID_CONNECT_ONCE, "The certificate of localhost:4000 is not trusted."},
        {false, UntrustedCertificate::ID_ALWAYS_TRUST, "The certificate of localhost:4000 is not trusted."},
        {true, wxID_CANCEL, "The certificate of localhost:4000 has changed since you chose to trust it."},
    };
    for (const Case& c : cases) {
        auto* dialog = new UntrustedCertificate(m_frame, "localhost:4000", check, c.changed);
        EXPECT_EQ(FindById<wxStaticText>(dialog, UntrustedCertificate::ID_HEADING)->GetLabel(), c.heading);
        const wxString problems = FindById<wxStaticText>(dialog, UntrustedCertificate::ID_PROBLEMS)->GetLabel();
        EXPECT_TRUE(problems.Contains("self-signed")) << problems;
        EXPECT_TRUE(problems.Contains("expired on Dec 14")) << problems;
        EXPECT_EQ(problems.Contains("new certificate"), c.changed) << problems;
        wxString shown = FindById<wxTextCtrl>(dialog, UntrustedCertificate::ID_FINGERPRINT)->GetValue();
        // The dialog breaks the fingerprint into lines by putting a newline where a colon was, so
        // turning newlines back into colons must give the whole text.
        shown.Replace("\n", ":");
        EXPECT_EQ(shown, Fingerprint('A'));
        EXPECT_EQ(FindById<wxButton>(dialog, UntrustedCertificate::ID_CONNECT_ONCE)->GetLabel(), "Connect this time");
        EXPECT_EQ(FindById<wxButton>(dialog, UntrustedCertificate::ID_ALWAYS_TRUST)->GetLabel(),
                  "Always trust this certificate for this game");
        auto* cancel = FindById<wxButton>(dialog, wxID_CANCEL);
        EXPECT_EQ(cancel->GetLabel(), "Cancel");
        EXPECT_EQ(dialog->GetDefaultItem(), cancel);   // Enter alone never trusts a certificate

        // The click is sent as a command event to the button itself and travels up to the dialog's
        // handlers from there, as a real press would.
        const int result = ShowModalForReal(dialog, [&] {
            wxCommandEvent click(wxEVT_BUTTON, c.button);
            click.SetEventObject(FindById<wxButton>(dialog, c.button));
            FindById<wxButton>(dialog, c.button)->ProcessWindowEvent(click);
        });
        EXPECT_EQ(result, c.button);
        // Ending the modal loop only hides a dialog, so each case destroys its own.
        dialog->Destroy();
    }
}

// In a wxStaticText label an ampersand marks a mnemonic, so text from a certificate or a host name
// must be escaped before it is shown.
TEST_F(CertificateTrustTest, TheDialogShowsWhatTheCertificateSaysAsItIsWithEveryAmpersand)
{
    CertificateCheck check = Untrusted(Fingerprint('B'));
    check.problems = {"The certificate is for fish&chips.example, not for localhost."};
    check.subject = "O = Fish & Chips, CN = fish&chips.example";
    check.issuer = "CN = R&D Authority";
    auto* dialog = new UntrustedCertificate(m_frame, "R&D:4000", check, false);
    // GetLabelText drops mnemonic marks and turns "&&" into "&". A label set to "R&D" unescaped
    // would come back as "RD", while "R&&D" comes back as "R&D".
    const auto shown = [&](wxWindowID id) { return FindById<wxStaticText>(dialog, id)->GetLabelText(); };
    EXPECT_EQ(shown(UntrustedCertificate::ID_HEADING), "The certificate of R&D:4000 is not trusted.");
    EXPECT_EQ(shown(UntrustedCertificate::ID_PROBLEMS),
              wxString::FromUTF8("\u2022 The certificate is for fish&chips.example, not for localhost."));
    EXPECT_EQ(shown(UntrustedCertificate::ID_DETAILS), "O = Fish & Chips, CN = fish&chips.example");
    bool issuerShown = false;
    // The issuer is looked for by its text among the dialog's direct children, because the test
    // has no id to find it by.
    for (wxWindow* child : dialog->GetChildren()) {
        auto* text = dynamic_cast<wxStaticText*>(child);
        issuerShown = issuerShown || (text && text->GetLabelText() == "CN = R&D Authority");
    }
    EXPECT_TRUE(issuerShown);
    dialog->Destroy();
}
