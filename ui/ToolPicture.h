#pragma once

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/string.h>

#include <initializer_list>

// The picture in this PNG file, read now relative to the working folder; when the file cannot be
// read (the client was started from another folder), the built-in picture of the same name.
wxBitmap PictureFileOrBuiltin(const wxString& file);

// The built-in picture of this name when it is one of a window's own names; wxNullBitmap otherwise.
wxBitmap BuiltinPictureAmong(const wxString& name, std::initializer_list<const char*> own);

// The window icon made from the built-in picture of iconName, for exactly that name; wxNullIcon otherwise.
wxIcon BuiltinIcon(const wxString& name, const char* iconName);
