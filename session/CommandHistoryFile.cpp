#include "session/CommandHistoryFile.h"

#include <wx/fileconf.h>
#include <wx/filename.h>

#include <algorithm>

namespace {

// A game's name (any text a player chose, or host:port) as one group of the file: letters, digits and a
// few marks as they are, anything else as %XX of its UTF-8, after a mark that keeps even an empty name from
// being the group of all games.
wxString GroupOf(const wxString& game)
{
    wxString group = "/History/_";
    const wxScopedCharBuffer utf8 = game.utf8_str();
    for (size_t i = 0; i < utf8.length(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(utf8[i]);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
            byte == '.' || byte == '-' || byte == '_' || byte == ':')
            group += static_cast<char>(byte);
        else
            group += wxString::Format("%%%02X", byte);
    }
    return group;
}

// The order of saves, so that the games saved longest ago go first when there are too many.
long SaveNumber(const wxConfigBase& config, const wxString& group)
{
    return config.ReadLong(group + "/Saved", 0);
}

} // namespace

CommandHistoryFile::CommandHistoryFile(const wxString& settingsPath) : m_store(PathBeside(settingsPath)) {}

wxString CommandHistoryFile::PathBeside(const wxString& settingsPath)
{
    return wxFileName(settingsPath).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR) + "ombrel-history.cfg";
}

std::vector<wxString> CommandHistoryFile::Load(const wxString& game) const
{
    const wxConfigBase& config = m_store.Config();
    const wxString group = GroupOf(game);
    std::vector<wxString> commands;
    wxString command;
    for (size_t i = 0; i < kCommandsPerGame && config.Read(wxString::Format("%s/%zu", group, i), &command); ++i) {
        if (!command.empty() && command.length() <= kLongestCommand) commands.push_back(command);
    }
    return commands;
}

bool CommandHistoryFile::Save(const wxString& game, const std::vector<wxString>& commands)
{
    wxConfigBase& config = m_store.Config();
    const wxString group = GroupOf(game);
    std::vector<wxString> kept;
    for (auto it = commands.rbegin(); it != commands.rend() && kept.size() < kCommandsPerGame; ++it) {
        if (!it->empty() && it->length() <= kLongestCommand) kept.push_back(*it);
    }
    std::reverse(kept.begin(), kept.end());

    std::vector<wxString> games;
    long newest = 0;
    config.SetPath("/History");
    wxString name;
    long cookie = 0;
    for (bool more = config.GetFirstGroup(name, cookie); more; more = config.GetNextGroup(name, cookie)) {
        games.push_back("/History/" + name);
        newest = std::max(newest, SaveNumber(config, games.back()));
    }
    config.SetPath("/");

    config.DeleteGroup(group);
    for (size_t i = 0; i < kept.size(); ++i) config.Write(wxString::Format("%s/%zu", group, i), kept[i]);
    config.Write(group + "/Saved", newest + 1);

    games.erase(std::remove(games.begin(), games.end(), group), games.end());
    if (games.size() >= kGames) {
        std::sort(games.begin(), games.end(), [&](const wxString& a, const wxString& b) {
            return SaveNumber(config, a) < SaveNumber(config, b);
        });
        for (size_t i = 0; i + kGames - 1 < games.size(); ++i) config.DeleteGroup(games[i]);
    }
    return m_store.Save();
}
