// The line filter: matching on visible text, lines across pieces, colours carried through lines left
// out; and its use through an output pane (the three-argument Colourise).
#include "filters/LineFilter.h"
#include "output/OutputLineSink.h"
#include "output/OutputView.h"
#include "output/PaneFilter.h"
#include "output/colourise.h"
#include "session/ReceivedHistory.h"
#include "text/OutputBuffer.h"
#include "text/StyledText.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

#define E "\x1b"

constexpr Rgb White{255, 255, 255}, Red{187, 0, 0}, Green{0, 187, 0}, BoldGreen{85, 255, 85}, Black{0, 0, 0};
constexpr wchar_t kLineEnd = L'|';    // stands for a line end in what a sink recorded

struct Shown
{
    wchar_t c;
    Rgb fore, back;
    bool operator==(const Shown& o) const { return c == o.c && fore == o.fore && back == o.back; }
};

std::ostream& operator<<(std::ostream& os, const Shown& s)
{
    return os << char(s.c) << '(' << int(s.fore.r) << ',' << int(s.fore.g) << ',' << int(s.fore.b) << ')';
}

class RecordingSink : public LineFilterSink
{
public:
    void Run(const wxChar* text, std::size_t length, const TextColours& colours) override
    {
        for (std::size_t i = 0; i < length; ++i) shown.push_back({text[i], colours.text, colours.background});
    }
    void LineEnd() override { shown.push_back({kLineEnd, Black, Black}); }
    std::vector<Shown> shown;
};

struct Segment
{
    const wchar_t* text;   // "|" marks line ends
    Rgb fore = White;
};

std::vector<Shown> Expected(const std::vector<Segment>& segments)
{
    std::vector<Shown> shown;
    for (const Segment& s : segments)
        for (const wchar_t* c = s.text; *c; ++c)
            shown.push_back(*c == kLineEnd ? Shown{kLineEnd, Black, Black} : Shown{*c, s.fore, Black});
    return shown;
}

// Feeds the pieces to one filter, then ends the text.
std::vector<Shown> Filter(const wxString& filterText, const std::vector<std::wstring>& pieces, bool finish = true)
{
    RecordingSink sink;
    LineFilter filter(filterText, sink);
    for (const std::wstring& piece : pieces) filter.Feed(piece.data(), piece.data() + piece.size());
    if (finish) filter.Finish();
    return sink.shown;
}

