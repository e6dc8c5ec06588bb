/*
 * Stores the main window's rectangle and fits it to a screen area. Read checks only that the
 * numbers are plausible, not that they lie on a screen; FittedTo does that, on a copy, so the
 * stored place is left alone.
 */
#include "settings/WindowPlace.h"

#include <wx/config.h>

#include <algorithm>

namespace {

// Numbers past these are no screen coordinates of ours.
constexpr long kLargest = 100000;

bool ReadNumber(const wxConfigBase& config, const char* key, long* value)
{
    // The bound also keeps the later casts from long to int lossless.
    return config.Read(wxString("/Window/") + key, value) && *value >= -kLargest && *value <= kLargest;
}

int Clamp(int value, int low, int high) { return std::max(low, std::min(value, high)); }

} // namespace

bool WindowPlace::Read(const wxConfigBase& config, WindowPlace* place)
{
    long x = 0, y = 0, w = 0, h = 0;
    // All four numbers must pass before place is touched, so a false return leaves the caller's
    // value as it was.
    if (!ReadNumber(config, "x", &x) || !ReadNumber(config, "y", &y) || !ReadNumber(config, "w", &w) ||
        !ReadNumber(config, "h", &h) || w < kMinimumWidth || h < kMinimumHeight) {
        return false;
    }
    place->normal = wxRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
    place->maximized = config.ReadLong("/Window/Maximized", 0) != 0;
    return true;
}

void WindowPlace::Write(wxConfigBase& config) const
{
    config.Write("/Window/x", static_cast<long>(normal.x));
    config.Write("/Window/y", static_cast<long>(normal.y));
    config.Write("/Window/w", static_cast<long>(normal.width));
    config.Write("/Window/h", static_cast<long>(normal.height));
    config.Write("/Window/Maximized", maximized ? 1L : 0L);
}

WindowPlace WindowPlace::FittedTo(const wxRect& area) const
{
    WindowPlace fitted = *this;
    wxRect& rect = fitted.normal;
    // The lower bound shrinks with the area: on one 300 wide it is 300, not 400, so the window
    // never exceeds the area.
    rect.width = Clamp(rect.width, std::min(kMinimumWidth, area.width), area.width);
    rect.height = Clamp(rect.height, std::min(kMinimumHeight, area.height), area.height);
    if (!area.Contains(rect.GetTopLeft())) rect.SetTopLeft(area.GetTopLeft());
    // Within the area, as much of the window as fits stays on it.
    rect.x = Clamp(rect.x, area.x, area.GetRight() + 1 - rect.width);
    // GetBottom is the last row inside, hence the 1: in an area 1000 high from 0, a window 300
    // high at 900 moves to 700.
    rect.y = Clamp(rect.y, area.y, area.GetBottom() + 1 - rect.height);
    return fitted;
}

WindowPlace WindowPlace::FirstStart(const wxRect& area)
{
    WindowPlace place;
    place.maximized = true;
    // An area 480 wide gives 360, raised to the minimum of 400; x then lies 40 in from the left.
    place.normal.width = std::max(area.width * 3 / 4, std::min(kMinimumWidth, area.width));
    place.normal.height = std::max(area.height * 3 / 4, std::min(kMinimumHeight, area.height));
    place.normal.x = area.x + (area.width - place.normal.width) / 2;
    place.normal.y = area.y + (area.height - place.normal.height) / 2;
    return place;
}
