#pragma once

#include <wx/string.h>

// The file that saving `path` replaces: path itself, or, when path is a symbolic link, the file it
// points to. A link the player made (to keep settings with other dotfiles, say) stays a link: the file
// it points to is replaced, in its own folder, so the rename that makes a save whole stays within one
// file system. False, with the reason in `error`, when the link leads nowhere or to a file of another
// user, which is not replaced.
bool FileToReplace(const wxString& path, wxString& target, wxString& error);
