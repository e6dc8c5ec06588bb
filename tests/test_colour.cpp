// Colourise and parseAndSetColours against a real output pane: its text and both colours at each position.
#include "output/OutputView.h"
#include "output/colourise.h"
#include "tests/support/WxTestSupport.h"
#include "text/AnsiParser.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <initializer_list>
#include <string>
#include <vector>

// Lets failures show colours as r,g,b instead of addresses.
void PrintTo(const wxColour& c, std::ostream* os) { *os << int(c.Red()) << ',' << int(c.Green()) << ',' << int(c.Blue()); }

namespace {

// 33 gives Yellow, or BoldYellow when bold, and BoldYellow is also the background of 43. Grey and
// the bright colours checked here come from bold with a basic colour or from the bright codes:
// both 1;31 and 91 give BrightRed.
const wxColour White(255, 255, 255), Black(0, 0, 0), Red(187, 0, 0), Green(0, 187, 0), Yellow(255, 187, 0),
    BoldYellow(221, 221, 0), Blue(0, 0, 187), Magenta(159, 0, 159), Cyan(0, 187, 187), Grey(85, 85, 85),
    BrightRed(255, 85, 85), BrightGreen(85, 255, 85), BrightBlue(85, 85, 255), BrightCyan(85, 255, 255);
constexpr uint8_t Bold = TextStyle::Bold, Italic = TextStyle::Italic, Underline = TextStyle::Underline,
                  Strike = TextStyle::Strike, Inverse = TextStyle::Inverse, Concealed = TextStyle::Concealed;

// A piece of the expected pane: its text, all in one text and background colour.
struct Segment
{
    // The defaults are the look after a reset, so an expected {"B"} also checks that nothing from
    // before is left on it.
    wxString text;
    wxColour fore = White;
    wxColour back = Black;
    uint8_t attributes = 0;
};

struct Case
{
    const char* name;
    // Where the chunks are divided matters: colours and attributes must last from one call to the
    // next, even over an empty chunk.
    std::vector<wxString> chunks;    // given to Colourise one by one
    std::vector<Segment> shown;
};


class ColouriseTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "colour");
        m_output = new OutputView(m_frame, wxID_ANY);
        m_frame->Show();
    }
    // The pane is a child of the frame and goes with it.
    void TearDown() override { m_frame->Destroy(); }

    // Compares the whole text first, then the colours and attributes of each character, so a style
    // that starts one character early or late fails at its exact position.
    void ExpectShown(const std::vector<Segment>& shown, const std::string& name)
    {
        wxString expected;
        for (const Segment& s : shown) expected += s.text;
        // Positions mean nothing if the text differs, so this stops here; ASSERT leaves only this
        // function, and the table goes on with its next case.
        ASSERT_EQ(m_output->GetValue(), expected) << name;
        // Runs on over all segments, as the pane counts positions from its start.
        long position = 0;
        for (const Segment& s : shown) {
            for (size_t i = 0; i < s.text.length(); ++i, ++position) {
                wxTextAttr style;
                ASSERT_TRUE(m_output->GetStyle(position, style)) << name << " at " << position;
                EXPECT_EQ(style.GetTextColour(), s.fore) << name << " text colour at " << position;
                EXPECT_EQ(style.GetBackgroundColour(), s.back) << name << " background at " << position;
                // Colours are read through wxTextAttr and attributes through TextStyle. Inverse
                // and concealed text keeps its own two colours in the style and differs only in
                // its attributes.
                TextStyle drawn;
                ASSERT_TRUE(m_output->GetStyle(position, drawn));
                // As int, since a uint8_t would be printed as a character in a failure.
                EXPECT_EQ(int(drawn.attributes), int(s.attributes)) << name << " attributes at " << position;
            }
        }
    }

    wxFrame* m_frame = nullptr;
    OutputView* m_output = nullptr;
};

// A macro, so that it joins with the literals beside it. Being a literal of its own, it also ends
// the hex escape: "\x1b7c" would be read as one escape of four digits, while E "7c" is ESC, 7, c.
// The table splits "\x07" "3" for the same reason.
#define E "\x1b"

