// Finding text in a pane's lines, without a display: what counts as a match, keeping up with lines that
// come and go, walking from match to match, and expressions that are wrong or would never end.
#include "filters/TextSearch.h"
#include "text/OutputBuffer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

void Append(OutputBuffer& buffer, const wxString& text) { buffer.Append(text.wx_str(), text.length(), TextStyle()); }

// The matches of a line as "from-to" pairs.
std::string Spans(const TextSearch& search, const OutputBuffer& buffer, size_t line)
{
    std::vector<TextSpan> spans;
    search.MatchesIn(buffer.Line(line), spans);
    std::string shown;
    for (const TextSpan& span : spans) shown += std::to_string(span.from) + "-" + std::to_string(span.to) + " ";
    return shown;
}

uint64_t SearchAll(TextSearch& search)
{
    while (!search.Continue(1)) {
    }
    return search.Count();
}

struct QueryCase
{
    const char* name;
    const wchar_t* query;
    bool regex;
    bool matchCase;
    uint64_t count;
    const char* firstLineSpans;
};

class TextSearchQueries : public testing::TestWithParam<QueryCase>
{
};

TEST_P(TextSearchQueries, CountsAndPlacesMatches)
{
    const QueryCase& c = GetParam();
    OutputBuffer buffer;
    // Line 0 is Latin-1 (held narrow), line 1 wider than Latin-1 (held wide), the last one open.
    Append(buffer, L"The Goblin hits the goblin. Caf\u00e9 CAF\u00c9 a.b\n");
    Append(buffer, L"\u65e5\u672c goblin \u00e9t\u00c9 \u0394\u03b4 GOBLIN\n");
    Append(buffer, L"HP 10> goblin");
    TextSearch search(buffer);
    ASSERT_TRUE(search.SetQuery(c.query, c.regex, c.matchCase)) << search.Error();
    EXPECT_EQ(SearchAll(search), c.count);
    EXPECT_EQ(Spans(search, buffer, 0), c.firstLineSpans);
    EXPECT_FALSE(search.TooComplex());
}

INSTANTIATE_TEST_SUITE_P(
    Queries, TextSearchQueries,
    testing::Values(QueryCase{"CaseIgnored", L"goblin", false, false, 5, "4-10 20-26 "},
                    QueryCase{"CaseMatched", L"goblin", false, true, 3, "20-26 "},
                    // Case folds beyond ASCII, in narrow and wide lines alike.
                    QueryCase{"AccentsFold", L"caf\u00e9", false, false, 2, "28-32 33-37 "},
                    QueryCase{"WideFolds", L"\u03b4", false, false, 2, ""},
                    // A text is taken as it stands: its dot is a dot.
                    QueryCase{"TextIsLiteral", L"a.b", false, false, 1, "38-41 "},
                    QueryCase{"RegexDot", L"a.b", true, false, 1, "38-41 "},
                    QueryCase{"RegexWords", L"\\bg\\w+n\\b", true, true, 3, "20-26 "},
                    // An expression that can match nothing finds only what is not empty.
                    QueryCase{"NoEmptyMatches", L"x*", true, false, 0, ""},
                    QueryCase{"OptionalPart", L"goblins?", true, false, 5, "4-10 20-26 "}),
    [](const testing::TestParamInfo<QueryCase>& info) { return std::string(info.param.name); });

TEST(TextSearch, AnInvalidExpressionSaysWhereAndFindsNothing)
{
    OutputBuffer buffer;
    Append(buffer, "a (line\n");
    TextSearch search(buffer);
    EXPECT_FALSE(search.SetQuery("(line", true, false));
    EXPECT_NE(search.Error().Find("Error at character 6: "), wxNOT_FOUND) << search.Error();
    EXPECT_FALSE(search.HasQuery());
    EXPECT_EQ(SearchAll(search), 0u);
    EXPECT_FALSE(search.Next());
    // As text the same is fine.
    EXPECT_TRUE(search.SetQuery("(line", false, false));
    EXPECT_TRUE(search.Error().empty());
    EXPECT_EQ(SearchAll(search), 1u);
}

