/*
 * Picks the settings file to use and moves settings between the two places. OpenChosenSettings
 * asks the per-user file for the choice first, then goes by whether the global file can be
 * written; MoveSettings copies the current store, saves the copy and records the choice. The paths
 * come from two folder overrides kept in function statics, so an override affects only stores
 * opened after it is set.
 */
#include "settings/SettingsLocation.h"

#include "settings/SettingsStore.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/stdpaths.h>

namespace {

const char* const kPerUserKey = "/General/PerUserConfiguration";

wxString& UserFolderOverride()
{
    static wxString folder;
    return folder;
}

wxString UserFolder()
{
    if (!UserFolderOverride().empty()) return UserFolderOverride();
    wxStandardPaths& paths = wxStandardPaths::Get();
    // The layout must be set before the folder is asked for, as it decides the answer.
    paths.SetFileLayout(wxStandardPaths::FileLayout_XDG);
    return wxFileName::DirName(paths.GetUserConfigDir()).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
}

} // namespace

void SetUserSettingsFolder(const wxString& folderWithSeparator) { UserFolderOverride() = folderWithSeparator; }

wxString UserSettingsFilePath() { return UserFolder() + "ombrel.cfg"; }

bool CanWriteGlobalSettings()
{
    const wxFileName file(SettingsFilePath());
    // Saving replaces the file through a temporary one beside it, so the folder must be writable
    // as well as the file.
    if (file.FileExists()) return file.IsFileWritable() && file.IsDirWritable();
    return wxFileName::IsDirWritable(file.GetPath());
}

bool IsPerUser(const SettingsStore& store) { return store.Path() == UserSettingsFilePath(); }

std::unique_ptr<SettingsStore> OpenChosenSettings()
{
    auto user = std::make_unique<SettingsStore>(UserSettingsFilePath());
    const bool chosen = user->Config().ReadLong(kPerUserKey, 0) != 0;
    if (chosen) return user;
    if (CanWriteGlobalSettings()) return std::make_unique<SettingsStore>(SettingsFilePath());
    if (!wxFileName::FileExists(user->Path()) && wxFileName::FileExists(SettingsFilePath())) {
        // The copy stays in memory until the caller saves; until then a later start copies the
        // global file afresh.
        user->CopyFrom(SettingsStore(SettingsFilePath()));
    }
    return user;
}

std::unique_ptr<SettingsStore> MoveSettings(SettingsStore& current, bool perUser, wxString* error)
{
    auto fail = [&](const SettingsStore& store) {
        *error = wxString::Format(_("Your settings could not be saved to \"%s\": %s."), store.Path(),
                                  store.LastSaveError());
        return nullptr;
    };
    if (perUser) {
        auto user = std::make_unique<SettingsStore>(UserSettingsFilePath());
        user->CopyFrom(current);
        user->Config().Write(kPerUserKey, 1L);
        if (!user->Save()) return fail(*user);
        return user;
    }
    if (!CanWriteGlobalSettings()) {
        *error = wxString::Format(_("The folder of \"%s\" cannot be written, so your settings stay per-user."),
                                  SettingsFilePath());
        return nullptr;
    }
    auto global = std::make_unique<SettingsStore>(SettingsFilePath());
    global->CopyFrom(current);
    // The copy may carry the per-user mark, which is looked up in the per-user file alone.
    global->Config().DeleteEntry(kPerUserKey, false);
    if (!global->Save()) return fail(*global);
    // The choice is the player's own: it stays in the per-user file, which keeps its settings otherwise.
    SettingsStore user(UserSettingsFilePath());
    // This comes last: if an earlier step fails, a stored 1 still makes the next start use the
    // per-user file.
    user.Config().Write(kPerUserKey, 0L);
    if (!user.Save()) return fail(user);
    return global;
}

wxString GetExePathWithoutName()
{
    wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
    return exe.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
}

namespace {
wxString& SettingsFolderOverride()
{
    static wxString folder;
    return folder;
}
} // namespace

wxString SetSettingsFolder(const wxString& folderWithSeparator)
{
    wxString previous = SettingsFolderOverride();
    SettingsFolderOverride() = folderWithSeparator;
    return previous;
}

wxString SettingsFilePath()
{
    const wxString& folder = SettingsFolderOverride();
    // The folder is joined as it stands, so it needs its separator: "/tmp/a" would give
    // "/tmp/aombrel.cfg".
    return (folder.empty() ? GetExePathWithoutName() : folder) + "ombrel.cfg";
}
