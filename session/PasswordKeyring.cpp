/*
 * Keeps each password as one item in the desktop's keyring, found by its two attributes, through
 * libsecret calls that block until the keyring answers. Store, Lookup and Remove first ask
 * Available(), then use the same schema and attribute names, so what one writes the others find.
 * Move is built from those three. Failures come back as false, and Store alone also fills in a
 * text for the player.
 */
#include "session/PasswordKeyring.h"

#include <wx/intl.h>

#include <libsecret/secret.h>

namespace {

// Static, so the pointer stays valid for every call. The null name ends the attribute list. With
// SECRET_SCHEMA_NONE the schema's name is matched too: changing it or an attribute name would
// leave passwords already stored unfound.
const SecretSchema* Schema()
{
    static const SecretSchema schema = {"org.ombrel.CharacterPassword",
                                        SECRET_SCHEMA_NONE,
                                        {{"world", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"character", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// Owns a GError and gives its message.
class Error
{
public:
    Error() = default;
    ~Error()
    {
        if (m_error) g_error_free(m_error);
    }
    Error(const Error&) = delete;
    Error& operator=(const Error&) = delete;
    // GLib wants the pointer null when a call begins, so one Error serves one call.
    GError** Out() { return &m_error; }
    bool Failed() const { return m_error != nullptr; }
    wxString Message() const { return m_error ? wxString::FromUTF8(m_error->message) : wxString(); }

private:
    GError* m_error = nullptr;
};

} // namespace

bool PasswordKeyring::Available()
{
    // Set by the first call and kept: a keyring that starts or stops later changes nothing until
    // the program is restarted.
    static const bool available = [] {
        Error error;
        // Looking up what no one stored says whether a keyring answers, without prompting.
        gchar* found = secret_password_lookup_sync(Schema(), nullptr, error.Out(), "world", "", "character", "",
                                                   nullptr);
        if (found) secret_password_free(found);
        // A null result means either "not found" or "failed"; only the error tells them apart.
        return !error.Failed();
    }();
    return available;
}

// problem is written on every failure, so it must not be null; on success it is left alone.
bool PasswordKeyring::Store(const wxString& world, const wxString& character, const wxString& password,
                            wxString* problem)
{
    if (!Available()) {
        *problem = _("No keyring is running on this desktop, so the password is not stored; it will be asked "
                     "for when you connect.");
        return false;
    }
    Error error;
    const wxString label = wxString::Format(_("Ombrel password for %s on %s"), character, world);
    // The attributes are variadic arguments: .data() passes plain char pointers, and the last
    // nullptr ends the list.
    const bool stored = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.utf8_str(),
                                                   password.utf8_str(), nullptr, error.Out(), "world",
                                                   world.utf8_str().data(), "character",
                                                   character.utf8_str().data(), nullptr);
    if (stored) return true;
    *problem = wxString::Format(_("The keyring did not store the password (%s); it will be asked for when you "
                                  "connect."),
                                error.Failed() ? error.Message() : wxString(_("no reason given")));
    return false;
}

bool PasswordKeyring::Lookup(const wxString& world, const wxString& character, wxString* password)
{
    if (!Available()) return false;
    Error error;
    gchar* found = secret_password_lookup_sync(Schema(), nullptr, error.Out(), "world", world.utf8_str().data(),
                                               "character", character.utf8_str().data(), nullptr);
    // Nothing stored and a failed call look alike here; *password keeps its old value.
    if (!found) return false;
    *password = wxString::FromUTF8(found);
    secret_password_free(found);   // wipes the copy before freeing it
    return true;
}

bool PasswordKeyring::Remove(const wxString& world, const wxString& character)
{
    if (!Available()) return false;
    Error error;
    secret_password_clear_sync(Schema(), nullptr, error.Out(), "world", world.utf8_str().data(), "character",
                               character.utf8_str().data(), nullptr);
    // The call's own result tells whether an item was removed, so the error decides instead.
    return !error.Failed();
}

bool PasswordKeyring::Move(const wxString& world, const wxString& character, const wxString& newWorld,
                           const wxString& newCharacter)
{
    // Without this, Store would replace the item and Remove would then delete it, losing the
    // password.
    if (world == newWorld && character == newCharacter) return true;
    wxString password, ignored;
    if (!Lookup(world, character, &password)) return false;
    // Stored under the new name before the old item goes, so a failure here leaves the old one in
    // place.
    if (!Store(newWorld, newCharacter, password, &ignored)) return false;
    // False here means that the password is already under the new name, but the old item could not
    // be removed.
    return Remove(world, character);
}
