#pragma once

#include <wx/gdicmn.h>

class wxConfigBase;

// The main window's place as the player left it, kept under "/Window/" ("x", "y", "w", "h", "Maximized"):
// where it stood and how large it was while not maximised, and whether it was maximised.
struct WindowPlace
{
    // Smaller than this is no window to play in (and no size a player left it at on purpose).
    static constexpr int kMinimumWidth = 400;
    static constexpr int kMinimumHeight = 300;

    wxRect normal;
    bool maximized = false;

    // False when none was saved, or what was saved is no window size.
    static bool Read(const wxConfigBase& config, WindowPlace* place);
    void Write(wxConfigBase& config) const;

    // This place on a screen whose free area is `area`: no larger than the area and no smaller than the
    // minimum, and moved onto the area when its top left corner (the title bar) is off it.
    WindowPlace FittedTo(const wxRect& area) const;

    // The first start: maximised, and, restored, three quarters of the area (no less than the minimum)
    // in its middle.
    static WindowPlace FirstStart(const wxRect& area);

    bool operator==(const WindowPlace& other) const
    {
        return normal == other.normal && maximized == other.maximized;
    }
};
