#pragma once

#include <wx/string.h>

// The file that saving `path` replaces: path itself, or, when path is a symbolic link, the file it
// points to. A link the player made (to keep settings with other dotfiles, say) stays a link: the file
// it points to is replaced, in its own folder, so the rename that makes a save whole stays within one
// file system. False, with the reason in `error`, when the link leads nowhere or to a file of another
// user, which is not replaced.
bool FileToReplace(const wxString& path, wxString& target, wxString& error);

// Saving through wxTempFile gives the new file the mode of the one it replaces, or, with none to replace,
// whatever the umask allows (often readable by everyone). What the player keeps (settings with the
// certificates they trust, scripts) is theirs alone: this makes `target`, when it does not exist yet, as an
// empty file only its owner may read and write, for the save to take that mode. `made` says whether it did,
// so that a save that fails can remove it again. False, with the reason in `error`, when it could not.
bool MakePrivateIfMissing(const wxString& target, bool& made, wxString& error);
