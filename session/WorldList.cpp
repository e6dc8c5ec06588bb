/*
 * Loads and saves the games, characters and recent games through a wxConfigBase, and keeps the
 * recent list in step with connections and renames. Read walks the numbered groups and decodes
 * their texts, leaving out unusable entries; Write deletes both trees and numbers everything again
 * from 1. Recent entries refer to games by name only, so Read must have the games before it can
 * check them, and a renamed or deleted game needs a call to RenameWorldInRecent.
 */
#include "session/WorldList.h"

#include <wx/confbase.h>

#include <algorithm>
#include <map>

namespace {

const char kWorlds[] = "/Worlds";
const char kRecent[] = "/RecentGames";

int HexValue(wxUniChar c)
{
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    return -1;
}

// The numbered subgroups of a group, in the order of their numbers; other names are not ours.
std::vector<wxString> NumberedGroups(const wxConfigBase& config, const wxString& path)
{
    // The map sorts by value, so that "10" comes after "2", which an enumeration by name would not
    // give.
    std::map<unsigned long, wxString> numbered;
    // SetPath creates a path that does not exist, so leaving here keeps a mere read from adding
    // groups.
    if (!config.HasGroup(path)) return {};
    // Enumerating needs the current path; the config is restored to where it was before returning.
    auto& mutableConfig = const_cast<wxConfigBase&>(config);
    const wxString previous = mutableConfig.GetPath();
    mutableConfig.SetPath(path);
    wxString group;
    long cookie = 0;
    for (bool more = mutableConfig.GetFirstGroup(group, cookie); more;
         more = mutableConfig.GetNextGroup(group, cookie)) {
        unsigned long number = 0;
        // Comparing with the formatted number admits one spelling for each number: "1" passes,
        // while "01" and "0" do not. So no two groups can claim the same place.
        if (group.ToULong(&number) && number > 0 && group == wxString::Format("%lu", number))
            numbered[number] = path + "/" + group;
    }
    mutableConfig.SetPath(previous);
    std::vector<wxString> groups;
    for (const auto& entry : numbered) groups.push_back(entry.second);
    return groups;
}

wxString ReadName(const wxConfigBase& config, const wxString& key)
{
    return DecodeSettingsText(config.Read(key, wxString()));
}

} // namespace

wxString EncodeSettingsText(const wxString& text)
{
    wxString stored;
    stored.reserve(text.length());
    for (wxUniChar c : text) {
        // Everything escaped is at most 0x7F, so two hex digits always suffice, as decoding
        // expects. "50%" followed by a line feed becomes "50%25%0A".
        if (c < 0x20 || c == 0x7f || c == '%')
            stored += wxString::Format("%%%02X", static_cast<unsigned>(c.GetValue()));
        else
            stored += c;
    }
    return stored;
}

wxString DecodeSettingsText(const wxString& stored)
{
    wxString text;
    text.reserve(stored.length());
    for (size_t i = 0; i < stored.length(); ++i) {
        // An escape needs two more characters, so a "%4" at the end stays as it is.
        if (stored[i] == '%' && i + 2 < stored.length()) {
            const int high = HexValue(stored[i + 1]), low = HexValue(stored[i + 2]);
            if (high >= 0 && low >= 0) {
                // "%25" gives 2 * 16 + 5 = 37, the percent sign. It is not examined again, so
                // "%2541" becomes "%41" and not "A".
                text += wxUniChar(high * 16 + low);
                i += 2;
                continue;
            }
        }
        text += stored[i];   // a "%" that starts no escape was typed into the file by hand: it stays
    }
    return text;
}

bool operator==(const Character& a, const Character& b) { return a.name == b.name && a.login == b.login; }

bool operator==(const World& a, const World& b)
{
    // Characters are compared in their order, so the same ones arranged differently make the games
    // unequal.
    return a.name == b.name && a.host == b.host && a.port == b.port && a.secure == b.secure &&
           a.characters == b.characters;
}

bool operator==(const RecentGame& a, const RecentGame& b)
{
    return a.world == b.world && a.character == b.character;
}

const Character* World::FindCharacter(const wxString& characterName) const
{
    for (const Character& character : characters) {
        // The pointer leads into the vector and holds only until characters are added or removed.
        if (character.name == characterName) return &character;
    }
    return nullptr;
}