// Each case gives its chunks to an emptied pane. Only a list that is empty as a whole resets:
// ESC[m does, but in ESC[;31m the empty field is skipped, so the red background set before it
// stays.
TEST_F(ColouriseTest, CasesTable)
{
    // Indexes 16 to 231 are a 6x6x6 cube with the levels 0, 95, 135, 175, 215, 255: 31 - 16 = 15 =
    // 0*36 + 2*6 + 3, which gives 0,135,175. From 232 on they are greys, 8 + 10 * (index - 232),
    // so 255 gives 238. An index or rgb value out of range uses up its fields and changes nothing,
    // so a 31 after it still counts; after an unknown kind, as in 38;7;31, the rest is dropped.
    const std::vector<Case> cases = {
        // The colour table, its bold rule and the reset.
        {"bold before 33", {E "[1;33mgold"}, {{"gold", BoldYellow, Black, Bold}}},
        {"bold after 33", {E "[33;1mgold"}, {{"gold", BoldYellow, Black, Bold}}},
        {"all text colours", {E "[30ma" E "[31mb" E "[32mc" E "[34md" E "[35me" E "[36mf" E "[37mg" E "[31m" E "[39mh"},
         {{"a", Black}, {"b", Red}, {"c", Green}, {"d", Blue}, {"e", Magenta}, {"f", Cyan}, {"g", White}, {"h", White}}},
        {"later fields win", {E "[31;32mX"}, {{"X", Green}}},
        {"empty list resets", {E "[31;41mA" E "[mB"}, {{"A", Red, Red}, {"B"}}},
        {"zero resets", {E "[32;44mA" E "[0mB"}, {{"A", Green, Blue}, {"B"}}},
        {"empty field skipped, no reset", {E "[41m" E "[;31mX"}, {{"X", Red, Red}}},
        {"unknown code ignored", {E "[5;31mZ"}, {{"Z", Red}}},
        {"background keeps text colour", {E "[32m" E "[41mX"}, {{"X", Green, Red}}},
        {"table backgrounds", {E "[41ma" E "[42mb" E "[43mc" E "[44md"},
         {{"a", White, Red}, {"b", White, Green}, {"c", White, BoldYellow}, {"d", White, Blue}}},
        {"decided backgrounds", {E "[41m" E "[40ma" E "[45mb" E "[46mc" E "[47md" E "[49me"},
         {{"a", White, Black}, {"b", White, Magenta}, {"c", White, Cyan}, {"d", White, White}, {"e", White, Black}}},
        // Plain text is never rewritten.
        {"[m without ESC", {"a[mb"}, {{"a[mb"}}},
        {"[m after colour", {E "[31ma[mb"}, {{"a[mb", Red}}},
        // ECMA-48 grammar: other sequences vanish, text after them stays.
        {"erase screen", {E "[2JHello warm room"}, {{"Hello warm room"}}},
        {"other controls", {"a" E "[Kb" E "[1;1Hc" E "[?25ld"}, {{"abcd"}}},
        {"final x ends the sequence", {E "[31m" E "[xmY"}, {{"mY", Red}}},
        {"final x after parameters", {E "[31xmY"}, {{"mY"}}},
        {"intermediate before parameter breaks grammar", {E "[ 31mY"}, {{"Y"}}},
        {"private list is not a colour", {E "[>4;1m" E "[?31mX"}, {{"X"}}},
        {"ESC ( B and two-character escapes", {"a" E "(Bb" E "7c" E "Md"}, {{"abcd"}}},
        {"line end cancels a sequence", {E "[31\r\nX"}, {{"\nX"}}},
        {"ESC before Latin-1 text keeps it", {L"a" E "\xe9t\xe9"}, {{L"a\xe9t\xe9"}}},
        {"unfinished at end of text", {"abc" E "[31"}, {{"abc"}}},
        {"lone ESC at end", {"abc" E}, {{"abc"}}},
        // Extended colours.
        {"256: cube, not red", {E "[38;5;31mX"}, {{"X", wxColour(0, 135, 175)}}},
        {"256: basic and bright entries", {E "[38;5;3ma" E "[38;5;9mb" E "[38;5;232mc" E "[38;5;255md"},
         {{"a", Yellow}, {"b", wxColour(255, 85, 85)}, {"c", wxColour(8, 8, 8)}, {"d", wxColour(238, 238, 238)}}},
        {"256 background", {E "[48;5;196mX"}, {{"X", White, wxColour(255, 0, 0)}}},
        {"truecolour", {E "[38;2;10;20;30;48;2;1;2;3mX"}, {{"X", wxColour(10, 20, 30), wxColour(1, 2, 3)}}},
        {"truecolour with colons", {E "[38:2::10:20:30mX" E "[48:5:21mY"},
         {{"X", wxColour(10, 20, 30)}, {"Y", wxColour(10, 20, 30), wxColour(0, 0, 255)}}},
        {"out of range index changes nothing", {E "[32;38;5;300mX"}, {{"X", Green}}},
        {"out of range rgb, later code still read", {E "[38;2;256;0;0;31mX"}, {{"X", Red}}},
        {"incomplete rgb", {E "[32;38;2;1;2mX"}, {{"X", Green}}},
        {"incomplete index", {E "[32;48;5mX"}, {{"X", Green}}},
        {"unknown kind ignores the rest", {E "[32;38;7;31mX"}, {{"X", Green}}},
        {"bright", {E "[91;104mX" E "[97;100mY"}, {{"X", wxColour(255, 85, 85), wxColour(85, 85, 255)},
                                                   {"Y", White, wxColour(85, 85, 85)}}},
        // Bold lasts until 0 or 22 and brightens 30-37 whichever comes first, also from read to read
        // (TinyMUX sends ESC[1m and the colour as lists of their own).
        {"bold red as TinyMUX sends it", {E "[1m" E "[31mX"}, {{"X", BrightRed, Black, Bold}}},
        {"bold black is grey, not invisible", {E "[1m" E "[30mX"}, {{"X", Grey, Black, Bold}}},
        {"bold blue", {E "[34;1mX"}, {{"X", BrightBlue, Black, Bold}}},
        {"bold lasts across reads", {E "[1m", E "[32m", "A" E "[0mB"}, {{"A", BrightGreen, Black, Bold}, {"B"}}},
        {"22 ends bold and dims the colour", {E "[1;36mA" E "[22mB" E "[33mC"},
         {{"A", BrightCyan, Black, Bold}, {"B", Cyan}, {"C", Yellow}}},
        {"bold leaves other colours as they are", {E "[1;38;5;1mA" E "[38;2;1;2;3mB" E "[91mC" E "[22mD"},
         {{"A", Red, Black, Bold}, {"B", wxColour(1, 2, 3), Black, Bold}, {"C", BrightRed, Black, Bold}, {"D", BrightRed}}},
        {"39 keeps bold", {E "[1;31m" E "[39mA" E "[35mB"}, {{"A", White, Black, Bold}, {"B", wxColour(255, 85, 255), Black, Bold}}},
        {"bold background unchanged", {E "[1;41mA"}, {{"A", White, Red, Bold}}},
        // The other attributes, each on and off.
        {"italic, underline, strike, inverse, concealed",
         {E "[3mI" E "[4mU" E "[23;24;9mS" E "[29;7mV" E "[27;8mC" E "[28mN"},
         {{"I", White, Black, Italic}, {"U", White, Black, Italic | Underline}, {"S", White, Black, Strike},
          {"V", White, Black, Inverse}, {"C", White, Black, Concealed}, {"N"}}},
        {"reset ends every attribute", {E "[1;3;4;7;8;9;31mA", E "[0mB"},
         {{"A", BrightRed, Black, Bold | Italic | Underline | Inverse | Concealed | Strike}, {"B"}}},
        {"attributes carried to the next read", {E "[4m", "", "A" E "[24m", "B"}, {{"A", White, Black, Underline}, {"B"}}},
        // Control strings vanish whole: hyperlinks, titles, DCS, SOS, PM, APC.
        {"OSC 8 hyperlink", {"a" E "]8;;https://example.org/x?y=1" E "\\link" E "]8;;" E "\\b"}, {{"alinkb"}}},
        {"title ended by BEL", {E "]0;My MUD - Room\x07text"}, {{"text"}}},
        {"DCS, SOS, PM, APC", {E "Pq#0;2;0;0;0" E "\\1" E "Xsos" E "\\2" E "^pm\x07" "3" E "_apc" E "\\4"}, {{"1234"}}},
        {"Latin-1 inside a title", {L"" E "]2;caf\xe9\x07ok"}, {{"ok"}}},
        {"line end cancels an unended string", {E "]0;unended\r\nnext"}, {{"\nnext"}}},
        {"ESC cancels a string and starts a sequence", {E "]0;title" E "[31mred"}, {{"red", Red}}},
        {"colour before and after a string", {E "[32m" E "]8;;u" E "\\g" E "]8;;" E "\\" E "[0mw"}, {{"g", Green}, {"w"}}},
    };
    for (const Case& c : cases) {
        m_output->Clear();
        // Style lasts between calls, so without this the colours of one case would run into the
        // next.
        m_output->SetDefaultStyle(wxTextAttr());
        for (const wxString& chunk : c.chunks) Colourise(chunk, m_output);
        ExpectShown(c.shown, c.name);
    }
}

