#pragma once

#include <wx/fileconf.h>
#include <wx/string.h>

#include <memory>

class wxWindow;

// The program's settings, kept in one file in the wxFileConfig text format.
//
// Reading never writes: no defaults are recorded, and nothing is written when the store is destroyed.
// The file is written only by Save, which replaces it as a whole (through a temporary file in the same
// folder), so a failed save never leaves a half-written file behind.
//
// A file that cannot be read or does not look like a settings file (control bytes, far too large, lines
// that wxFileConfig cannot parse) is not used: the store starts empty, so every setting has its default,
// Problem() describes what was found, and the damaged file stays as it is until the next Save.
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

    // Writes every setting to the file now. Returns false when that failed; LastSaveError() then says why.
    bool Save();
    const wxString& LastSaveError() const { return m_saveError; }

    // A file larger than this is not a settings file of ours.
    static constexpr size_t MaxFileSize = 1024 * 1024;

private:
    // Reads the file into m_config, or leaves m_config empty and sets m_problem.
    void Load(const wxString& path);

    wxString m_path;
    wxString m_problem;
    wxString m_saveError;
    std::unique_ptr<wxFileConfig> m_config;
};

// A window that holds the settings store; dialogs find it through their parent chain.
class SettingsOwner
{
public:
    virtual ~SettingsOwner() = default;
    virtual SettingsStore* GetSettingsStore() = 0;
};

// The store of the nearest window in this parent chain that holds one, or nullptr when none does.
SettingsStore* FindSettingsStore(wxWindow* window);

// Tells the player why the settings file was not used, in a message box; does nothing when it was used.
// The main window calls it once, after it is shown, so that a damaged file is reported once per start.
void ReportSettingsProblem(const SettingsStore& store);

// Saves the store; when that fails, tells the player in a message box that names the file and returns false.
bool SaveSettingsOrReport(SettingsStore& store);
