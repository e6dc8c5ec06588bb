/*
 * Runs ImageMagick's import as a child process to save part of the root window, and reads the
 * target folder from the environment.
 */
#include "tests/support/Screenshot.h"

#include <wx/utils.h>

namespace testsupport {

bool SaveScreenshot(const wxRect& area, const wxString& path)
{
    const wxString command = wxString::Format("import -window root -crop %dx%d+%d+%d +repage \"%s\"", area.width,
                                              area.height, area.x, area.y, path);
    // Waits for the exit code; a command that cannot be started gives -1, hence false.
    return wxExecute(command, wxEXEC_SYNC) == 0;
}

wxString ScreenshotFolder()
{
    wxString folder;
    if (!wxGetEnv("OMBREL_SCREENSHOTS_DIR", &folder) || folder.empty()) return wxString();
    return folder.EndsWith("/") ? folder : folder + "/";
}

} // namespace testsupport
