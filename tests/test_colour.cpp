// Colourise and parseAndSetColours against a real output pane: its text and both colours at each position.
#include "colour/AnsiParser.h"
#include "colour/colourise.h"
#include "output/OutputView.h"
#include "tests/support/WxTestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <initializer_list>
#include <string>
#include <vector>

// Lets failures show colours as r,g,b instead of addresses.
void PrintTo(const wxColour& c, std::ostream* os) { *os << int(c.Red()) << ',' << int(c.Green()) << ',' << int(c.Blue()); }

namespace {

const wxColour White(255, 255, 255), Black(0, 0, 0), Red(187, 0, 0), Green(0, 187, 0), Yellow(255, 187, 0),
    BoldYellow(221, 221, 0), Blue(0, 0, 187), Magenta(159, 0, 159), Cyan(0, 187, 187);

// A piece of the expected pane: its text, all in one text and background colour.
struct Segment
{
    wxString text;
    wxColour fore = White;
    wxColour back = Black;
};

struct Case
{
    const char* name;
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
    void TearDown() override { m_frame->Destroy(); }

    void ExpectShown(const std::vector<Segment>& shown, const std::string& name)
    {
        wxString expected;
        for (const Segment& s : shown) expected += s.text;
        ASSERT_EQ(m_output->GetValue(), expected) << name;
        long position = 0;
        for (const Segment& s : shown) {
            for (size_t i = 0; i < s.text.length(); ++i, ++position) {
                wxTextAttr style;
                ASSERT_TRUE(m_output->GetStyle(position, style)) << name << " at " << position;
                EXPECT_EQ(style.GetTextColour(), s.fore) << name << " text colour at " << position;
                EXPECT_EQ(style.GetBackgroundColour(), s.back) << name << " background at " << position;
            }
        }
    }

    wxFrame* m_frame = nullptr;
    OutputView* m_output = nullptr;
};

#define E "\x1b"

TEST_F(ColouriseTest, CasesTable)
{
    const std::vector<Case> cases = {
        // The colour table, its bold rule and the reset.
        {"bold before 33", {E "[1;33mgold"}, {{"gold", BoldYellow}}},
        {"bold after 33", {E "[33;1mgold"}, {{"gold", Yellow}}},
        {"bold does not outlive its list", {E "[1m" E "[33mgold"}, {{"gold", Yellow}}},
        {"bold leaves red alone", {E "[1;31mX"}, {{"X", Red}}},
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
        {"ESC before Latin-1 text keeps it", {"a" E "\xe9t\xe9"}, {{"a\xe9t\xe9"}}},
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
        // Across calls: colours carried by the pane, nothing shown by empty or colour-only chunks.
        {"colour carried to next chunk", {E "[32m", "", "X"}, {{"X", Green}}},
        {"empty chunk", {""}, {}},
        {"line ends", {E "[31mred\r\n", "next\rlast"}, {{"red\nnext\nlast", Red}}},
    };
    for (const Case& c : cases) {
        m_output->Clear();
        m_output->SetDefaultStyle(wxTextAttr(White, Black));
        for (const wxString& chunk : c.chunks) Colourise(chunk, m_output);
        ExpectShown(c.shown, c.name);
    }
}

TEST_F(ColouriseTest, ResetChangesColoursOnlyNotTheFont)
{
    const wxFont font(wxFontInfo(13).Family(wxFONTFAMILY_TELETYPE).Bold());
    m_output->SetFont(font);
    Colourise(E "[31mred" E "[0mplain", m_output);
    EXPECT_EQ(m_output->GetFont(), font);
    EXPECT_FALSE(m_output->GetDefaultStyle().HasFont());
}

TEST_F(ColouriseTest, ParseAndSetColoursChangesTheDefaultStyle)
{
    const struct
    {
        const char* parameters;
        wxColour fore, back;
    } cases[] = {
        {"1;33", BoldYellow, Blue}, {"33;1", Yellow, Blue}, {"31;42", Red, Green}, {"", White, Black},
        {"0", White, Black},         {"38;5;31", wxColour(0, 135, 175), Blue},   {"x", Red, Blue},
        {";;32;", Green, Blue},
    };
    for (const auto& c : cases) {
        m_output->SetDefaultStyle(wxTextAttr(Red, Blue));
        parseAndSetColours(c.parameters, m_output);
        EXPECT_EQ(m_output->GetDefaultStyle().GetTextColour(), c.fore) << c.parameters;
        EXPECT_EQ(m_output->GetDefaultStyle().GetBackgroundColour(), c.back) << c.parameters;
    }
}

TEST_F(ColouriseTest, SequenceHeldBackByTheReaderIsFinishedByTheNextChunk)
{
    wxString pending;
    for (const wxString& read : {wxString("abc" E "[1;3"), wxString("1mX" E), wxString("[0mY")}) {
        pending += read;
        const size_t held = AnsiParser::IncompleteEscapeLength(pending.wx_str(), pending.wx_str() + pending.length());
        Colourise(pending.Left(pending.length() - held), m_output);
        pending = pending.Right(held);
    }
    ExpectShown({{"abc"}, {"X", Red}, {"Y"}}, "held back");
}

} // namespace
