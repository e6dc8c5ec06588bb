#pragma once

#include <wx/bitmap.h>
#include <wx/string.h>

// The 16 x 16 pictures built into the program, by name: "images/connect.png", "images/connect_greyed.png",
// "images/disconnect.png", "images/disconnect_greyed.png", "images/configure.png", "images/fonts.png",
// "images/view_bottom.png", "images/view_remove.png", "images/xconsole.png", "images/editclear.png",
// "images/filter.png", "images/ontop.png" and "images/ontop_greyed.png". No file is read: the names only
// key the built-in data, exactly and with case. Any other name gives wxNullBitmap.
wxBitmap BuiltinPicture(const wxString& name);
