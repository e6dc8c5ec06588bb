// Scripts on received text in a real output pane: lines split across reads and coloured, triggers on
// their visible text, gags that take the line out of the pane only, highlights over the colours.
#include "output/OutputView.h"
#include "output/ScriptedOutput.h"
#include "scripting/ScriptEngine.h"
#include "session/SessionLog.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/WxTestSupport.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/frame.h>

#include <memory>
#include <vector>

namespace {

#define E "\x1b"

class PaneHost : public ScriptHost
{
public:
    explicit PaneHost(OutputView& pane) : m_pane(pane) {}
    void SendCommand(const wxString& command) override { sent.push_back(command); }
    void Echo(const wxString& text) override { m_pane.AppendText("#" + text + "\n"); }
    void ToFilterWindow(const wxString&, const wxString&) override {}
    void WakeTimersIn(uint64_t) override {}
    std::vector<wxString> sent;

private:
    OutputView& m_pane;
};

class ScriptedOutputTest : public testing::Test
{
protected:
    ScriptedOutputTest()
        : frame(new wxFrame(nullptr, wxID_ANY, "pane")), pane(new OutputView(frame)), host(*pane), engine(host),
          output(*pane, engine)
    {
    }
    ~ScriptedOutputTest() override { frame->Destroy(); }

    void Load(const wxString& body)
    {
        ScriptSet set;
        Script script;
        script.name = "Test";
        script.body = body;
        set.scripts.push_back(script);
        engine.Load(set);
    }

    // Text as the game session hands it over: read into its colours, which carry on to the next read.
    void Write(const wxString& text) { output.Write(Styled(text)); }
    void Hold(const wxString& text) { output.Hold(Styled(text)); }
    StyledText Styled(const wxString& text)
    {
        StyledText styled(parser.Colours());
        styled.Parse(parser, text);
        return styled;
    }

    Rgb TextAt(long position)
    {
        wxTextAttr style;
        EXPECT_TRUE(pane->GetStyle(position, style));
        const wxColour c = style.GetTextColour();
        return {c.Red(), c.Green(), c.Blue()};
    }
    Rgb BackgroundAt(long position)
    {
        wxTextAttr style;
        EXPECT_TRUE(pane->GetStyle(position, style));
        const wxColour c = style.GetBackgroundColour();
        return {c.Red(), c.Green(), c.Blue()};
    }

    wxFrame* frame;
    OutputView* pane;
    PaneHost host;
    ScriptEngine engine;
    ScriptedOutput output;
    AnsiParser parser;
};

TEST_F(ScriptedOutputTest, TriggersAndGagsOnLinesSplitAcrossReadsAndColoured)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> reads;
        const char* shown;                // the pane afterwards ("#" starts a script's echo)
        std::vector<const char*> sent;
    };
    const Case cases[] = {
        {"split line", {"You are hun", "gry.\r", "\nNext"}, "You are hungry.\n#fed\nNext", {"eat bread"}},
        {"coloured", {E "[31mBob" E "[0m tells you 'hi'\n"}, "Bob tells you 'hi'\n", {"reply Bob: hi"}},
        {"colour over reads", {E "[1;32mBob", " tells" E "[0m you 'x y'\r\n"}, "Bob tells you 'x y'\n", {"reply Bob: x y"}},
        {"gag split", {"keep 1\n[OOC] ", E "[32mspam" E "[0m\nkeep 2\n"}, "keep 1\n#gagged spam\nkeep 2\n", {}},
        {"gag cr lf cut", {"[OOC] x\r", "\nkeep\r", "\n\n"}, "#gagged x\nkeep\n\n", {}},
        {"gag lone cr", {"[OOC]\rkeep\r"}, "keep\n", {}},
        {"gag keeps echo", {"[OOC] Bob tells you 'psst'\n"}, "#gagged Bob\n", {"reply Bob: psst"}},
        {"prompt not a line", {"HP 10>", " [OOC]"}, "HP 10> [OOC]", {}},
        {"blank lines", {"\n\n[OOC]\n\n"}, "\n\n\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pane->Clear();
        output.Reset();
        host.sent.clear();
        Load("trigger('^You are hungry%.$', function() echo('fed') send('eat bread') end)\n"
             "trigger('(%w+) tells you \\'(.*)\\'', function(who, what) send('reply ' .. who .. ': ' .. what) end)\n"
             "gag('^%[OOC%]')\n"
             "trigger('^%[OOC%] (%w+)', function(who) echo('gagged ' .. who) end)\n");
        for (const char* read : c.reads) Write(wxString::FromUTF8(read));
        EXPECT_EQ(pane->GetValue(), wxString::FromUTF8(c.shown));
        std::vector<wxString> sent(c.sent.begin(), c.sent.end());
        EXPECT_EQ(host.sent, sent);
    }
}

