#pragma once

#include "text/TextColours.h"

#include <wx/string.h>

#include <array>

class wxConfigBase;

// The player's sixteen colours, in the order the Custom Colours dialog lays them out. Stored in the
// settings under "/Colours/<name without spaces>" ("/Colours/LightBlue") as "#RRGGBB"; a preset file holds
// one "<name> #RRGGBB" line for each.
//
// An entry is either chosen by the player or stands for the standard colour it holds: a player who changed
// one colour changes that one, and the standard's own shades of the others (the bold yellow that differs
// from the bright one, say) stay as they are.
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

    // The table's colours, every one chosen.
    CustomPalette();
    // The standard colours (AnsiPalette::Standard), none of them chosen: what the screen shows while the
    // player has chosen no colour.
    static CustomPalette Standard();

    Rgb& operator[](int index) { return m_colours[static_cast<size_t>(index)]; }
    const Rgb& operator[](int index) const { return m_colours[static_cast<size_t>(index)]; }
    bool operator==(const CustomPalette& other) const
    {
        return m_colours == other.m_colours && m_chosen == other.m_chosen;
    }
    bool operator!=(const CustomPalette& other) const { return !(*this == other); }

    // The colours that ANSI colour index 0-7 (black, red, green, yellow, blue, magenta, cyan, white)
    // takes from this palette: the dark entries for normal text and backgrounds, the light ones for bold
    // and bright text.
    Rgb Dark(int ansiIndex) const;
    Rgb Light(int ansiIndex) const;
    // The entries those colours come from.
    static int DarkEntry(int ansiIndex);
    static int LightEntry(int ansiIndex);

    bool IsChosen(int index) const { return m_chosen[static_cast<size_t>(index)]; }
    void SetChosen(int index, bool chosen) { m_chosen[static_cast<size_t>(index)] = chosen; }

    // Whether the player has saved a palette (any of its keys is present).
    static bool IsSaved(const wxConfigBase& config);
    // The saved palette; an entry that is missing or unreadable is the standard colour, not chosen.
    static CustomPalette Read(const wxConfigBase& config);
    // Writes the chosen entries, and removes the keys of the others.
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
    std::array<bool, Size> m_chosen;
};
