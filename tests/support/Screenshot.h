#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

namespace testsupport {

// Photographs this area of the screen into a PNG file (ImageMagick's import); true when it worked.
bool SaveScreenshot(const wxRect& area, const wxString& path);

// The folder named by OMBREL_SCREENSHOTS_DIR (with a trailing separator), or empty when it is not set:
// tests photograph what they show there, for the README's gallery.
wxString ScreenshotFolder();

} // namespace testsupport
