#pragma once

#include <cstdint>

// How a stretch of text is drawn: its text and background colour (0xRRGGBB) and its attributes,
// packed in eight bytes. Every run of text carries its style itself, so the memory for styles is
// bounded by the text held, whatever colours a server sends.
struct TextStyle
{
    enum Attribute : uint8_t
    {
        Bold = 1,
        Italic = 2,
        Underline = 4,
        Strike = 8,
        Inverse = 16,     // text and background colours swapped when drawn
        Concealed = 32,   // text drawn in its background colour
    };
    // The text colour was not picked from the 8 basic colours.
    static constexpr uint8_t NoPaletteEntry = 0xFF;

    uint32_t text : 24;
    uint32_t attributes : 8;
    uint32_t background : 24;
    // Which of the 8 basic colours the text colour stands for, for writers that brighten it when bold
    // comes later; the view itself draws only the colours.
    uint32_t paletteEntry : 8;

    constexpr TextStyle(uint32_t textRgb = 0xFFFFFF, uint32_t backgroundRgb = 0x000000, uint8_t attributeBits = 0,
                        uint8_t entry = NoPaletteEntry)
        : text(textRgb & 0xFFFFFF), attributes(attributeBits), background(backgroundRgb & 0xFFFFFF), paletteEntry(entry)
    {
    }

    constexpr bool Has(Attribute attribute) const { return (attributes & attribute) != 0; }
    // The colours as drawn, inverse and concealed text taken into account.
    constexpr uint32_t ShownText() const
    {
        return Has(Concealed) ? ShownBackground() : Has(Inverse) ? uint32_t(background) : uint32_t(text);
    }
    constexpr uint32_t ShownBackground() const { return Has(Inverse) ? uint32_t(text) : uint32_t(background); }

    constexpr bool operator==(const TextStyle& other) const
    {
        return text == other.text && attributes == other.attributes && background == other.background &&
               paletteEntry == other.paletteEntry;
    }
    constexpr bool operator!=(const TextStyle& other) const { return !(*this == other); }
};

static_assert(sizeof(TextStyle) == 8, "a style is kept in every run");
