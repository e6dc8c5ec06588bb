#include "ui/WindowBeside.h"

#include <algorithm>

namespace {
constexpr int kStep = 32;   // between windows opened one after another
}

wxPoint PlaceBeside(const wxRect& owner, int ownerClientTop, const wxRect& area, const wxSize& size, int index)
{
    wxPoint place;
    bool overOwner = false;
    if (owner.GetRight() + size.x <= area.GetRight()) {
        place.x = owner.GetRight() + 1;
    } else if (owner.GetLeft() - size.x >= area.GetLeft()) {
        place.x = owner.GetLeft() - size.x;
    } else {
        place.x = std::max(area.GetLeft(), owner.GetRight() + 1 - size.x);
        overOwner = true;
    }
    place.x = std::max(area.GetLeft(), std::min(place.x, area.GetRight() + 1 - size.x));
    // Below the owner's menu when over it; else level with the owner's top, on the area.
    const int top = overOwner ? std::max(area.GetTop(), ownerClientTop) : std::max(area.GetTop(), owner.GetTop());
    // Stepping down starts again from the top once the window would leave the area.
    const int steps = std::max(1, (area.GetBottom() + 1 - size.y - top) / kStep + 1);
    place.y = top + (std::max(0, index) % steps) * kStep;
    return place;
}
