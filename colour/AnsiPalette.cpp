/*
 * Turns colour numbers into RGB by table lookup, or by arithmetic for the 6x6x6 cube and the grey
 * ramp. Nothing here holds state.
 */
#include "colour/AnsiPalette.h"

namespace {

constexpr Rgb kText[8] = {{0, 0, 0},     {187, 0, 0},   {0, 187, 0},   {255, 187, 0},
                          {0, 0, 187},   {159, 0, 159}, {0, 187, 187}, {255, 255, 255}};
constexpr Rgb kBoldYellow = {221, 221, 0};
// The background yellow is the bold text yellow; the others match the text colours.
constexpr Rgb kBackground[8] = {{0, 0, 0},   {187, 0, 0},   {0, 187, 0},   {221, 221, 0},
                                {0, 0, 187}, {159, 0, 159}, {0, 187, 187}, {255, 255, 255}};
constexpr Rgb kBright[8] = {{85, 85, 85},  {255, 85, 85},  {85, 255, 85},  {255, 255, 85},
                            {85, 85, 255}, {255, 85, 255}, {85, 255, 255}, {255, 255, 255}};
constexpr unsigned char kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

} // namespace

namespace AnsiPalette {

// Bold changes only index 3. The mask keeps the lookup inside the eight entries, so 9 reads entry
// 1.
Rgb Text(int index, bool bold) { return index == 3 && bold ? kBoldYellow : kText[index & 7]; }
Rgb Background(int index) { return kBackground[index & 7]; }
Rgb Bright(int index) { return kBright[index & 7]; }

Rgb Indexed(int index)
{
    if (index < 8) return kText[index];
    if (index < 16) return kBright[index - 8];
    if (index < 232) {
        const int cube = index - 16;
        // The cube index is a three-digit base-6 number, red first: 208 gives 192, digits 5, 2, 0,
        // so 255,135,0.
        return {kCubeLevels[cube / 36], kCubeLevels[cube / 6 % 6], kCubeLevels[cube % 6]};
    }
    // Runs from 8 at index 232 to 238 at 255, so it fits a byte.
    const auto grey = static_cast<unsigned char>(8 + 10 * (index - 232));
    return {grey, grey, grey};
}

} // namespace AnsiPalette
