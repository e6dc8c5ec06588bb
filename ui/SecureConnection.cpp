// A tab's side of secure connections: the question about a certificate that no trusted authority vouches
// for.
#include "dialogs/SettingsOwner.h"
#include "dialogs/untrustedcertificate.h"
#include "ui/GamePanel.h"
#include "ui/Ombrel.h"

// A dialog runs its own event loop: opened inside the socket handler, the loss of the connection would be
// handled inside it. So it opens afterwards.
void GamePanel::GameAsksAboutCertificate() { CallAfter(&GamePanel::AskAboutCertificate, m_connectAttempt); }

void GamePanel::AskAboutCertificate(size_t attempt)
{
    if (attempt != m_connectAttempt || !m_game->IsOpen()) return;
    auto* dialog = new UntrustedCertificate(this, m_game->Address(), m_game->QuestionedCertificate(),
                                            m_game->CertificateChanged());
    const int choice = dialog->ShowModal();
    dialog->Destroy();
    // The server may have hung up, or another connection begun, while the question was open.
    if (attempt != m_connectAttempt) return;
    GameSession::CertificateAnswer answer = GameSession::CertificateAnswer::Refuse;
    if (choice == UntrustedCertificate::ID_ALWAYS_TRUST) answer = GameSession::CertificateAnswer::AlwaysTrust;
    if (choice == UntrustedCertificate::ID_CONNECT_ONCE) answer = GameSession::CertificateAnswer::ConnectOnce;
    if (!m_game->AnswerCertificate(answer)) ReportSaveFailure(*m_frame.GetSettingsStore());
}