TEST(TextSearch, AnExpressionThatWouldNeverEndIsGivenUpOn)
{
    OutputBuffer buffer;
    Append(buffer, wxString('a', 5000) + "b\n");
    Append(buffer, "aaa\n");
    TextSearch search(buffer);
    ASSERT_TRUE(search.SetQuery("(a+)+$", true, false));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SearchAll(search), 1u);   // the short line still matches
    EXPECT_TRUE(search.TooComplex());
    // Generous: without a limit this takes longer than the universe has.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

TEST(TextSearch, KeepsUpWithLinesAddedDroppedAndTakenAway)
{
    OutputBuffer buffer(4);   // at most four lines held
    TextSearch search(buffer);
    ASSERT_TRUE(search.SetQuery("orc", false, false));
    Append(buffer, "an orc\nnothing\n");
    EXPECT_EQ(SearchAll(search), 1u);
    // The open line counts as it grows.
    Append(buffer, "orc orc");
    EXPECT_EQ(search.Count(), 3u);
    Append(buffer, " orc");
    EXPECT_EQ(search.Count(), 4u);
    Append(buffer, "\n");
    EXPECT_EQ(SearchAll(search), 4u);
    // A line taken away is no longer counted; the one that comes in its place is.
    ASSERT_TRUE(buffer.RemoveLastLine());
    EXPECT_EQ(SearchAll(search), 1u);
    Append(buffer, "orc\n");
    EXPECT_EQ(SearchAll(search), 2u);
    // The oldest line goes: its match with it.
    Append(buffer, "x\ny\n");
    EXPECT_EQ(buffer.FirstLineNumber(), 2u);
    EXPECT_EQ(SearchAll(search), 1u);
    buffer.Clear();
    EXPECT_EQ(SearchAll(search), 0u);
}

TEST(TextSearch, WalksFromMatchToMatchAndRound)
{
    OutputBuffer buffer;
    Append(buffer, "rat\nnone\nrat rat\nnone\nrat\n");
    TextSearch search(buffer);
    ASSERT_TRUE(search.SetQuery("rat", false, false));
    ASSERT_EQ(SearchAll(search), 4u);
    // Near the fourth line: the last match at or above it.
    ASSERT_TRUE(search.SelectNear(3));
    EXPECT_EQ(search.CurrentNumber(), 3u);
    uint64_t from = 0, to = 0;
    ASSERT_TRUE(search.CurrentSpan(from, to));
    EXPECT_EQ(buffer.GetRange(from, to), "rat");
    EXPECT_EQ(from, buffer.LineStart(2) + 4);
    const std::vector<uint64_t> forward = {4, 1, 2, 3};
    for (uint64_t expected : forward) {
        ASSERT_TRUE(search.Next());
        EXPECT_EQ(search.CurrentNumber(), expected);
    }
    const std::vector<uint64_t> back = {2, 1, 4, 3};
    for (uint64_t expected : back) {
        ASSERT_TRUE(search.Previous());
        EXPECT_EQ(search.CurrentNumber(), expected);
    }
    Append(buffer, "rat\n");
    SearchAll(search);
    ASSERT_TRUE(search.SelectNear(5));
    EXPECT_EQ(search.CurrentNumber(), 5u);
    EXPECT_EQ(search.CurrentLine(), 5u);
    // Above every match: the first.
    OutputBuffer later;
    Append(later, "none\nrat\n");
    TextSearch below(later);
    ASSERT_TRUE(below.SetQuery("rat", false, false));
    SearchAll(below);
    ASSERT_TRUE(below.SelectNear(0));
    EXPECT_EQ(below.CurrentLine(), 1u);
}

TEST(TextSearch, SlicesFindWhatOneRunFinds)
{
    OutputBuffer buffer;
    wxString text;
    for (int i = 0; i < 1000; ++i) text += wxString::Format("line %d %s\n", i, i % 7 == 0 ? "dragon" : "");
    Append(buffer, text);
    TextSearch search(buffer);
    ASSERT_TRUE(search.SetQuery("DRAGON", false, false));
    size_t slices = 0;
    while (!search.Continue(100)) ++slices;
    EXPECT_EQ(slices, 9u);
    EXPECT_EQ(search.Count(), 143u);
    TextSearch whole(buffer);
    ASSERT_TRUE(whole.SetQuery("dragon", false, false));
    whole.Continue(SIZE_MAX);
    EXPECT_EQ(whole.Count(), 143u);
}

} // namespace
