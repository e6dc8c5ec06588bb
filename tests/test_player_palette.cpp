// The parser with the palettes the player's settings make: colours off, and the sixteen Custom Colours.
#include "text/AnsiParser.h"
#include "text/CustomPalette.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What the last visible character of text is shown in, and all the visible text.
struct Result
{
    std::wstring visible;
    TextColours colours;
};

Result Parse(const std::wstring& text, const AnsiPalette& palette)
{
    Result result;
    AnsiParser parser(ResetColours(), palette);
    parser.Parse(text.data(), text.data() + text.size(),
                 [&result](const wxChar* run, size_t length, const TextColours& colours) {
                     result.visible.append(run, length);
                     result.colours = colours;
                 });
    return result;
}

// Every entry its own colour, none of them one the standard table or a reset gives.
CustomPalette Distinct()
{
    CustomPalette palette;
    for (int i = 0; i < CustomPalette::Size; ++i) {
        palette[i] = {static_cast<unsigned char>(3 + 16 * i), static_cast<unsigned char>(200 - 7 * i),
                      static_cast<unsigned char>(11 * i + 1)};
    }
    return palette;
}

// Entries in the Custom Colours dialog's order.
enum Entry
{
    Black, DarkGray, Blue, LightBlue, Green, LightGreen, Cyan, LightCyan,
    Red, LightRed, Purple, LightPurple, Brown, Yellow, Gray, White,
    Default = -1,   // the reset colour
};

const Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0};

#define E L"\x1b"

} // namespace

TEST(PlayerPalette, ColoursOffShowsEveryColourCodeInTheResetColoursButKeepsAttributes)
{
    const AnsiPalette plain = AnsiPalette::Plain();
    const struct {
        std::wstring text;
        uint8_t attributes;
    } cases[] = {
        {E "[31mx", 0},
        {E "[1;33mx", TextStyle::Bold},
        {E "[33m" E "[1mx", TextStyle::Bold},   // bold coming later brightens nothing either
        {E "[44mx", 0},
        {E "[93;104mx", 0},
        {E "[38;5;196mx", 0},
        {E "[48;5;21mx", 0},
        {E "[38;5;3mx", 0},
        {E "[38;2;10;200;30mx", 0},
        {E "[48;2;9;9;9mx", 0},
        {E "[38:2::1:2:3;48:5:17mx", 0},
        {E "[4;31;42mx", TextStyle::Underline},
        {E "[7;32mx", TextStyle::Inverse},   // still stands out, in the reset colours swapped
        {E "[3;9;35mx", TextStyle::Italic | TextStyle::Strike},
        // The numbers of an extended colour are taken with it, never read as codes of their own.
        {E "[38;5;1;4mx", TextStyle::Underline},
        {E "[38;2;3;4;5;1mx", TextStyle::Bold},
        {E "[31m" E "[0mx", 0},
        {E "[31m" E "]0;title\x07x", 0},   // sequences that are not colours are still removed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin() + 1, c.text.end()));
        const Result shown = Parse(c.text, plain);
        EXPECT_EQ(shown.visible, L"x");
        EXPECT_EQ(shown.colours.text, kWhite);
        EXPECT_EQ(shown.colours.background, kBlack);
        EXPECT_EQ(shown.colours.attributes, c.attributes);
    }
    EXPECT_EQ(Parse(L"a" E "[31mb" E "[1;44mc" E "[0md\r\n" E "[38;5;9me", plain).visible, L"abcd\r\ne");
}

TEST(PlayerPalette, CustomColoursAreTheColoursOfTheBasicCodes)
{
    const CustomPalette custom = Distinct();
    const AnsiPalette palette = AnsiPalette::Custom(custom);
    const struct {
        std::wstring text;
        int textEntry;        // Default: the reset white
        int backgroundEntry;  // Default: the reset black
    } cases[] = {
        {E "[30mx", Black, Default},       {E "[31mx", Red, Default},        {E "[32mx", Green, Default},
        {E "[33mx", Brown, Default},       {E "[34mx", Blue, Default},       {E "[35mx", Purple, Default},
        {E "[36mx", Cyan, Default},        {E "[37mx", Gray, Default},
        {E "[1;30mx", DarkGray, Default},  {E "[1;31mx", LightRed, Default}, {E "[1;32mx", LightGreen, Default},
        {E "[1;33mx", Yellow, Default},    {E "[1;34mx", LightBlue, Default}, {E "[1;35mx", LightPurple, Default},
        {E "[1;36mx", LightCyan, Default}, {E "[1;37mx", White, Default},
        {E "[90mx", DarkGray, Default},    {E "[93mx", Yellow, Default},     {E "[97mx", White, Default},
        {E "[36m" E "[1mx", LightCyan, Default},   // bold after the colour brightens it
        {E "[1;31m" E "[22mx", Red, Default},      // and bold off dims it again
        {E "[40mx", Default, Black},       {E "[41mx", Default, Red},        {E "[43mx", Default, Brown},
        {E "[47mx", Default, Gray},        {E "[101mx", Default, LightRed},  {E "[103mx", Default, Yellow},
        {E "[38;5;1mx", Red, Default},     {E "[38;5;11mx", Yellow, Default}, {E "[48;5;4mx", Default, Blue},
        {E "[32;45mx", Green, Purple},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin() + 1, c.text.end()));
        const Result shown = Parse(c.text, palette);
        EXPECT_EQ(shown.visible, L"x");
        EXPECT_EQ(shown.colours.text, c.textEntry == Default ? kWhite : custom[c.textEntry]);
        EXPECT_EQ(shown.colours.background, c.backgroundEntry == Default ? kBlack : custom[c.backgroundEntry]);
    }
    // Colours the sixteen do not name are the server's own.
    EXPECT_EQ(Parse(E "[38;5;196mx", palette).colours.text, (Rgb{255, 0, 0}));
    EXPECT_EQ(Parse(E "[38;2;1;2;3mx", palette).colours.text, (Rgb{1, 2, 3}));
    EXPECT_EQ(Parse(E "[39mx", palette).colours.text, kWhite);
}

TEST(PlayerPalette, ColoursCarriedIntoTheNextTextFollowAPaletteChangedInPlace)
{
    AnsiPalette palette;   // the standard one, as the main window's starts
    AnsiParser parser(ResetColours(), palette);
    const std::wstring boldRed = E "[1;31;44m";
    parser.Parse(boldRed.data(), boldRed.data() + boldRed.size(), [](const wxChar*, size_t, const TextColours&) {});
    EXPECT_EQ(parser.Colours().text, (Rgb{255, 85, 85}));

    palette = AnsiPalette::Custom(Distinct());
    parser.PaletteChanged();
    EXPECT_EQ(parser.Colours().text, Distinct()[LightRed]);
    EXPECT_EQ(parser.Colours().background, (Rgb{0, 0, 187}));   // a background is not known by its code later

    palette = AnsiPalette::Plain();
    parser.PaletteChanged();
    EXPECT_EQ(parser.Colours().text, kWhite);
    EXPECT_EQ(parser.Colours().background, kBlack);
    EXPECT_TRUE(parser.Colours().Has(TextStyle::Bold));

    // Colours on again: red comes back for the rest of the server's red text.
    palette = AnsiPalette::Standard();
    parser.PaletteChanged();
    EXPECT_EQ(parser.Colours().text, (Rgb{255, 85, 85}));
}