// The lines of one read go to the scripts together, yet each line is followed in the pane by what its
// own scripts did, and what a trigger makes works from the next line on, also in the same read.
TEST_F(ScriptedOutputTest, EachLineOfAReadIsFollowedByWhatItsScriptsDid)
{
    Load("trigger('^one', function() echo('after one') gag('^hide') "
         "trigger('^two', function(m) echo('made sees ' .. m) end) end)\n"
         "trigger('^three', function() echo('after three') send('x') end)\n"
         "trigger('^two', function() echo('first sees two') end)\n");
    Write("hide\ntwo\none\nhide\ntwo\nthree\nfour\ntwo");
    EXPECT_EQ(pane->GetValue(), "hide\ntwo\n#first sees two\none\n#after one\ntwo\n#first sees two\n#made sees two\n"
                                "three\n#after three\nfour\ntwo");
    EXPECT_EQ(host.sent, std::vector<wxString>{"x"});
    Write(" more\n");
    EXPECT_TRUE(pane->GetValue().EndsWith("four\ntwo more\n#first sees two\n#made sees two\n")) << pane->GetValue();
}

// A go-ahead ends the prompt for the scripts at once; the pane's line goes on, and the line end the
// game sends after it ends no second line for the scripts. A gagged prompt never reaches the pane.
TEST_F(ScriptedOutputTest, AGoAheadEndsThePromptForTheScriptsWhileThePaneLineGoesOn)
{
    Load("trigger('^HP (%d+)> $', function(hp) send('hp ' .. hp) end)\n"
         "trigger('^$', function() send('empty line') end)\n"
         "trigger('^You (.*)$', function(what) send('you ' .. what) end)\n"
         "gag('^%[OOC%]')\n");
    output.EndPrompt();   // nothing written yet: no line
    Hold("Welcome\r\nHP " E "[1m10" E "[0m> ");
    output.EndPrompt();
    EXPECT_EQ(pane->GetValue(), "Welcome\nHP 10> ");
    EXPECT_EQ(host.sent, std::vector<wxString>{"hp 10"});
    Hold("\r");
    Hold("\nYou are hungry.\r\n\r\n");
    output.Flush();
    EXPECT_EQ(pane->GetValue(), "Welcome\nHP 10> \nYou are hungry.\n\n");
    EXPECT_EQ(host.sent, (std::vector<wxString>{"hp 10", "you are hungry.", "empty line"}));
    Hold("[OOC] prompt> ");
    output.EndPrompt();
    Hold("\nYou wait.\n");
    output.Flush();
    EXPECT_EQ(pane->GetValue(), "Welcome\nHP 10> \nYou are hungry.\n\nYou wait.\n");
    Hold("HP 9> ");
    output.EndPrompt();
    Hold("You fall.\n");
    output.Flush();
    EXPECT_EQ(pane->GetValue(), "Welcome\nHP 10> \nYou are hungry.\n\nYou wait.\nHP 9> You fall.\n");
    EXPECT_EQ(host.sent, (std::vector<wxString>{"hp 10", "you are hungry.", "empty line", "you wait.", "hp 9",
                                                 "you fall."}));
}

// Held reads wait for Flush while scripts watch lines, and a line they cut is then written whole in
// its highlight's colours; without scripts they are written at once, and a reset loses nothing held.
TEST_F(ScriptedOutputTest, HeldReadsAreWrittenTogetherAtTheFlush)
{
    Hold("plain ");
    EXPECT_EQ(pane->GetValue(), "plain ");
    Load("highlight('troll', 'bright red')\ntrigger('here', function() echo('seen') end)\n");
    Hold("text\nA tr");
    Hold("oll is he");
    Hold("re\nnext");
    EXPECT_EQ(pane->GetValue(), "plain ");
    output.Flush();
    EXPECT_EQ(pane->GetValue(), "plain text\nA troll is here\n#seen\nnext");
    EXPECT_EQ(TextAt(13), (Rgb{255, 85, 85}));
    EXPECT_EQ(TextAt(18), (Rgb{255, 255, 255}));
    output.Flush();   // nothing more held
    Hold(" line\nlast");
    output.Reset();
    EXPECT_EQ(pane->GetValue(), "plain text\nA troll is here\n#seen\nnext line\nlast");
}

