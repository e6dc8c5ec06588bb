/*
 * Holds the colour tables behind the SGR codes and looks colours up in them by number. Each
 * palette starts from the fixed tables here; Custom() then overwrites every colour, while Plain()
 * keeps them and only clears the flag that makes the parser drop colours.
 */
#include "text/AnsiPalette.h"

#include "text/CustomPalette.h"

#include <algorithm>
#include <iterator>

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

AnsiPalette::AnsiPalette() : m_boldYellow(kBoldYellow)
{
    std::copy(std::begin(kText), std::end(kText), m_text);
    std::copy(std::begin(kBackground), std::end(kBackground), m_background);
    std::copy(std::begin(kBright), std::end(kBright), m_bright);
}

// Built on the first call and shared from then on, so the reference stays valid while the program
// runs.
const AnsiPalette& AnsiPalette::Standard()
{
    static const AnsiPalette palette;
    return palette;
}

AnsiPalette AnsiPalette::Custom(const CustomPalette& custom)
{
    AnsiPalette palette;
    for (int i = 0; i < 8; ++i) {
        palette.m_text[i] = palette.m_background[i] = custom.Dark(i);
        palette.m_bright[i] = custom.Light(i);
    }
    // Bold yellow is stored apart from the bright colours, so without this line it would keep its
    // standard value.
    palette.m_boldYellow = custom.Light(3);
    return palette;
}

AnsiPalette AnsiPalette::Plain()
{
    AnsiPalette palette;
    palette.m_showsColours = false;
    return palette;
}

bool AnsiPalette::operator==(const AnsiPalette& other) const
{
    // The flag must take part: Plain() has the same colours as Standard() and differs in nothing
    // else.
    return std::equal(std::begin(m_text), std::end(m_text), std::begin(other.m_text)) &&
           m_boldYellow == other.m_boldYellow &&
           std::equal(std::begin(m_background), std::end(m_background), std::begin(other.m_background)) &&
           std::equal(std::begin(m_bright), std::end(m_bright), std::begin(other.m_bright)) &&
           m_showsColours == other.m_showsColours;
}

Rgb AnsiPalette::Text(int index, bool bold) const
{
    // Keeps the lowest three bits, so the index stays within the tables: 9 reads entry 1.
    index &= 7;
    if (!bold) return m_text[index];
    return index == 3 ? m_boldYellow : m_bright[index];
}

Rgb AnsiPalette::Background(int index) const { return m_background[index & 7]; }
Rgb AnsiPalette::Bright(int index) const { return m_bright[index & 7]; }

// The index is not masked here, so callers must pass 0-255. For 208 the cube offset is 192, which
// splits into 5, 2 and 0 and gives 255,135,0. Greys run from 8 at 232 to 238 at 255.
Rgb AnsiPalette::Indexed(int index) const
{
    if (index < 8) return m_text[index];
    if (index < 16) return m_bright[index - 8];
    if (index < 232) {
        const int cube = index - 16;
        return {kCubeLevels[cube / 36], kCubeLevels[cube / 6 % 6], kCubeLevels[cube % 6]};
    }
    const auto grey = static_cast<unsigned char>(8 + 10 * (index - 232));
    return {grey, grey, grey};
}
