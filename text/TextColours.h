#pragma once

#include "text/TextStyle.h"

#include <cstdint>

// Colours as the escape-sequence parser produces them: plain RGB, free of any toolkit type so that
// the parser stays cheap to copy and compare on the receive path.
struct Rgb
{
    unsigned char r = 0, g = 0, b = 0;
};

constexpr bool operator==(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
constexpr bool operator!=(const Rgb& a, const Rgb& b) { return !(a == b); }

// What the SGR codes so far have set: the two colours, the attributes that last until they are
// turned off (TextStyle::Bold, Underline ...), and which basic colour (0-7, codes 30-37) the text
// colour stands for, so that bold turned on or off later brightens or dims it.
struct TextColours
{
    Rgb text;
    Rgb background;
    uint8_t attributes = 0;
    uint8_t paletteEntry = TextStyle::NoPaletteEntry;

    constexpr bool Has(TextStyle::Attribute attribute) const { return (attributes & attribute) != 0; }
};

constexpr bool operator==(const TextColours& a, const TextColours& b)
{
    return a.text == b.text && a.background == b.background && a.attributes == b.attributes &&
           a.paletteEntry == b.paletteEntry;
}
constexpr bool operator!=(const TextColours& a, const TextColours& b) { return !(a == b); }

// What a reset (ESC[m, ESC[0m) gives, and what a fresh pane starts with: white on black, no attributes.
constexpr TextColours ResetColours() { return {{255, 255, 255}, {0, 0, 0}}; }
