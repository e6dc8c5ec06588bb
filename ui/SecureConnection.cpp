// The main window's side of secure connections: the question about a certificate that no trusted
// authority vouches for, the player's lasting trust in it, and what the status bar says.
#include "ui/Ombrel.h"

#include "dialogs/untrustedcertificate.h"
#include "session/CertificateTrust.h"
#include "session/Session.h"

wxString Ombrel::GameName() const
{
    return wxString::Format("%s:%u", m_tlsHost, static_cast<unsigned>(m_tlsPort));
}

bool Ombrel::SessionCertificate(const CertificateCheck& check)
{
    const CertificateTrust::Verdict verdict = CertificateTrust(*m_config).Judge(m_tlsHost, m_tlsPort, check);
    m_certificateVerified =
        verdict == CertificateTrust::Verdict::Verified || verdict == CertificateTrust::Verdict::Remembered;
    if (m_certificateVerified) return true;
    m_questionedCertificate = check;
    m_certificateChanged = verdict == CertificateTrust::Verdict::Changed;
    // A dialog runs its own event loop: opened inside the socket handler, the loss of the connection would
    // be handled inside it. So it opens afterwards.
    CallAfter(&Ombrel::AskAboutCertificate, m_connectAttempt);
    return false;
}

void Ombrel::AskAboutCertificate(size_t attempt)
{
    if (attempt != m_connectAttempt || !m_session->IsOpen()) return;
    auto* dialog = new UntrustedCertificate(this, GameName(), m_questionedCertificate, m_certificateChanged);
    const int choice = dialog->ShowModal();
    dialog->Destroy();
    // The server may have hung up while the question was open; then there is nothing left to decide.
    if (attempt != m_connectAttempt || !m_session->IsOpen()) return;
    if (choice == UntrustedCertificate::ID_ALWAYS_TRUST) {
        if (!CertificateTrust(*m_config).Remember(m_tlsHost, m_tlsPort, m_questionedCertificate.fingerprint))
            ReportSaveFailure(*m_config);
        m_certificateVerified = true;
    }
    if (choice == UntrustedCertificate::ID_ALWAYS_TRUST || choice == UntrustedCertificate::ID_CONNECT_ONCE) {
        m_session->TrustCertificate();
        return;
    }
    m_session->Close();
    SetDisconnectedState();
    WriteNote(wxString::Format(_("The connection to %s was closed: its certificate is not trusted."), GameName()));
}

wxString Ombrel::ConnectedStatus() const
{
    if (!m_session->IsSecure()) return "Connected!";
    const wxString protocol = m_session->SecurityDescription().BeforeFirst(',');
    return m_certificateVerified ? "Connected! Secure (" + protocol + ")"
                                 : "Connected! Encrypted, certificate not verified (" + protocol + ")";
}
