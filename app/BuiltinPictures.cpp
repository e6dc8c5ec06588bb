/*
 * Answers every name with wxNullBitmap, so callers must handle an invalid bitmap.
 */
#include "app/BuiltinPictures.h"

wxBitmap BuiltinPicture(const wxString&) { return wxNullBitmap; }
