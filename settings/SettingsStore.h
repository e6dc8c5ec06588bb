#pragma once

#include <wx/fileconf.h>
#include <wx/string.h>

#include <memory>

// The program's settings, kept in one file in the wxFileConfig text format.
//
// Reading never writes: no defaults are recorded, and nothing is written when the store is destroyed.
// The file is written only by Save, which replaces it as a whole (through a temporary file in the same
// folder), so a failed save never leaves a half-written file behind.
//
// One damaged line never costs the others: lines that hold control bytes or that wxFileConfig cannot
// parse are skipped, and so is whatever lies past MaxFileSize. Problem() then names the file and the lines,
// the file stays as it is until the next Save, and that Save first keeps it as "<name>.bad". A file that
// cannot be read at all is treated the same way, with every setting at its default.
//
// A settings file that is a symbolic link stays one: Save replaces the file it points to, if the player
// owns that file, and refuses otherwise.
class SettingsStore
{
public:
    explicit SettingsStore(const wxString& path);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The settings in memory. Reads and writes take absolute keys such as "/General/Server".
    wxFileConfig& Config() { return *m_config; }
    const wxFileConfig& Config() const { return *m_config; }

    const wxString& Path() const { return m_path; }

    // Empty when the file was read or did not exist yet; otherwise a sentence for the player that names
    // the file and says why it was not used.
    const wxString& Problem() const { return m_problem; }

    // Takes every setting (and comment) of other in place of its own; nothing is written until Save.
    void CopyFrom(const SettingsStore& other);

    // Writes every setting to the file now, creating its folder if needed. Returns false when that failed; LastSaveError() then says why.
    bool Save();
    const wxString& LastSaveError() const { return m_saveError; }

    // A file larger than this is not a settings file of ours.
    static constexpr size_t MaxFileSize = 1024 * 1024;

private:
    // Reads the readable lines of the file into m_config; sets m_problem when something was left out.
    void Load(const wxString& path);

    wxString m_path;
    wxString m_problem;
    wxString m_saveError;
    bool m_keepAsBad = false;   // the file was not read whole: keep it before the first save replaces it
    std::unique_ptr<wxFileConfig> m_config;
};