// A reset must not put a font into the default style, or text written later would stop following
// the font of the pane.
TEST_F(ColouriseTest, ResetChangesColoursOnlyNotTheFont)
{
    // Size and weight are set explicitly so that a fall back to some default font would show.
    const wxFont font(wxFontInfo(13).Family(wxFONTFAMILY_TELETYPE).Bold());
    m_output->SetFont(font);
    Colourise(E "[31mred" E "[0mplain", m_output);
    EXPECT_EQ(m_output->GetFont(), font);
    EXPECT_FALSE(m_output->GetDefaultStyle().HasFont());
}

// Takes the bare parameter list, without ESC[ and the final m. Starting from Red on Blue shows
// which colour a list touches: "1;33" changes the text and leaves Blue, "" and "0" set both to
// White on Black, and "x" changes neither.
TEST_F(ColouriseTest, ParseAndSetColoursChangesTheDefaultStyle)
{
    const struct
    {
        const char* parameters;
        wxColour fore, back;
    } cases[] = {
        {"1;33", BoldYellow, Blue}, {"33;1", BoldYellow, Blue}, {"31;42", Red, Green}, {"", White, Black},
        {"0", White, Black},         {"38;5;31", wxColour(0, 135, 175), Blue},   {"x", Red, Blue},
        {";;32;", Green, Blue},
    };
    for (const auto& c : cases) {
        // The empty style clears what the last case left. Otherwise the bold of "33;1" could
        // brighten the 31 of "31;42", which must be plain Red.
        m_output->SetDefaultStyle(wxTextAttr());
        m_output->SetDefaultStyle(wxTextAttr(Red, Blue));
        parseAndSetColours(c.parameters, m_output);
        EXPECT_EQ(m_output->GetDefaultStyle().GetTextColour(), c.fore) << c.parameters;
        EXPECT_EQ(m_output->GetDefaultStyle().GetBackgroundColour(), c.back) << c.parameters;
    }
}

