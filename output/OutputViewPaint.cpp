// Painting of an OutputView: only the rows in the area to repaint.
#include "output/OutputViewImpl.h"

#include <wx/dc.h>
#include <wx/settings.h>

#include <algorithm>

using namespace outputview;

const wxColour& OutputView::Impl::Colour(uint32_t rgb)
{
    return colours.Get(rgb, [rgb] { return FromRgb(rgb); });
}

const wxFont& OutputView::Impl::Face(uint8_t attributes) const
{
    return faces[attributes & (TextStyle::Bold | TextStyle::Italic)];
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
    static const uint32_t selectionBack = ToRgb(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    static const uint32_t selectionFore = ToRgb(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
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
        const TextStyle style = line.runs[run].style;
        if (selected) {
            DrawStretch(dc, line, i, stop, x, width, y, selectionFore, &selectionBack, style.attributes);
        } else {
            const uint32_t back = style.ShownBackground();
            DrawStretch(dc, line, i, stop, x, width, y, style.ShownText(), back != paneBackground ? &back : nullptr,
                        style.attributes);
        }
        x += width;
        i = stop;
    }
    // A selected line end shows as a little selected space after the row.
    if (end == line.length && line.length < rowSelTo && line.length >= rowSelFrom && lineStart + line.length < buffer.LastPosition()) {
        dc.SetBrush(wxBrush(Colour(selectionBack)));
        dc.DrawRectangle(x, y, charWidth / 2 + 1, rowHeight);
    }
}

// Draws a stretch of one style. Characters the font draws to their layout width go out as strings;
// any other (a wide character, box drawing from a fallback font) is drawn on its own at its place, so
// that what follows it stays in its column.
void OutputView::Impl::DrawStretch(wxDC& dc, const OutputLine& line, size_t begin, size_t end, int x, int width,
                                   int y, uint32_t fore, const uint32_t* back, uint8_t attributes)
{
    if (back) {
        dc.SetBrush(wxBrush(Colour(*back)));
        dc.DrawRectangle(x, y, width, rowHeight);
    }
    text.clear();
    int textX = x;
    bool placed = false;   // text holds one character drawn at its own place
    int at = x;
    for (size_t k = begin; k < end; ++k) {
        wchar_t c = line.At(k);
        if (IsControl(c)) c = ' ';
        const int w = widths.Width(c);
        const bool own = !widths.DrawnToWidth(c);
        if (w > 0 && (own || placed)) {
            DrawText(dc, text, textX, y, fore, attributes);
            text.clear();
            textX = at;
            placed = own;
        }
        text.push_back(c);
        at += w;
    }
    DrawText(dc, text, textX, y, fore, attributes);
    if (attributes & (TextStyle::Underline | TextStyle::Strike)) {
        dc.SetBrush(wxBrush(Colour(fore)));
        if (attributes & TextStyle::Underline) dc.DrawRectangle(x, y + underlineY, width, lineThickness);
        if (attributes & TextStyle::Strike) dc.DrawRectangle(x, y + strikeY, width, lineThickness);
    }
}

void OutputView::Impl::DrawText(wxDC& dc, const std::wstring& chars, int x, int y, uint32_t fore, uint8_t attributes)
{
    if (std::all_of(chars.begin(), chars.end(), [](wchar_t c) { return c == ' '; })) return;
    const wxString shown(chars.data(), chars.size());
    const wxFont& face = Face(attributes);
    if (graphics) {
        const uint32_t key = fore | uint32_t(attributes & (TextStyle::Bold | TextStyle::Italic)) << 24;
        graphics->SetFont(graphicsFonts.Get(key, [&] { return graphics->CreateFont(face, Colour(fore)); }));
        graphics->DrawText(shown, x, y);
        return;
    }
    dc.SetFont(face);
    dc.SetTextForeground(Colour(fore));
    dc.DrawText(shown, x, y);
}
