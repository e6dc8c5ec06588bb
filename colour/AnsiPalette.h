#pragma once

#include "colour/TextColours.h"

// The colours that SGR codes select. Index 0-7 stands for black, red, green, yellow, blue,
// magenta, cyan and white, as in codes 30-37.
namespace AnsiPalette {

Rgb Text(int index, bool bold);     // codes 30-37; bold only changes yellow
Rgb Background(int index);          // codes 40-47
Rgb Bright(int index);              // codes 90-97 and 100-107
Rgb Indexed(int index);             // 38;5;n and 48;5;n, index 0-255

} // namespace AnsiPalette
