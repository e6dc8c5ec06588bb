// grep and sed, including the message for a malformed sed pattern.
#include "filters/grepsed.h"

#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

namespace {

// The box sed shows, checked for its text and caption, answered with OK.
class ExpectMalformedPatternBox : public wxExpectModalBase<wxMessageDialog, ExpectMalformedPatternBox>
{
protected:
    // wxTEST_DIALOG calls this instead of showing the box, and the value returned is what sed gets
    // back from ShowModal.
    int OnInvoked(wxMessageDialog* box) const override
    {
        EXPECT_EQ(box->GetMessage(), "Malformed sed pattern");
        EXPECT_EQ(box->GetTitle(), "Message");
        return wxID_OK;
    }
};

TEST(GrepTest, SelectsLinesContainingTheSearchTextWithoutSeparators)
{
    // Either separator character ends a line and empty lines add nothing. Searching "abc" in the
    // first text picks "abc" and "xabc", gives "abcxabc" and leaves out "ABC", as case counts. An
    // empty search text picks every line.
    const struct
    {
        wxString text, search, before, after;
    } cases[] = {
        {"abc\r\n\r\nxabc\nABC", "abc", "", "abcxabc"},
        {"line", "lin", "old", "oldline"},
        {"no break at all", "break", "", "no break at all"},
        {"", "anything", "x", "x"},
        {"\r\n\r\r\n\n", "anything", "x", "x"},
        {"\r\n\n", "", "x", "x"},
        {"a\nb\rc", "", "", "abc"},
        {"\r\nfirst\n\rsecond\r\n", "s", "", "firstsecond"},
    };
    for (const auto& c : cases) {
        // Starting from a filled result shows that grep appends: "old" plus the line "line"
        // becomes "oldline".
        wxString result = c.before;
        grep(c.text, c.search, &result);
        EXPECT_EQ(result, c.after) << c.text << " / " << c.search;
    }
}

TEST(SedTest, ReplacesEveryOccurrenceWhenThePatternHasThreeFields)
{
    // The field before the first slash may be anything, even empty. Replaced text is not searched
    // again, so "aaa" with a to aa ends at six letters, and an empty search field changes nothing.
    const struct
    {
        wxString pattern, before, after;
    } cases[] = {
        {"s/cat/dog/", "cat catalog", "dog dogalog"}, {"s/cat/dog", "cat catalog", "dog dogalog"},
        {"x/cat/dog/", "cat catalog", "dog dogalog"}, {"/cat/dog", "cat catalog", "dog dogalog"},
        {"s/cat/dog//", "cat catalog", "dog dogalog"}, {"s/a/aa/", "aaa", "aaaaaa"},
        {"s//dog/", "cat", "cat"},                     {"s/Cat/dog/", "cat", "cat"},
    };
    for (const auto& c : cases) {
        wxString text = c.before;
        wxString reserved = "untouched";
        sed(&text, c.pattern, &reserved);
        EXPECT_EQ(text, c.after) << c.pattern;
        EXPECT_EQ(reserved, "untouched") << c.pattern;
    }
}

TEST(SedTest, MalformedPatternIsReportedAndChangesNothing)
{
    for (const wxString pattern : {"s/cat//", "s/cat/", "cat/dog", "s/cat/dog/g", "///", ""}) {
        wxString text = "cat";
        // The macro also fails the test when no box appears.
        wxTEST_DIALOG(sed(&text, pattern, nullptr),
                      ExpectMalformedPatternBox().Describe("box for " + pattern));
        EXPECT_EQ(text, "cat") << pattern;
    }
}

} // namespace
