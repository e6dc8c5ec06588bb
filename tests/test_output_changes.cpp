// Changes to text already in an output pane: the last line taken away again (a gag) and a stretch
// given other colours (a highlight), across the buffer's blocks, with wide lines, and in the
// wrapping that the view keeps.
#include "output/OutputView.h"
#include "text/OutputBuffer.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <string>

namespace {

std::wstring Text(const OutputBuffer& buffer) { return buffer.GetRange(0, buffer.LastPosition()).ToStdWstring(); }

void Append(OutputBuffer& buffer, const std::wstring& text, TextStyle style = TextStyle())
{
    buffer.Append(text.data(), text.size(), style);
}

} // namespace

TEST(OutputChanges, RemovingTheLastLineGivesTheTextAsIfItNeverCame)
{
    // Through several blocks (a block takes about a thousand lines), narrow and wide lines.
    OutputBuffer buffer, expected;
    const TextStyle red(0xFF0000, 0), expectedRed = red;
    for (int i = 0; i < 3000; ++i) {
        const std::wstring line = (i % 7 == 0 ? L"wide \u4e16 " : L"line ") + std::to_wstring(i) + L"\n";
        Append(buffer, line, i % 2 ? red : TextStyle());
        Append(buffer, L"gagged " + std::to_wstring(i) + (i % 5 ? L"\n" : L" \u00e9\u4e16\r\n"), red);
        ASSERT_TRUE(buffer.RemoveLastLine());
        Append(expected, line, i % 2 ? expectedRed : TextStyle());
    }
    Append(buffer, L"end");
    Append(expected, L"end");
    EXPECT_EQ(Text(buffer), Text(expected));
    EXPECT_EQ(buffer.LineCount(), expected.LineCount());
    EXPECT_EQ(buffer.LastPosition(), expected.LastPosition());
    for (size_t line : {0u, 999u, 1000u, 1024u, 2047u, 2999u}) {
        EXPECT_EQ(buffer.LineStart(line), expected.LineStart(line)) << line;
        EXPECT_EQ(buffer.Line(line).StyleAt(0), expected.Line(line).StyleAt(0)) << line;
    }
    // Not when something was written after the line end, nor without an ended line.
    EXPECT_FALSE(buffer.RemoveLastLine());
    OutputBuffer fresh;
    EXPECT_FALSE(fresh.RemoveLastLine());
}

TEST(OutputChanges, RestylingAStretchSplitsAndKeepsTheRunsAround)
{
    OutputBuffer buffer;
    const TextStyle green(0x00FF00, 0), blue(0x0000FF, 0);
    Append(buffer, L"aaa");
    Append(buffer, L"bbb\n", green);
    Append(buffer, L"next line\n", blue);
    // Highlight "aab": the highlight's colour over whatever each character had.
    const TextStyle highlighted(0xFF8000, 0);
    buffer.Restyle(0, 1, 4, [&](TextStyle) { return highlighted; });
    const OutputLine line = buffer.Line(0);
    const TextStyle want[] = {TextStyle(), highlighted, highlighted, highlighted, green, green};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(line.StyleAt(i), want[i]) << i;
    EXPECT_EQ(line.StyleAt(6), green);   // the line end keeps its style
    EXPECT_EQ(buffer.Line(1).StyleAt(0), blue);
    EXPECT_EQ(buffer.Line(1).runCount, 1u);
    // Beyond the line's end nothing happens; the open line can be restyled and written on.
    buffer.Restyle(1, 20, 30, [&](TextStyle) { return highlighted; });
    Append(buffer, L"open");
    buffer.Restyle(2, 0, 2, [&](TextStyle) { return highlighted; });
    Append(buffer, L"ed", green);
    EXPECT_EQ(buffer.Line(2).StyleAt(1), highlighted);
    EXPECT_EQ(buffer.Line(2).StyleAt(2), TextStyle());
    EXPECT_EQ(buffer.Line(2).StyleAt(4), green);
    EXPECT_EQ(Text(buffer), L"aaabbb\nnext line\nopened");
}

TEST(OutputChanges, RestylingLinesOfBlocksThatAreFullKeepsEveryOtherLine)
{
    // Lines of blocks that no longer take text are kept compactly; restyling one still changes only it.
    OutputBuffer buffer;
    const TextStyle grey(0x808080, 0), highlighted(0xFF8000, 0);
    auto lineText = [](int i) { return L"line " + std::to_wstring(i) + (i % 9 ? L" text" : L" \u4e16"); };
    for (int i = 0; i < 5000; ++i) {
        Append(buffer, lineText(i), i % 2 ? grey : TextStyle());
        Append(buffer, L"\n");
    }
    for (size_t line : {3u, 1500u, 2047u, 4000u}) buffer.Restyle(line, 0, 4, [&](TextStyle) { return highlighted; });
    for (size_t line = 0; line < 5000; ++line) {
        const bool restyled = line == 3 || line == 1500 || line == 2047 || line == 4000;
        const TextStyle own = line % 2 ? grey : TextStyle();
        ASSERT_EQ(buffer.GetRange(buffer.LineStart(line), buffer.LineStart(line) + buffer.Line(line).length),
                  lineText(static_cast<int>(line))) << line;
        ASSERT_EQ(buffer.Line(line).StyleAt(0), restyled ? highlighted : own) << line;
        ASSERT_EQ(buffer.Line(line).StyleAt(4), own) << line;
    }
}

TEST(OutputChanges, TheViewWrapsAndScrollsAsIfTheRemovedLineNeverCame)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "pane", wxDefaultPosition, wxSize(300, 200));
    auto* pane = new OutputView(frame);
    auto* expected = new OutputView(frame);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(pane, 1, wxEXPAND);
    sizer->Add(expected, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    frame->Layout();
    const wxString longLine = wxString('x', 500) + "\n";
    for (int i = 0; i < 50; ++i) {
        pane->AppendText("short\n");
        expected->AppendText("short\n");
        pane->GetRowCount();   // the view measures the lines so far
        pane->AppendText(longLine);
        pane->RemoveLastLine();
    }
    pane->AppendText("partial");
    pane->GetRowCount();
    pane->AppendText(" line\n" + longLine);
    pane->RemoveLastLine();
    expected->AppendText("partial line\n");
    EXPECT_EQ(pane->GetValue(), expected->GetValue());
    EXPECT_EQ(pane->GetRowCount(), expected->GetRowCount());
    EXPECT_EQ(pane->XYToPosition(0, 50), 300);
    EXPECT_EQ(pane->XYToPosition(12, 50), 312);
    EXPECT_EQ(pane->XYToPosition(13, 50), -1);
    frame->Destroy();
}
