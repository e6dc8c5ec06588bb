#pragma once

#include <wx/string.h>

#include <string>

class SettingsStore;
struct CertificateCheck;

// The certificates the player chose to trust, one SHA-256 fingerprint per game, kept in the settings
// under "/Certificates/". A game is its host and port as the player gave them.
class CertificateTrust
{
public:
    enum class Verdict
    {
        Verified,     // a trusted authority vouches for it and it is for this host
        Remembered,   // the player trusts exactly this certificate for this game
        Unknown,      // neither: ask the player
        Changed       // the player trusted another certificate for this game: ask, saying so
    };

    explicit CertificateTrust(SettingsStore& store) : m_store(store) {}

    Verdict Judge(const wxString& host, unsigned short port, const CertificateCheck& check) const;
    // Stores the fingerprint for the game and saves the settings; false when saving failed (the store's
    // LastSaveError says why).
    bool Remember(const wxString& host, unsigned short port, const std::string& fingerprint);

    // The settings key for a game: host and port, with every character that is not a letter, digit, dot
    // or hyphen written as %XX, so that no host can reach another key.
    static wxString KeyFor(const wxString& host, unsigned short port);

private:
    SettingsStore& m_store;
};