WorldList WorldList::Read(const wxConfigBase& config)
{
    WorldList list;
    for (const wxString& group : NumberedGroups(config, kWorlds)) {
        World world;
        world.name = ReadName(config, group + "/Name");
        // Find sees only the games read so far, so of two with one name the lower number wins.
        if (world.name.empty() || list.Find(world.name)) continue;
        world.host = ReadName(config, group + "/Host");
        world.port = ReadName(config, group + "/Port");
        world.secure = config.ReadBool(group + "/Secure", false);
        for (const wxString& characterGroup : NumberedGroups(config, group + "/Characters")) {
            Character character;
            character.name = ReadName(config, characterGroup + "/Name");
            if (character.name.empty() || world.FindCharacter(character.name)) continue;
            character.login = ReadName(config, characterGroup + "/Login");
            // An empty login does not survive saving and reading: it comes back as the default.
            if (character.login.empty()) character.login = Character::DefaultLogin();
            world.characters.push_back(character);
        }
        list.worlds.push_back(world);
    }
    for (const wxString& group : NumberedGroups(config, kRecent)) {
        RecentGame game{ReadName(config, group + "/World"), ReadName(config, group + "/Character")};
        const bool known = list.Find(game.world) != nullptr;
        // Only the game is compared, not the character, because the list holds one entry for each
        // game, as NoteConnected also ensures.
        const bool repeated = std::find_if(list.recent.begin(), list.recent.end(), [&](const RecentGame& r) {
                                  return r.world == game.world;
                              }) != list.recent.end();
        if (known && !repeated && list.recent.size() < MaxRecent) list.recent.push_back(game);
    }
    return list;
}

void WorldList::Write(wxConfigBase& config) const
{
    // Without deleting first, a list that shrank from three games to two would leave "/Worlds/3"
    // behind, and the next Read would bring it back.
    config.DeleteGroup(kWorlds);
    config.DeleteGroup(kRecent);
    for (size_t i = 0; i < worlds.size(); ++i) {
        const World& world = worlds[i];
        // Numbers start at 1 because NumberedGroups refuses 0.
        const wxString group = wxString::Format("%s/%zu", kWorlds, i + 1);
        config.Write(group + "/Name", EncodeSettingsText(world.name));
        config.Write(group + "/Host", EncodeSettingsText(world.host));
        config.Write(group + "/Port", EncodeSettingsText(world.port));
        config.Write(group + "/Secure", world.secure);
        for (size_t j = 0; j < world.characters.size(); ++j) {
            const wxString characterGroup = wxString::Format("%s/Characters/%zu", group, j + 1);
            config.Write(characterGroup + "/Name", EncodeSettingsText(world.characters[j].name));
            config.Write(characterGroup + "/Login", EncodeSettingsText(world.characters[j].login));
        }
    }
    for (size_t i = 0; i < recent.size(); ++i) {
        const wxString group = wxString::Format("%s/%zu", kRecent, i + 1);
        config.Write(group + "/World", EncodeSettingsText(recent[i].world));
        config.Write(group + "/Character", EncodeSettingsText(recent[i].character));
    }
}

World* WorldList::Find(const wxString& worldName)
{
    for (World& world : worlds) {
        // The pointer leads into worlds and holds only until that vector changes.
        if (world.name == worldName) return &world;
    }
    return nullptr;
}

const World* WorldList::Find(const wxString& worldName) const
{
    // The cast only shares the search, which changes nothing, and the result is const again.
    return const_cast<WorldList*>(this)->Find(worldName);
}

void WorldList::NoteConnected(const wxString& worldName, const wxString& characterName)
{
    // The empty new name erases the game's older entry. With A, B, C, D, E, connecting to C gives
    // C, A, B, D, E; connecting to F then gives F, C, A, B, D.
    RenameWorldInRecent(worldName, wxString());
    recent.insert(recent.begin(), RecentGame{worldName, characterName});
    if (recent.size() > MaxRecent) recent.resize(MaxRecent);
}

void WorldList::RenameWorldInRecent(const wxString& worldName, const wxString& newName)
{
    for (auto it = recent.begin(); it != recent.end();) {
        if (it->world != worldName) {
            ++it;
        } else if (newName.empty()) {
            // erase returns the entry that follows, so stepping on here as well would skip one.
            it = recent.erase(it);
        } else {
            it->world = newName;
            ++it;
        }
    }
}

void WorldList::RenameCharacterInRecent(const wxString& worldName, const wxString& characterName,
                                        const wxString& newName)
{
    for (RecentGame& game : recent) {
        // Both names must match, since characters of different games may share a name. An empty
        // new name keeps the entry, now without a character.
        if (game.world == worldName && game.character == characterName) game.character = newName;
    }
}
