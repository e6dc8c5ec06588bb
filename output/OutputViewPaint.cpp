// Painting of an OutputView: only the rows in the area to repaint.
#include "output/OutputViewImpl.h"

#include <wx/dc.h>
#include <wx/settings.h>

#include <algorithm>

using namespace outputview;

const wxColour& OutputView::Impl::Colour(uint32_t rgb, StyleId id, bool background)
{
    size_t slot = 2 * static_cast<size_t>(id) + (background ? 1 : 0);
    if (slot >= colours.size()) colours.resize(slot + 2);
    if (!colours[slot].IsOk()) colours[slot] = FromRgb(rgb);
    return colours[slot];
}

void OutputView::Impl::Paint(wxDC& dc, const wxRect& area)
{
    const wxColour& paneBackground = window->GetBackgroundColour();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(paneBackground));
    dc.DrawRectangle(area);
    dc.SetFont(window->GetFont());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    graphics = dc.GetGraphicsContext();

    uint64_t top = TopRow();
    if (layout.TotalRows() == 0) return;
    uint64_t selFrom, selTo;
    Selection(selFrom, selTo);
    int firstRow = std::max(area.y, 0) / rowHeight;
    int lastRow = area.GetBottom() / rowHeight;
    RowRef at = layout.RowToLine(top + firstRow);
    int y = firstRow * rowHeight;
    for (size_t lineNo = at.line; lineNo < buffer.LineCount() && y <= area.GetBottom(); ++lineNo) {
        OutputLine line = buffer.Line(lineNo);
        uint64_t lineStart = buffer.LineStart(lineNo);
        layout.Breaks(line, starts);
        for (size_t row = lineNo == at.line ? at.row : 0; row < starts.size() && y / rowHeight <= lastRow; ++row) {
            size_t end = row + 1 < starts.size() ? starts[row + 1] : line.length;
            PaintRow(dc, line, lineStart, starts[row], end, y, selFrom, selTo);
            y += rowHeight;
        }
    }
}

// Paints the characters [begin, end) of a line as one row: a stretch per run of style, split where
// the selection starts and ends.
void OutputView::Impl::PaintRow(wxDC& dc, const OutputLine& line, uint64_t lineStart, size_t begin, size_t end,
                                int y, uint64_t selFrom, uint64_t selTo)
{
    size_t run = 0;
    while (run + 1 < line.runCount && line.runs[run + 1].offset <= begin) ++run;
    size_t rowSelFrom = selFrom > lineStart ? static_cast<size_t>(selFrom - lineStart) : 0;
    size_t rowSelTo = selTo > lineStart ? static_cast<size_t>(selTo - lineStart) : 0;
    int x = kMargin;
    const uint32_t paneBackground = ToRgb(window->GetBackgroundColour());
    static const wxColour selectionBack = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    static const wxColour selectionFore = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
    for (size_t i = begin; i < end;) {
        while (run + 1 < line.runCount && line.runs[run + 1].offset <= i) ++run;
        size_t stop = run + 1 < line.runCount ? std::min<size_t>(line.runs[run + 1].offset, end) : end;
        bool selected = i >= rowSelFrom && i < rowSelTo;
        if (selected)
            stop = std::min(stop, rowSelTo);
        else if (rowSelFrom > i)
            stop = std::min(stop, rowSelFrom);
        int width = 0;
        for (size_t k = i; k < stop; ++k) width += widths.Width(line.At(k));
        StyleId id = line.runs[run].style;
        const TextStyle& style = buffer.Style(id);
        if (selected) {
            DrawStretch(dc, line, i, stop, x, width, y, selectionFore, &selectionBack);
        } else {
            const wxColour* back = style.background != paneBackground
                                       ? &Colour(style.background, id, true) : nullptr;
            DrawStretch(dc, line, i, stop, x, width, y, Colour(style.text, id, false), back);
        }
        x += width;
        i = stop;
    }
    // A selected line end shows as a little selected space after the row.
    if (end == line.length && line.length < rowSelTo && line.length >= rowSelFrom && lineStart + line.length < buffer.LastPosition()) {
        dc.SetBrush(wxBrush(selectionBack));
        dc.DrawRectangle(x, y, charWidth / 2 + 1, rowHeight);
    }
}

void OutputView::Impl::DrawStretch(wxDC& dc, const OutputLine& line, size_t begin, size_t end, int x, int width,
                                   int y, const wxColour& fore, const wxColour* back)
{
    if (back) {
        dc.SetBrush(wxBrush(*back));
        dc.DrawRectangle(x, y, width, rowHeight);
    }
    text.clear();
    bool blank = true;
    for (size_t k = begin; k < end; ++k) {
        wchar_t c = line.At(k);
        if (IsControl(c)) c = ' ';
        blank = blank && c == ' ';
        text.push_back(c);
    }
    if (blank) return;
    if (graphics) {
        uint32_t key = ToRgb(fore);
        auto found = graphicsFonts.find(key);
        if (found == graphicsFonts.end())
            found = graphicsFonts.emplace(key, graphics->CreateFont(window->GetFont(), fore)).first;
        graphics->SetFont(found->second);
        graphics->DrawText(wxString(text.data(), text.size()), x, y);
        return;
    }
    dc.SetTextForeground(fore);
    dc.DrawText(wxString(text.data(), text.size()), x, y);
}