TEST(LineFilterTest, CasesTable)
{
    const struct
    {
        const char* name;
        const wchar_t* filter;
        std::vector<std::wstring> pieces;
        std::vector<Segment> shown;
    } cases[] = {
        {"plain lines", L"orc", {L"An orc\r\nA troll\r\n\r\nThe orc dies"}, {{L"An orc|The orc dies|"}}},
        {"empty filter shows every line", L"", {L"An orc\r\nA troll\r\n\r\nThe orc dies"},
         {{L"An orc|A troll|The orc dies|"}}},
        {"case-sensitive", L"orc", {L"An ORC\nAn Orc\n"}, {}},
        {"coloured line left out when it does not match", L"orc", {L"" E "[31mA troll\r\n"}, {}},
        {"coloured line in its colour", L"troll", {L"" E "[31mA troll\r\n"}, {{L"A troll|", Red}}},
        {"match across a colour change", L"orc", {L"An o" E "[32mrc!\n"}, {{L"An o"}, {L"rc!|", Green}}},
        {"colour carried through a line left out", L"orc", {L"" E "[32mgrass\r\n" E "[1mthe orc\r\n"},
         {{L"the orc|", BoldGreen}}},
        {"line across pieces", L"orc", {L"The o", L"rc di", L"es\r", L"\nA troll\r\n"}, {{L"The orc dies|"}}},
        {"sequence across pieces", L"orc", {L"x" E "[3", L"1mred orc\r\n"}, {{L"x"}, {L"red orc|", Red}}},
        {"runs of CR and LF", L"", {L"a\r\r\n\n\rb\n\n"}, {{L"a|b|"}}},
        {"line of sequences only is dropped, its colour kept", L"", {L"" E "[31m\r\n" E "[2J\r\nX"},
         {{L"X|", Red}}},
        {"last unfinished line counts", L"dies", {L"An orc\r\nThe orc dies"}, {{L"The orc dies|"}}},
        {"other sequences removed before matching", L"Hello warm", {L"" E "[2JHello " E "[Kwarm room\r\n"},
         {{L"Hello warm room|"}}},
        {"unfinished sequence at the end shows nothing", L"", {L"abc" E "[31"}, {{L"abc|"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(Filter(c.filter, c.pieces), Expected(c.shown)) << c.name;
}

TEST(LineFilterTest, UnfinishedLineWaitsForItsEndUnlessFlushed)
{
    EXPECT_TRUE(Filter("orc", {L"An orc\r\nThe orc di"}, false) == Expected({{L"An orc|"}}));

    RecordingSink sink;
    LineFilter filter("orc", sink);
    filter.Feed(L"The o");
    filter.Flush();                  // no match yet: nothing shown
    EXPECT_TRUE(sink.shown.empty());
    filter.Feed(L"rc" E "[31m>");
    filter.Flush();                  // shown without its line end
    EXPECT_EQ(sink.shown, Expected({{L"The orc"}, {L">", Red}}));
    filter.Feed(L" dies\r\nA troll\r\n");
    filter.Flush();                  // the rest of the line, then its end, once
    EXPECT_EQ(sink.shown, Expected({{L"The orc"}, {L"> dies|", Red}}));
}

TEST(LineFilterTest, AnEndlessLineIsBrokenWhereThePaneWouldBreakIt)
{
    // Two and a half pane lines' worth of text without a line end, fed in reads: the filter holds at
    // most one pane line of it, and shows only the piece that holds the match.
    const size_t max = OutputBuffer::kMaxLineLength;
    const std::wstring read(4096, L'x');
    RecordingSink sink;
    LineFilter filter("orc", sink);
    size_t fed = 0;
    while (fed + read.size() <= max * 5 / 2) {
        filter.Feed(read.data(), read.data() + read.size());
        fed += read.size();
    }
    filter.Feed(L"orc\r\n");
    ASSERT_EQ(sink.shown.size(), fed + 3 - 2 * max + 1);
    EXPECT_EQ(sink.shown[sink.shown.size() - 2].c, L'c');
    EXPECT_EQ(sink.shown.back().c, kLineEnd);
}

TEST(LineFilterTest, SplittingTheHistoryNeverChangesWhatIsShown)
{
    const std::wstring history = L"" E "[1;33mgold" E "[0m coins and an o" E "[31mrc\r\n" E "[32mgrass\n\n"
                                 L"green orc" E "[38;5;196m!\r\n" E "[2Jthe orc\r" E "[0mplain orc" E "[1;3";
    for (const wxString filterText : {"orc", "", "gold", "zzz"}) {
        const std::vector<Shown> whole = Filter(filterText, {history});
        for (std::size_t cut = 0; cut <= history.size(); ++cut)
            EXPECT_EQ(Filter(filterText, {history.substr(0, cut), history.substr(cut)}), whole)
                << filterText << " cut at " << cut;
        std::mt19937 random(11);
        for (int round = 0; round < 100; ++round) {
            std::vector<std::wstring> pieces;
            for (std::size_t at = 0; at < history.size();) {
                const std::size_t length = 1 + random() % 7;
                pieces.push_back(history.substr(at, length));
                at += length;
            }
            EXPECT_EQ(Filter(filterText, pieces), whole) << filterText << " round " << round;
        }
    }
}

class FilterIntoOutputTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "filter");
        m_output = new OutputView(m_frame, wxID_ANY);
        m_field = new wxTextCtrl(m_frame, wxID_ANY);
        m_frame->Show();
    }
    void TearDown() override { m_frame->Destroy(); }

    wxColour TextColourAt(long position)
    {
        wxTextAttr style;
        EXPECT_TRUE(m_output->GetStyle(position, style));
        return style.GetTextColour();
    }

    wxFrame* m_frame = nullptr;
    OutputView* m_output = nullptr;
    wxTextCtrl* m_field = nullptr;
};

TEST_F(FilterIntoOutputTest, ThreeArgumentColouriseFiltersOneText)
{
    const wxString chunk = "An orc\r\nA troll\r\n\r\nThe orc dies";
    m_field->SetValue("orc");
    Colourise(chunk, m_output, m_field);
    EXPECT_EQ(m_output->GetValue(), "An orc\nThe orc dies\n");

    m_output->Clear();
    m_field->SetValue("");
    Colourise(chunk, m_output, m_field);
    EXPECT_EQ(m_output->GetValue(), "An orc\nA troll\nThe orc dies\n");

    // Colours of lines left out carry to the next call through the pane's default style.
    m_output->Clear();
    m_field->SetValue("orc");
    Colourise(E "[31mA troll\r\n", m_output, m_field);
    EXPECT_EQ(m_output->GetValue(), "");
    Colourise("An orc\r\n", m_output, m_field);
    EXPECT_EQ(m_output->GetValue(), "An orc\n");
    EXPECT_EQ(TextColourAt(0), wxColour(187, 0, 0));
}

TEST_F(FilterIntoOutputTest, HistoryReplayShowsMatchingLinesInTheirColoursAndTheSameEachTime)
{
    ReceivedHistory history;
    for (const char* entry : {E "[32mgreen orc" E "[0m\r\nA tr", "oll\r\n" E "[31mred ", "orc\r\nlast orc"})
        history.Add(entry);
    m_output->AppendText("old content");
    for (int run = 0; run < 2; ++run) {
        // The pane's style is left red by the first run: the second must start from white all the same.
        PaneFilter(*m_output, "orc").Follow(history);
        EXPECT_EQ(m_output->GetValue(), "green orc\nred orc\nlast orc") << run;
        EXPECT_EQ(TextColourAt(0), wxColour(0, 187, 0)) << run;
        EXPECT_EQ(TextColourAt(10), wxColour(187, 0, 0)) << run;
        EXPECT_EQ(TextColourAt(18), wxColour(187, 0, 0)) << run;
    }
}

TEST_F(FilterIntoOutputTest, CaptureFillsFromHistoryThenLive)
{
    ReceivedHistory history;
    history.Add(E "[32man orc\r\na troll\r\n<prompt orc> ");
    PaneFilter capture(*m_output, "orc");
    capture.Follow(history);
    EXPECT_EQ(m_output->GetValue(), "an orc\n<prompt orc> ");
    history.Add("kill\r\nno match\r\n" E "[31man");
    history.Add("other orc\r\n");
    EXPECT_EQ(m_output->GetValue(), "an orc\n<prompt orc> kill\nanother orc\n");
    EXPECT_EQ(TextColourAt(31), wxColour(187, 0, 0));
}

TEST_F(FilterIntoOutputTest, FollowsTheHistoryUntilEitherGoes)
{
    auto history = std::make_unique<ReceivedHistory>();
    {
        PaneFilter capture(*m_output, "");
        capture.Follow(*history);
        history->Add("one\r\n");
    }
    history->Add("two\r\n");   // the filter is gone: nothing more is shown
    EXPECT_EQ(m_output->GetValue(), "one\n");

    PaneFilter capture(*m_output, "");
    capture.Follow(*history);
    EXPECT_EQ(m_output->GetValue(), "one\ntwo\n");
    history.reset();   // the history goes first: the filter keeps what it showed and reads nothing more
    EXPECT_FALSE(capture.Replaying());
    capture.CatchUp();
    EXPECT_EQ(m_output->GetValue(), "one\ntwo\n");
}

TEST_F(FilterIntoOutputTest, LiveCaptureKeepsColoursWhenThePaneStyleIsSetInBetween)
{
    OutputLineSink sink(*m_output);
    LineFilter filter("", sink, sink.Colours());
    filter.Feed(E "[31mfirst\r\n");
    filter.Flush();
    // A font choice sets the pane's style to white on black while the capture goes on.
    m_output->SetDefaultStyle(wxTextAttr(*wxWHITE, *wxBLACK, wxFont(wxFontInfo(14))));
    filter.Feed("second\r\n");
    filter.Flush();
    EXPECT_EQ(m_output->GetValue(), "first\nsecond\n");
    EXPECT_EQ(TextColourAt(6), wxColour(187, 0, 0));
}

// Reads as the session hands them to the history: read into their colours once, by one parser that
// carries its colours from read to read. A capture that follows from the start and one opened late
// (replaying the history, then following) show the same lines in the same colours; once caught up, a
// capture shows each read as the session read it, without reading it again.
TEST_F(FilterIntoOutputTest, ACaptureOpenedLateShowsTheSameLinesAsOneThatFollowedFromTheStart)
{
    ReceivedHistory history;
    AnsiParser session;
    auto receive = [&](const wxString& text, const wxString& asRead) {
        StyledText styled(session.Colours());
        styled.Parse(session, asRead);
        history.Add(text, &styled);
    };
    const char* const reads[] = {"An orc\r\n" E "[31mred orc, a tr", "oll\r\nstill red orc" E "[0m\r\n",
                                 E "[32m<green orc> ", "\r\nan orc at last\r\n"};
    PaneFilter early(*m_output, "orc");
    early.Follow(history);
    receive(reads[0], reads[0]);
    receive(reads[1], reads[1]);
    auto* latePane = new OutputView(m_frame, wxID_ANY);
    PaneFilter late(*latePane, "orc");
    late.Follow(history);
    receive(reads[2], reads[2]);
    receive(reads[3], reads[3]);
    EXPECT_FALSE(late.Replaying());
    EXPECT_EQ(m_output->GetValue(), "An orc\nred orc, a troll\nstill red orc\n<green orc> \nan orc at last\n");
    EXPECT_EQ(latePane->GetValue(), m_output->GetValue());
    for (long at = 0; at < m_output->GetLastPosition(); ++at) {
        wxTextAttr early, late;
        ASSERT_TRUE(m_output->GetStyle(at, early));
        ASSERT_TRUE(latePane->GetStyle(at, late));
        EXPECT_EQ(early.GetTextColour(), late.GetTextColour()) << at;
    }
    EXPECT_EQ(TextColourAt(7), wxColour(187, 0, 0));
    EXPECT_EQ(TextColourAt(52), wxColour(0, 187, 0));

    // The session's reading is what a capture that caught up shows.
    receive("an orc as sent\r\n", "an orc as read\r\n");
    EXPECT_TRUE(m_output->GetValue().EndsWith("an orc at last\nan orc as read\n")) << m_output->GetValue();
    EXPECT_EQ(latePane->GetValue(), m_output->GetValue());
}

} // namespace
