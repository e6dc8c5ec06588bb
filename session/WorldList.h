#pragma once

#include <wx/string.h>

#include <vector>

class wxConfigBase;

// A character the player plays on a game. Its password is not here: it lives in the desktop's keyring
// (PasswordKeyring), never in the settings file.
struct Character
{
    wxString name;
    // What is sent to log in, with {name} and {password} standing for the character's own. One line is
    // sent as soon as the connection is made; several lines go one at a time, each after the next prompt.
    wxString login;

    static wxString DefaultLogin() { return "connect {name} {password}"; }
};

// A game ("world") the player connects to.
struct World
{
    wxString name;
    wxString host;
    wxString port;          // as typed: a number or a service name
    bool secure = false;    // connect through TLS
    std::vector<Character> characters;

    const Character* FindCharacter(const wxString& characterName) const;
};

// A game connected to lately, with the character that was played (empty for none).
struct RecentGame
{
    wxString world;
    wxString character;
};

bool operator==(const Character& a, const Character& b);
bool operator==(const World& a, const World& b);
bool operator==(const RecentGame& a, const RecentGame& b);

// The player's games and characters, and the games played lately, as kept in the settings.
//
// Each game is a numbered group ("/Worlds/1", "/Worlds/2", ...) holding its fields as values, its
// characters numbered groups below it; the recent games are "/RecentGames/1" to "/RecentGames/5".
// Names are values, never keys or group names, so any text at all is a name: "/" and "=" included.
// Characters that a settings file cannot hold (line ends, control characters) are stored as
// %XX escapes, and "%" itself as %25; so a name comes back exactly as it was typed.
//
// Names are unique: a game of the same name, or a character of the same name on one game, read from a
// hand-edited file is skipped, as is a game without a name. Reading never fails: what cannot be used
// is left out.
class WorldList
{
public:
    static constexpr size_t MaxRecent = 5;

    std::vector<World> worlds;
    std::vector<RecentGame> recent;   // the latest first

    static WorldList Read(const wxConfigBase& config);
    // Replaces what the settings held of games and recent games with this list (the file is not written).
    void Write(wxConfigBase& config) const;

    World* Find(const wxString& worldName);
    const World* Find(const wxString& worldName) const;

    // Puts the game at the top of the recent games, dropping any older entry for it and the sixth.
    void NoteConnected(const wxString& worldName, const wxString& characterName);
    // Follow a game or character through a rename. A deleted game (empty new name) leaves the recent
    // games; a deleted character leaves its game there, to be connected to without logging in.
    void RenameWorldInRecent(const wxString& worldName, const wxString& newName);
    void RenameCharacterInRecent(const wxString& worldName, const wxString& characterName,
                                 const wxString& newName);
};

// The escapes used for names in the settings file.
wxString EncodeSettingsText(const wxString& text);
wxString DecodeSettingsText(const wxString& stored);
