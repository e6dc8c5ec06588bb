#pragma once

#include "text/TextColours.h"

#include <wx/string.h>

#include <array>

class wxConfigBase;

// The player's sixteen colours, in the order the Custom Colours dialog lays them out. Stored in the
// settings under "/Colours/<name without spaces>" ("/Colours/LightBlue") as "#RRGGBB"; a preset file holds
// one "<name> #RRGGBB" line for each.
class CustomPalette
{
public:
    static constexpr int Size = 16;
    struct Entry
    {
        const char* label;   // "Light Blue"
        Rgb colour;          // what the dialog offers before anything is saved
    };
    static const Entry Entries[Size];

    // The table's colours.
    CustomPalette();

    Rgb& operator[](int index) { return m_colours[static_cast<size_t>(index)]; }
    const Rgb& operator[](int index) const { return m_colours[static_cast<size_t>(index)]; }
    bool operator==(const CustomPalette& other) const { return m_colours == other.m_colours; }
    bool operator!=(const CustomPalette& other) const { return !(*this == other); }

    // The colours that ANSI colour index 0-7 (black, red, green, yellow, blue, magenta, cyan, white)
    // takes from this palette: the dark entries for normal text and backgrounds, the light ones for bold
    // and bright text.
    Rgb Dark(int ansiIndex) const;
    Rgb Light(int ansiIndex) const;

    // Whether the player has saved a palette (any of its keys is present).
    static bool IsSaved(const wxConfigBase& config);
    // The saved palette; an entry that is missing or unreadable keeps the table's colour.
    static CustomPalette Read(const wxConfigBase& config);
    void Write(wxConfigBase& config) const;
    static wxString Key(int index);

    // Preset files. Both return false with a sentence for the player (naming the file) in *error.
    bool SavePreset(const wxString& path, wxString* error) const;
    static bool LoadPreset(const wxString& path, CustomPalette* palette, wxString* error);

    // "#RRGGBB"; ParseHex also takes lower case and returns false for anything else.
    static wxString Hex(const Rgb& colour);
    static bool ParseHex(const wxString& text, Rgb* colour);

private:
    std::array<Rgb, Size> m_colours;
};