// Line ends are found at every place of a line, whatever its length, of each kind.
TEST_F(ScriptedOutputTest, EveryLineEndIsFoundWhereverItFalls)
{
    Load("trigger('^x*$', function(m) echo(#m) end)\n");
    const char* const ends[] = {"\n", "\r\n", "\r"};
    wxString read, expected;
    for (int length = 0; length < 20; ++length) {
        read += wxString('x', length) + ends[length % 3];
        expected += wxString('x', length) + wxString::Format("\n#%d\n", length);
    }
    Write(read);
    EXPECT_EQ(pane->GetValue(), expected);
}

TEST_F(ScriptedOutputTest, HighlightsChangeOnlyTheirStretchOverTheLinesColours)
{
    Load("highlight('red', 'bright red')\nhighlight('^HP', 'on blue')\n");
    Write("HP a " E "[32mred" E "[0m b red\nno match\n");
    EXPECT_EQ(pane->GetValue(), "HP a red b red\nno match\n");
    const Rgb white{255, 255, 255}, black{0, 0, 0}, green{0, 187, 0}, brightRed{255, 85, 85}, blue{0, 0, 187};
    EXPECT_EQ(TextAt(0), white);
    EXPECT_EQ(BackgroundAt(0), blue);
    EXPECT_EQ(TextAt(2), white);
    EXPECT_EQ(BackgroundAt(2), black);
    EXPECT_EQ(TextAt(4), white);
    EXPECT_EQ(TextAt(5), brightRed);
    EXPECT_EQ(TextAt(7), brightRed);
    EXPECT_EQ(TextAt(8), white);
    EXPECT_EQ(TextAt(11), brightRed);
    EXPECT_EQ(TextAt(16), white);   // the next line
    // A stretch that was green and is highlighted stays highlighted; what follows keeps its colour.
    Write(E "[32mgreen red green\n");
    EXPECT_EQ(TextAt(24), green);
    EXPECT_EQ(TextAt(24 + 6), brightRed);
    EXPECT_EQ(TextAt(24 + 10), green);
}

// A line that arrives whole is written once in its highlights' colours; one cut across reads is shown
// as it comes and coloured afterwards. Both must give every character the same style.
TEST_F(ScriptedOutputTest, HighlightsGiveTheSameStylesWhetherALineCameWholeOrInPieces)
{
    Load("highlight('red', 'bright red')\n"           // inside one colour run and across several
         "highlight('re:e.*g', 'on blue')\n"           // overlaps the others: a background only
         "highlight('long', 'yellow on green')\n"      // later in the list: wins where they overlap
         "highlight('^HP', '#ff8000')\n");
    const char* const texts[] = {
        "HP a " E "[32mred" E "[0m b red\n",
        "r" E "[1me" E "[4;35md" E "[0m long line\n",
        E "[7minverse red" E "[0m and " E "[8mhidden red" E "[0m\n",
        E "[33;44mlong red ring" E "[0m\n",
        "no match at all\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const wxString line = wxString::FromUTF8(text);
        pane->Clear();
        output.Reset();
        Write(E "[0m" + line);
        std::vector<TextStyle> whole;
        for (long i = 0; i < pane->GetLastPosition(); ++i) {
            TextStyle style;
            EXPECT_TRUE(pane->GetStyle(i, style));
            whole.push_back(style);
        }
        const wxString wholeText = pane->GetValue();
        // One character a read: every line is already in the pane when it ends.
        pane->Clear();
        output.Reset();
        Write(E "[0m");
        for (size_t i = 0; i < line.length();) {
            // An escape sequence is never cut (the receive path holds a cut one back).
            size_t n = 1;
            if (line[i] == '\x1b') n = line.find('m', i) - i + 1;
            Write(line.Mid(i, n));
            i += n;
        }
        EXPECT_EQ(pane->GetValue(), wholeText);
        std::vector<TextStyle> pieces;
        for (long i = 0; i < pane->GetLastPosition(); ++i) {
            TextStyle style;
            EXPECT_TRUE(pane->GetStyle(i, style));
            pieces.push_back(style);
        }
        ASSERT_EQ(pieces.size(), whole.size());
        for (size_t i = 0; i < whole.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(pieces[i], whole[i]);
        }
    }
}

TEST_F(ScriptedOutputTest, OverlappingHighlightsAcrossColourRuns)
{
    Load("highlight('goblin', 'bright red')\nhighlight('re:\\\\bgoblin corpse', 'yellow on blue')\n");
    // "gob" green, "lin corpse" white: both highlights cross the colour change.
    Write("A " E "[32mgob" E "[0mlin corpse lies here. A goblin.\n");
    EXPECT_EQ(pane->GetValue(), "A goblin corpse lies here. A goblin.\n");
    const Rgb white{255, 255, 255}, black{0, 0, 0}, yellow{255, 187, 0}, blue{0, 0, 187}, brightRed{255, 85, 85};
    EXPECT_EQ(TextAt(1), white);
    for (long i : {2, 4, 5, 7, 14}) {   // the later highlight wins: yellow on blue over the whole stretch
        SCOPED_TRACE(i);
        EXPECT_EQ(TextAt(i), yellow);
        EXPECT_EQ(BackgroundAt(i), blue);
    }
    EXPECT_EQ(TextAt(15), white);
    EXPECT_EQ(BackgroundAt(15), black);
    for (long i : {29, 34}) {   // the second goblin: only the first highlight
        SCOPED_TRACE(i);
        EXPECT_EQ(TextAt(i), brightRed);
        EXPECT_EQ(BackgroundAt(i), black);
    }
    EXPECT_EQ(TextAt(35), white);
}

