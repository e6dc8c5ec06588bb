/*
 * Judges a game's certificate by comparing its fingerprint with the one stored for that host and
 * port. A certificate already marked trusted is accepted before the settings are read. KeyFor
 * names the entry for Judge and Remember alike, so what Remember writes, Judge finds.
 */
#include "session/CertificateTrust.h"

#include "settings/SettingsStore.h"
#include "telnet/TlsEngine.h"

namespace {

// "AB:CD:..." with 32 bytes: anything else in the file is no fingerprint of ours.
bool IsFingerprint(const wxString& text)
{
    // Two digits and a colon per byte, less the last colon: 95 characters.
    if (text.length() != 32 * 3 - 1) return false;
    for (size_t i = 0; i < text.length(); ++i) {
        const wxUniChar c = text[i];
        const bool ok = i % 3 == 2 ? c == ':' : ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
        if (!ok) return false;
    }
    return true;
}

} // namespace

wxString CertificateTrust::KeyFor(const wxString& host, unsigned short port)
{
    wxString key = "/Certificates/";
    for (const char byte : host.Lower().utf8_string()) {
        const auto c = static_cast<unsigned char>(byte);
        // An underscore is escaped too, so the one before the port stays unambiguous: "a_b" on 23
        // ends in "a%5Fb_23".
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-')
            key += wxUniChar(c);
        else
            key += wxString::Format("%%%02X", c);
    }
    return key + wxString::Format("_%u", port);
}

CertificateTrust::Verdict CertificateTrust::Judge(const wxString& host, unsigned short port,
                                                  const CertificateCheck& check) const
{
    if (check.trusted) return Verdict::Verified;
    const wxString stored = m_store.Config().Read(KeyFor(host, port), wxString());
    // A missing or malformed entry makes the game Unknown; Changed needs a well-formed fingerprint
    // that differs.
    if (!IsFingerprint(stored)) return Verdict::Unknown;
    return stored == wxString::FromUTF8(check.fingerprint) ? Verdict::Remembered : Verdict::Changed;
}

bool CertificateTrust::Remember(const wxString& host, unsigned short port, const std::string& fingerprint)
{
    m_store.Config().Write(KeyFor(host, port), wxString::FromUTF8(fingerprint));
    return m_store.Save();
}
