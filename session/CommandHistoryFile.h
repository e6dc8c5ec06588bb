#pragma once

#include "settings/SettingsStore.h"

#include <wx/string.h>

#include <vector>

// Each game's newest commands, kept across restarts in a file beside the settings ("ombrel-history.cfg"), so
// that Up after a restart brings back what was typed last time in that game. The file stays small whatever
// is typed: a bounded number of commands per game, of bounded length, for a bounded number of games (the
// games saved longest ago are forgotten first).
class CommandHistoryFile
{
public:
    explicit CommandHistoryFile(const wxString& settingsPath);

    static wxString PathBeside(const wxString& settingsPath);

    // The game's commands as last saved, oldest first; none for a game never saved.
    std::vector<wxString> Load(const wxString& game) const;
    // Keeps the newest of the game's commands (longer ones are left out); false, with LastSaveError(), when
    // the file could not be written.
    bool Save(const wxString& game, const std::vector<wxString>& commands);
    const wxString& LastSaveError() const { return m_store.LastSaveError(); }

    static constexpr size_t kCommandsPerGame = 100;
    static constexpr size_t kLongestCommand = 160;
    static constexpr size_t kGames = 12;

private:
    SettingsStore m_store;
};
