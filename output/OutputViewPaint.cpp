// Painting of an OutputView: only the rows in the area to repaint.
#include "output/OutputViewImpl.h"
#include "text/Utf8.h"

#include <wx/dc.h>
#include <wx/fontutil.h>
#include <wx/settings.h>

#include <pango/pangocairo.h>

#include <algorithm>

using namespace outputview;

namespace {

void AddAttribute(PangoAttrList* list, PangoAttribute* attribute, uint32_t begin, uint32_t end)
{
    attribute->start_index = begin;
    attribute->end_index = end;
    pango_attr_list_insert(list, attribute);
}

guint16 Channel(uint32_t rgb, int shift)
{
    return static_cast<guint16>(((rgb >> shift) & 0xFF) * 257);
}

} // namespace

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

    uint64_t top = TopRow();
    if (layout.TotalRows() == 0) return;
    wxGraphicsContext* graphics = dc.GetGraphicsContext();
    if (graphics && graphics->GetRenderer() == wxGraphicsRenderer::GetCairoRenderer()) {
        cairo = static_cast<cairo_t*>(graphics->GetNativeContext());
        pieceLayout = pango_cairo_create_layout(cairo);
        pango_layout_set_font_description(pieceLayout, window->GetFont().GetNativeFontInfo()->description);
    }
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
    if (pieceLayout) g_object_unref(pieceLayout);
    pieceLayout = nullptr;
    cairo = nullptr;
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
    pieceText.clear();
    pieceStretches.clear();
    decorations.clear();
    pieceX = x;
    pieceY = y;
    pieceBlank = true;
    pieceOwn = false;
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
            AddStretch(dc, line, i, stop, x, width, y, selectionFore, &selectionBack, style.attributes);
        } else {
            const uint32_t back = style.ShownBackground();
            AddStretch(dc, line, i, stop, x, width, y, style.ShownText(), back != paneBackground ? &back : nullptr,
                       style.attributes);
        }
        x += width;
        i = stop;
    }
    DrawPiece(dc);
    for (const Decoration& decoration : decorations) {
        dc.SetBrush(wxBrush(Colour(decoration.colour)));
        dc.DrawRectangle(decoration.x, decoration.y, decoration.width, lineThickness);
    }
    // A selected line end shows as a little selected space after the row.
    if (end == line.length && line.length < rowSelTo && line.length >= rowSelFrom && lineStart + line.length < buffer.LastPosition()) {
        dc.SetBrush(wxBrush(Colour(selectionBack)));
        dc.DrawRectangle(x, y, charWidth / 2 + 1, rowHeight);
    }
}

// Adds a stretch of one style to the row's text, after drawing its background. Characters the font
// draws to their layout width join the piece of text in hand; any other (a wide character, box
// drawing from a fallback font) is a piece of its own at its place, so that what follows it stays in
// its column.
void OutputView::Impl::AddStretch(wxDC& dc, const OutputLine& line, size_t begin, size_t end, int x, int width,
                                  int y, uint32_t fore, const uint32_t* back, uint8_t attributes)
{
    if (back) {
        dc.SetBrush(wxBrush(Colour(*back)));
        dc.DrawRectangle(x, y, width, rowHeight);
    }
    if (attributes & TextStyle::Underline) decorations.push_back({x, width, y + underlineY, fore});
    if (attributes & TextStyle::Strike) decorations.push_back({x, width, y + strikeY, fore});
    auto open = [&](int at) {
        const uint32_t byte = static_cast<uint32_t>(pieceText.size());
        pieceStretches.push_back({byte, byte, at, fore, attributes});
    };
    open(x);
    int at = x;
    for (size_t k = begin; k < end; ++k) {
        wchar_t c = line.At(k);
        if (IsControl(c)) c = ' ';
        const int w = widths.Width(c);
        const bool own = !widths.DrawnToWidth(c);
        if (w > 0 && (own || pieceOwn)) {
            DrawPiece(dc);
            pieceX = at;
            pieceOwn = own;
            open(at);
        }
        AppendUtf8(pieceText, c);
        pieceStretches.back().end = static_cast<uint32_t>(pieceText.size());
        pieceBlank = pieceBlank && c == ' ';
        at += w;
    }
}

// Draws the piece of text in hand at its place and starts the next one empty.
void OutputView::Impl::DrawPiece(wxDC& dc)
{
    if (!pieceBlank && pieceLayout) {
        PangoAttrList* attributes = pango_attr_list_new();
        for (const Stretch& stretch : pieceStretches) {
            if (stretch.begin == stretch.end) continue;
            AddAttribute(attributes,
                         pango_attr_foreground_new(Channel(stretch.fore, 16), Channel(stretch.fore, 8), Channel(stretch.fore, 0)),
                         stretch.begin, stretch.end);
            const int face = stretch.attributes & (TextStyle::Bold | TextStyle::Italic);
            if (ownFace[face])
                AddAttribute(attributes, pango_attr_font_desc_new(faces[face].GetNativeFontInfo()->description),
                             stretch.begin, stretch.end);
        }
        pango_layout_set_text(pieceLayout, pieceText.data(), static_cast<int>(pieceText.size()));
        pango_layout_set_attributes(pieceLayout, attributes);
        pango_attr_list_unref(attributes);
        cairo_move_to(cairo, pieceX, pieceY);
        pango_cairo_show_layout(cairo, pieceLayout);
    } else if (!pieceBlank) {
        // Without Cairo underneath, the device context draws each stretch at its own place.
        for (const Stretch& stretch : pieceStretches) {
            if (stretch.begin == stretch.end) continue;
            dc.SetFont(Face(stretch.attributes));
            dc.SetTextForeground(Colour(stretch.fore));
            dc.DrawText(wxString::FromUTF8(pieceText.data() + stretch.begin, stretch.end - stretch.begin), stretch.x,
                        pieceY);
        }
    }
    pieceText.clear();
    pieceStretches.clear();
    pieceBlank = true;
}
