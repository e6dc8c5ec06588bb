#pragma once

// Colours as the escape-sequence parser produces them: plain RGB, free of any toolkit type so that
// the parser stays cheap to copy and compare on the receive path.
struct Rgb
{
    unsigned char r = 0, g = 0, b = 0;
};

constexpr bool operator==(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
constexpr bool operator!=(const Rgb& a, const Rgb& b) { return !(a == b); }

struct TextColours
{
    Rgb text;
    Rgb background;
};

constexpr bool operator==(const TextColours& a, const TextColours& b)
{
    return a.text == b.text && a.background == b.background;
}
constexpr bool operator!=(const TextColours& a, const TextColours& b) { return !(a == b); }

// What a reset (ESC[m, ESC[0m) gives, and what a fresh pane starts with: white on black.
constexpr TextColours ResetColours() { return {{255, 255, 255}, {0, 0, 0}}; }
