#pragma once

#include <wx/gdicmn.h>

// Where a window of `size` opens beside the window `owner` (its frame on the screen; its menu and tools
// end at `ownerClientTop`) on a screen whose free area is `area`: to the owner's right when it fits there,
// else to its left, else over the owner's right side below its menu and tools, so that it never hides the
// menu. The `index`th window opened beside the same owner stands a little lower, so none hides another
// whole; the result always lies on the area as far as the size allows.
wxPoint PlaceBeside(const wxRect& owner, int ownerClientTop, const wxRect& area, const wxSize& size, int index);
