#pragma once

#include "text/TextColours.h"

class CustomPalette;

// The colours that SGR codes select. Index 0-7 stands for black, red, green, yellow, blue, magenta,
// cyan and white, as in codes 30-37. A parser reads its colours from one palette; Standard() is the
// one every pane uses unless the player chose otherwise. A palette is decided once, when the player's
// settings change, so that parsing never asks what the settings say.
class AnsiPalette
{
public:
    AnsiPalette();
    static const AnsiPalette& Standard();
    // The player's sixteen colours: the dark entries for codes 30-37 and 40-47 (and 256-colour 0-7),
    // the light ones for bold 30-37, 90-97, 100-107 (and 256-colour 8-15).
    static AnsiPalette Custom(const CustomPalette& custom);
    // Server text in the reset colours only. The parser reads every colour code and drops the colours
    // after each list; attributes (bold, underline, inverse ...) still count, as on a monochrome terminal.
    static AnsiPalette Plain();

    bool ShowsColours() const { return m_showsColours; }

    // Codes 30-37; while bold is on, the bright colours (codes 90-97), except that yellow is 221,221,0.
    Rgb Text(int index, bool bold) const;
    Rgb Background(int index) const;   // codes 40-47
    Rgb Bright(int index) const;       // codes 90-97 and 100-107
    Rgb Indexed(int index) const;      // 38;5;n and 48;5;n, index 0-255

    bool operator==(const AnsiPalette& other) const;
    bool operator!=(const AnsiPalette& other) const { return !(*this == other); }

private:
    Rgb m_text[8];
    Rgb m_boldYellow;
    Rgb m_background[8];
    Rgb m_bright[8];
    bool m_showsColours = true;
};
