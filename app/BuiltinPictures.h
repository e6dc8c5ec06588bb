#pragma once

#include <wx/bitmap.h>
#include <wx/string.h>

// A 16 x 16 picture built into the program, by its name ("images/connect.png"); wxNullBitmap otherwise.
wxBitmap BuiltinPicture(const wxString& name);
