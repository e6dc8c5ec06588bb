#pragma once

#include "colour/TextColours.h"

// The colours that SGR codes select. Index 0-7 stands for black, red, green, yellow, blue, magenta,
// cyan and white, as in codes 30-37. A parser reads its colours from one palette; Standard() is the
// one every pane uses unless told otherwise.
class AnsiPalette
{
public:
    AnsiPalette();
    static const AnsiPalette& Standard();

    // Codes 30-37; while bold is on, the bright colours (codes 90-97), except that yellow is 221,221,0.
    Rgb Text(int index, bool bold) const;
    Rgb Background(int index) const;   // codes 40-47
    Rgb Bright(int index) const;       // codes 90-97 and 100-107
    Rgb Indexed(int index) const;      // 38;5;n and 48;5;n, index 0-255

private:
    Rgb m_text[8];
    Rgb m_boldYellow;
    Rgb m_background[8];
    Rgb m_bright[8];
};
