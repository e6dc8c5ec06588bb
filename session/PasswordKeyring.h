#pragma once

#include <wx/string.h>

// Characters' passwords in the desktop's keyring, through the Secret Service (libsecret): a password is
// never written to the settings file. Each is found by the game's and the character's name.
//
// Without a keyring (no Secret Service on the session bus, or one that refuses), nothing is stored:
// Available() is false, Store fails with a reason, and the player is asked for the password when
// connecting. Calls wait for the keyring's answer; it may ask the player to unlock it.
class PasswordKeyring
{
public:
    // Whether a keyring answers; asked once per process.
    static bool Available();

    // Stores (or replaces) the password; false with a reason for the player when it could not.
    static bool Store(const wxString& world, const wxString& character, const wxString& password,
                      wxString* problem);
    // The password, or false when none is stored or no keyring answers.
    static bool Lookup(const wxString& world, const wxString& character, wxString* password);
    // Removes the password; removing one that is not there is no failure.
    static bool Remove(const wxString& world, const wxString& character);
    // Moves a password to a new game or character name (renames keep their password).
    static bool Move(const wxString& world, const wxString& character, const wxString& newWorld,
                     const wxString& newCharacter);
};
