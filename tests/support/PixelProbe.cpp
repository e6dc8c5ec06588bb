/*
 * Copies a rectangle of the X root window into a vector of 0xRRGGBB values and searches that copy
 * for exact colours. OfClientArea turns a window into a screen rectangle for OfScreenRect, which
 * makes the one read from the server. Counting and row searches then work on the copy, so later
 * drawing does not change their answers. When the read cannot be made, the result is an empty
 * ScreenPixels, in which no colour is found.
 */
#include "tests/support/PixelProbe.h"

#include <wx/window.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace testsupport {

namespace {

// A connection of our own: the toolkit's is busy with its own requests, and reading back through
// another one sees only what the server has really drawn.
Display* ProbeDisplay()
{
    // Opened on the first call and kept for the rest of the process. A failed open is kept as
    // well: later calls return the same null without trying again.
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

int MaskShift(unsigned long mask)
{
    // Counts the zero bits below the lowest set one: 0xFF00 gives 8. Testing the mask itself ends
    // the loop for a zero mask, which gives 0.
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

uint32_t Rgb(const wxColour& colour)
{
    return (uint32_t(colour.Red()) << 16) | (uint32_t(colour.Green()) << 8) | colour.Blue();
}

} // namespace

ScreenPixels ScreenPixels::OfClientArea(const wxWindow* window)
{
    if (!window || !window->IsShownOnScreen()) return ScreenPixels();
    return OfScreenRect(wxRect(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize()));
}

ScreenPixels ScreenPixels::OfScreenRect(const wxRect& wanted)
{
    ScreenPixels result;
    Display* display = ProbeDisplay();
    if (!display) return result;
    const int screen = DefaultScreen(display);
    // XGetImage fails for a rectangle that reaches beyond the root window. After clipping,
    // coordinates count from the clipped corner: x -10 with width 100 becomes x 0 with width 90.
    const wxRect area = wanted.Intersect(wxRect(0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)));
    if (area.IsEmpty()) return result;
    XSync(display, False);
    XImage* image = XGetImage(display, RootWindow(display, screen), area.x, area.y, static_cast<unsigned>(area.width),
                              static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
    if (!image) return result;
    const int red = MaskShift(image->red_mask), green = MaskShift(image->green_mask), blue = MaskShift(image->blue_mask);
    result.m_area = area;
    result.m_pixels.resize(static_cast<size_t>(area.width) * area.height);
    // In this layout a pixel already holds 0xRRGGBB in its low 24 bits, so whole rows can be read
    // as integers; others go through the slower XGetPixel.
    const bool plain32 = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                         image->blue_mask == 0xFF && image->byte_order == LSBFirst;
    for (int y = 0; y < area.height && plain32; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image->data + static_cast<size_t>(y) * image->bytes_per_line);
        for (int x = 0; x < area.width; ++x) result.m_pixels[static_cast<size_t>(y) * area.width + x] = row[x] & 0xFFFFFF;
    }
    for (int y = 0; y < area.height && !plain32; ++y) {
        for (int x = 0; x < area.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // Moves each channel down to bit 0, then up to its place: with a red mask of 0xFF,
            // pixel 0x0000FF becomes 0xFF0000.
            result.m_pixels[static_cast<size_t>(y) * area.width + x] =
                (uint32_t((pixel & image->red_mask) >> red) << 16) | (uint32_t((pixel & image->green_mask) >> green) << 8) |
                uint32_t((pixel & image->blue_mask) >> blue);
        }
    }
    XDestroyImage(image);
    return result;
}

int ScreenPixels::Count(const wxColour& colour, const wxRect& part) const
{
    // At does not check its arguments, so this clipping is what keeps the loops inside m_pixels.
    const wxRect within = part.Intersect(wxRect(0, 0, m_area.width, m_area.height));
    const uint32_t rgb = Rgb(colour);
    int count = 0;
    for (int y = within.y; y < within.y + within.height; ++y)
        for (int x = within.x; x < within.x + within.width; ++x) count += At(x, y) == rgb;
    return count;
}

std::vector<int> ScreenPixels::RowsWith(const wxColour& colour) const
{
    std::vector<int> rows;
    const uint32_t rgb = Rgb(colour);
    for (int y = 0; y < m_area.height; ++y) {
        const uint32_t* row = &m_pixels[static_cast<size_t>(y) * m_area.width];
        if (std::find(row, row + m_area.width, rgb) != row + m_area.width) rows.push_back(y);
    }
    return rows;
}

bool ShowsColour(const wxWindow* window, const wxColour& colour, int minPixels)
{
    return ScreenPixels::OfClientArea(window).Count(colour) >= minPixels;
}

} // namespace testsupport
