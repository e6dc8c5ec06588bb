// Scripts on received text in a real output pane: lines split across reads and coloured, triggers on
// their visible text, gags that take the line out of the pane only, highlights over the colours.
#include "filter/ScriptEngine.h"
#include "filter/ScriptedOutput.h"
#include "output/OutputView.h"

#include <gtest/gtest.h>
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
        for (const char* read : c.reads) output.Write(wxString::FromUTF8(read));
        EXPECT_EQ(pane->GetValue(), wxString::FromUTF8(c.shown));
        std::vector<wxString> sent(c.sent.begin(), c.sent.end());
        EXPECT_EQ(host.sent, sent);
    }
}

TEST_F(ScriptedOutputTest, HighlightsChangeOnlyTheirStretchOverTheLinesColours)
{
    Load("highlight('red', 'bright red')\nhighlight('^HP', 'on blue')\n");
    output.Write("HP a " E "[32mred" E "[0m b red\nno match\n");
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
    output.Write(E "[32mgreen red green\n");
    EXPECT_EQ(TextAt(24), green);
    EXPECT_EQ(TextAt(24 + 6), brightRed);
    EXPECT_EQ(TextAt(24 + 10), green);
}

TEST_F(ScriptedOutputTest, WithoutLineScriptsTextGoesToThePaneAsItCame)
{
    Load("alias('x', function() end)");
    EXPECT_FALSE(engine.WatchesLines());
    output.Write("a\rb\r");
    output.Write("\nc" E "[31md");
    EXPECT_EQ(pane->GetValue(), "a\nb\ncd");
}

} // namespace
