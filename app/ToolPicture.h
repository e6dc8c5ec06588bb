#pragma once

#include <wx/bitmap.h>
#include <wx/string.h>

// The picture in this PNG file, read now relative to the working folder; when the file cannot be
// read (the client was started from another folder), the built-in picture of the same name.
wxBitmap PictureFileOrBuiltin(const wxString& file);
