#pragma once

#include "dialogs/dialogbase.h"
#include "telnet/TlsEngine.h"

// Asked when a game's certificate is not vouched for by a trusted authority (or is not for its host),
// or differs from the one the player trusted before. Shows why and the SHA-256 fingerprint, which the
// player can compare with the one the game publishes. ShowModal returns ID_CONNECT_ONCE,
// ID_ALWAYS_TRUST or wxID_CANCEL; Cancel is the default, so Enter never trusts by accident.
class UntrustedCertificate : public OmbrelDialog
{
    wxDECLARE_DYNAMIC_CLASS(UntrustedCertificate);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 10190,
        ID_CONNECT_ONCE = 10191,
        ID_ALWAYS_TRUST = 10192,
        ID_HEADING = 10193,
        ID_PROBLEMS = 10194,
        ID_FINGERPRINT = 10195,
        ID_DETAILS = 10196
    };

    UntrustedCertificate();
    // game names the game as the player knows it ("host:port"); changed says that another certificate
    // was trusted for it before.
    UntrustedCertificate(wxWindow* parent, const wxString& game, const CertificateCheck& check, bool changed);

    void OnChoiceClick(wxCommandEvent& event);

private:
    void CreateControls() override;

    wxString m_game;
    CertificateCheck m_check;
    bool m_changed = false;
};
