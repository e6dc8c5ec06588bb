#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>

#include <cstdint>
#include <vector>

class wxWindow;

namespace testsupport {

// What the X server shows now in an area of the screen: the pixels the player sees, whoever drew
// them, read back with XGetImage from the root window (so windows on top count, as they would for
// the player's eyes). For tests and benchmarks on the virtual display.
class ScreenPixels
{
public:
    // The client area of a window; empty when it is not on screen.
    static ScreenPixels OfClientArea(const wxWindow* window);
    static ScreenPixels OfScreenRect(const wxRect& area);

    bool IsEmpty() const { return m_pixels.empty(); }
    int Width() const { return m_area.width; }
    int Height() const { return m_area.height; }
    // 0xRRGGBB at a point of the area.
    uint32_t At(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_area.width + x]; }
    // How many pixels of the area (or of a part of it, in the area's coordinates) have this colour.
    int Count(const wxColour& colour) const { return Count(colour, wxRect(0, 0, m_area.width, m_area.height)); }
    int Count(const wxColour& colour, const wxRect& part) const;
    // The rows (y) holding at least one pixel of the colour, top to bottom.
    std::vector<int> RowsWith(const wxColour& colour) const;

private:
    wxRect m_area;
    std::vector<uint32_t> m_pixels;
};

// Whether the colour shows in at least minPixels pixels of the window's client area.
bool ShowsColour(const wxWindow* window, const wxColour& colour, int minPixels = 20);

} // namespace testsupport
