/*
 * Settles which file a save replaces and makes a new one private beforehand. MakePrivateIfMissing
 * needs the target that FileToReplace found, not the path given to it, because O_EXCL does not
 * follow a symbolic link.
 */
#include "settings/FileToReplace.h"

#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>

bool FileToReplace(const wxString& path, wxString& target, wxString& error)
{
    struct stat link;
    target = path;
    // A path with nothing at it also succeeds, as itself, so that a first save can go ahead.
    if (lstat(path.fn_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return true;
    char* resolved = realpath(path.fn_str(), nullptr);
    if (!resolved) {
        error = wxString::Format(_("it is a link to a file that does not exist (%s)"), wxSysErrorMsgStr());
        return false;
    }
    target = wxString(resolved, *wxConvFileName);
    std::free(resolved);
    struct stat file;
    if (stat(target.fn_str(), &file) != 0 || file.st_uid != geteuid()) {
        error = wxString::Format(_("it is a link to \"%s\", which belongs to another user; Ombrel does not "
                                   "replace it"),
                                 target);
        return false;
    }
    return true;
}

bool MakePrivateIfMissing(const wxString& target, bool& made, wxString& error)
{
    made = false;
    // O_EXCL tests and creates in one step; a file already there keeps its content and mode, and
    // made stays false.
    const int fd = open(target.fn_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        close(fd);
        made = true;
        return true;
    }
    if (errno == EEXIST) return true;
    error = wxSysErrorMsgStr(errno);
    return false;
}