// Plays the part of a reader that gets its text in pieces. The first read shows "abc" and holds
// back ESC[1;3; the second completes ESC[1;31m, shows X in bold red and holds back a lone ESC; the
// third turns that into a reset before Y.
TEST_F(ColouriseTest, SequenceHeldBackByTheReaderIsFinishedByTheNextChunk)
{
    wxString pending;
    for (const wxString& read : {wxString("abc" E "[1;3"), wxString("1mX" E), wxString("[0mY")}) {
        pending += read;
        // Colourise drops a sequence left unfinished at the end of its text, as the table shows,
        // so the caller must cut it off first and put it before the next read.
        const AnsiParser::Unfinished open = AnsiParser::UnfinishedEscape(pending.wx_str(), pending.wx_str() + pending.length());
        Colourise(pending.Left(pending.length() - open.length), m_output);
        // length says how much to cut from the end and carry what to put before the next read, so
        // the two may differ. carry may point into pending, which must therefore stay unchanged
        // until this copy is made.
        pending = wxString(open.carry, open.carryLength);
    }
    ExpectShown({{"abc"}, {"X", BrightRed, Black, Bold}, {"Y"}}, "held back");
}

// The stream has one control string ended by ST and one by BEL, with underlined text between them,
// so the cuts fall inside both kinds and inside the colour sequences.
TEST_F(ColouriseTest, ControlStringHeldBackAcrossReadsIsRemovedWhole)
{
    // Cut everywhere, also between the two characters of ST: the link text alone is shown.
    const wxString stream = "a" E "]8;;https://example.org/" E "\\" E "[4mlink" E "[24m" E "]8;;\x07z";
    // From 1 to length - 1, so neither read is empty. A cut at 3 gives "a", ESC and ] first, of
    // which only the a may be shown.
    for (size_t cut = 1; cut < stream.length(); ++cut) {
        m_output->Clear();
        m_output->SetDefaultStyle(wxTextAttr());
        // Starts empty for each cut, so nothing held back in one round reaches the next.
        wxString pending;
        for (const wxString& read : {stream.Left(cut), stream.Mid(cut)}) {
            pending += read;
            const AnsiParser::Unfinished open =
                AnsiParser::UnfinishedEscape(pending.wx_str(), pending.wx_str() + pending.length());
            Colourise(pending.Left(pending.length() - open.length), m_output);
            pending = wxString(open.carry, open.carryLength);
        }
        // The result must be the same for every cut, and the name tells which one failed.
        ExpectShown({{"a"}, {"link", White, Black, Underline}, {"z"}}, "cut at " + std::to_string(cut));
    }
}

} // namespace