// A gagged line is never written: it neither shows for a moment nor pushes an old line out of a full pane.
TEST_F(ScriptedOutputTest, GaggedLinesNeverReachThePane)
{
    Load("gag('^%[OOC%]')\n");
    pane->SetMaxLines(3);
    int inserted = 0;
    pane->Bind(EVT_OUTPUT_CONTENT_INSERTED, [&inserted](wxCommandEvent& event) {
        ++inserted;
        event.Skip();
    });
    Write("one\ntwo\n");
    EXPECT_EQ(pane->GetValue(), "one\ntwo\n");
    inserted = 0;
    Write("[OOC] a\n[OOC] " E "[31mb" E "[0m\n[OOC] c\r\n");
    EXPECT_EQ(pane->GetValue(), "one\ntwo\n");
    EXPECT_EQ(inserted, 0);
    Write("[OOC] d\nthree\n");
    EXPECT_EQ(pane->GetValue(), "two\nthree\n");
}

// What the player sees: the highlight's colours on screen, and never a pixel of a gagged line (the only
// magenta text here), also when it came in the middle of a read.
TEST_F(ScriptedOutputTest, OnScreenHighlightsShowAndGaggedLinesDoNot)
{
    Load("highlight('dragon', 'white on blue')\ngag('^%[OOC%]')\n");
    frame->SetClientSize(600, 300);
    pane->SetSize(frame->GetClientSize());
    frame->Show();
    const wxColour blue(0, 0, 187), magenta(159, 0, 159);
    Write("A dragon arrives.\r\n[OOC] " E "[35mspam spam spam spam" E "[0m\r\nA dragon leaves.\r\n");
    EXPECT_TRUE(testsupport::WaitUntil([&] { return testsupport::ShowsColour(pane, blue, 100); }, 10000));
    const testsupport::ScreenPixels screen = testsupport::ScreenPixels::OfClientArea(pane);
    ASSERT_FALSE(screen.IsEmpty());
    EXPECT_EQ(screen.Count(magenta), 0);
    // Two highlighted words, on two rows next to each other: the gagged line left no gap.
    const std::vector<int> rows = screen.RowsWith(blue);
    ASSERT_FALSE(rows.empty());
    int bands = 1;
    for (size_t i = 1; i < rows.size(); ++i) bands += rows[i] != rows[i - 1] + 1;
    EXPECT_EQ(bands, 1);
    EXPECT_EQ(pane->GetValue(), "A dragon arrives.\nA dragon leaves.\n");
}

TEST_F(ScriptedOutputTest, WithoutLineScriptsTextGoesToThePaneAsItCame)
{
    Load("alias('x', function() end)");
    EXPECT_FALSE(engine.WatchesLines());
    Write("a\rb\r");
    Write("\nc" E "[31md");
    EXPECT_EQ(pane->GetValue(), "a\nb\ncd");
}

// The log and the pane take the same reads: a gagged line leaves the pane only, and a line split
// across reads, coloured where the cut fell, is whole in both.
TEST_F(ScriptedOutputTest, AGaggedLineLeavesThePaneButStaysInTheLog)
{
    Load("gag('^%[OOC%]')\n");
    testsupport::TempDir dir;
    const wxString path = dir.File("session.txt");
    SessionLog log(SessionLog::Format::PlainText, false);
    ASSERT_TRUE(log.Open(path)) << log.Problem();
    for (const char* read : {"one\r\n[OOC] ", E "[31mspam" E "[0m\r\ntw", "o\r\n"}) {
        const StyledText text = Styled(read);
        EXPECT_TRUE(log.WriteReceived(text));
        output.Write(text);
    }
    EXPECT_TRUE(log.Close());
    EXPECT_EQ(pane->GetValue(), "one\ntwo\n");
    wxString logged;
    ASSERT_TRUE(wxFFile(path, "rb").ReadAll(&logged));
    EXPECT_TRUE(logged.Contains("---\none\n[OOC] spam\ntwo\n--- Log stopped")) << logged;
}

} // namespace
