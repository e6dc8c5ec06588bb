// Painting of an OutputView: only the rows in the area to repaint.
#include "output/OutputViewImpl.h"
#include "text/Utf8.h"

#include <wx/dc.h>
#include <wx/fontutil.h>
#include <wx/settings.h>

#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>

using namespace outputview;

namespace {

void AddAttribute(PangoAttrList* list, PangoAttribute* attribute, size_t begin, size_t end)
{
    attribute->start_index = static_cast<guint>(begin);
    attribute->end_index = static_cast<guint>(end);
    pango_attr_list_insert(list, attribute);
}

void SetColour(cairo_t* cairo, uint32_t rgb)
{
    cairo_set_source_rgb(cairo, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

void FillRectangle(cairo_t* cairo, uint32_t rgb, int x, int y, int width, int height)
{
    SetColour(cairo, rgb);
    cairo_rectangle(cairo, x, y, width, height);
    cairo_fill(cairo);
}

// Characters that would start a new line in a Pango layout: a row is one line.
bool BreaksPangoLine(wchar_t c)
{
    return c == 0x2028 || c == 0x2029;
}

} // namespace

void OutputView::Impl::Paint(wxDC& dc, const wxRect& area)
{
    wxGraphicsContext* graphics = dc.GetGraphicsContext();
    // wxGTK 3 paints through Cairo, which Pango draws on.
    if (!graphics || graphics->GetRenderer() != wxGraphicsRenderer::GetCairoRenderer()) return;
    cairo = static_cast<cairo_t*>(graphics->GetNativeContext());
    cairo_save(cairo);
    FillRectangle(cairo, ToRgb(window->GetBackgroundColour()), area.x, area.y, area.width, area.height);

    const uint64_t top = TopRow();
    const int live = LiveRowsShown();
    if (layout.TotalRows() > 0) {
        rowLayout = pango_cairo_create_layout(cairo);
        pango_layout_set_font_description(rowLayout, window->GetFont().GetNativeFontInfo()->description);
        // Columns run left to right whatever script a row starts with; right-to-left words still read
        // right to left within their place.
        pango_layout_set_auto_dir(rowLayout, FALSE);
        uint64_t selFrom, selTo;
        Selection(selFrom, selTo);
        PaintRows(top, 0, live > 0 ? SashTop() : INT_MAX, area, selFrom, selTo);
        if (live > 0) PaintRows(LiveFirstRow(), LiveTop(), INT_MAX, area, selFrom, selTo);
        g_object_unref(rowLayout);
        rowLayout = nullptr;
    }
    if (live > 0) PaintSash(area);
    // The caret, for a player who reads with the keyboard, while the pane has it.
    if (window->HasFocus()) {
        const wxRect caret = CharacterBox(CaretPosition());
        FillRectangle(cairo, ToRgb(window->GetForegroundColour()), caret.x, caret.y, std::max(rowHeight / 8, 2),
                      caret.height);
    }
    cairo_restore(cairo);
    cairo = nullptr;
}

void OutputView::Impl::PaintRows(uint64_t firstRow, int top, int bottom, const wxRect& area, uint64_t selFrom,
                                 uint64_t selTo)
{
    const int from = std::max(area.y, top), to = std::min(area.GetBottom(), bottom - 1);
    if (from > to) return;
    const int skipped = (from - top) / rowHeight;
    if (firstRow + static_cast<uint64_t>(skipped) >= layout.TotalRows()) return;
    // A part's last row may be cut short: what lies beyond the part is another's.
    cairo_save(cairo);
    cairo_rectangle(cairo, area.x, from, area.width, to + 1 - from);
    cairo_clip(cairo);
    const RowRef at = layout.RowToLine(firstRow + skipped);
    int y = top + skipped * rowHeight;
    for (size_t lineNo = at.line; lineNo < buffer.LineCount() && y <= to; ++lineNo) {
        const OutputLine line = buffer.Line(lineNo);
        const uint64_t lineStart = buffer.LineStart(lineNo);
        const std::vector<uint32_t>& starts = layout.RowStarts(lineNo, line);
        if (search)
            search->MatchesIn(line, lineMatches);
        else
            lineMatches.clear();
        for (size_t row = lineNo == at.line ? at.row : 0; row < starts.size() && y <= to; ++row) {
            const size_t end = row + 1 < starts.size() ? starts[row + 1] : line.length;
            PaintRow(line, lineStart, starts[row], end, y, selFrom, selTo);
            y += rowHeight;
        }
    }
    cairo_restore(cairo);
}

// Paints the characters [begin, end) of a line as one row: the backgrounds of its stretches of one style
// (split where the selection starts and ends), then its text, then underlines and strike-throughs. The
// text is shaped once, in the faces of its stretches; colours only choose how its glyphs are drawn.
void OutputView::Impl::PaintRow(const OutputLine& line, uint64_t lineStart, size_t begin, size_t end, int y,
                                uint64_t selFrom, uint64_t selTo)
{
    const size_t rowSelFrom = selFrom > lineStart ? static_cast<size_t>(selFrom - lineStart) : 0;
    const size_t rowSelTo = selTo > lineStart ? static_cast<size_t>(selTo - lineStart) : 0;
    const uint32_t paneBackground = ToRgb(window->GetBackgroundColour());
    static const uint32_t selectionBack = ToRgb(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    static const uint32_t selectionFore = ToRgb(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
    rowText.clear();
    rowChars.clear();
    decorations.clear();
    PangoAttrList* attributes = pango_attr_list_new();
    // A long line holds many runs: the first of the row is looked up, not walked to.
    const OutputRun* run = std::upper_bound(line.runs, line.runs + line.runCount, begin,
                                            [](size_t offset, const OutputRun& r) { return offset < r.offset; }) - 1;
    const OutputRun* const lastRun = line.runs + line.runCount - 1;
    int x = kMargin;
    // A background is filled once over neighbouring stretches of its colour.
    int backX = x, backWidth = 0;
    uint32_t back = paneBackground;
    auto fillBack = [&] {
        if (backWidth > 0 && back != paneBackground) FillRectangle(cairo, back, backX, y, backWidth, rowHeight);
    };
    auto match = std::partition_point(lineMatches.begin(), lineMatches.end(),
                                      [begin](const TextSpan& span) { return span.to <= begin; });
    for (size_t i = begin; i < end;) {
        while (run < lastRun && (run + 1)->offset <= i) ++run;
        size_t stop = run < lastRun ? std::min<size_t>((run + 1)->offset, end) : end;
        const bool selected = i >= rowSelFrom && i < rowSelTo;
        if (selected)
            stop = std::min(stop, rowSelTo);
        else if (rowSelFrom > i)
            stop = std::min(stop, rowSelFrom);
        while (match != lineMatches.end() && match->to <= i) ++match;
        const bool inMatch = match != lineMatches.end() && match->from <= i;
        if (match != lineMatches.end()) stop = std::min(stop, inMatch ? match->to : match->from);
        const bool found = inMatch && !selected;
        const TextStyle style = run->style;
        const uint32_t fore = selected ? selectionFore : found ? kMatchText : style.ShownText();
        const uint32_t stretchBack = selected ? selectionBack : found ? kMatchBackground : style.ShownBackground();
        const size_t firstByte = rowText.size();
        const int stretchX = x;
        for (size_t k = i; k < stop; ++k) {
            wchar_t c = line.At(k);
            if (IsControl(c) || BreaksPangoLine(c)) c = ' ';
            rowChars.resize(rowText.size() + 1);
            rowChars.back() = {x, fore};
            AppendUtf8(rowText, c);
            x += widths.Width(line.At(k));
        }
        const int width = x - stretchX;
        if (stretchBack != back) {
            fillBack();
            back = stretchBack;
            backX = stretchX;
            backWidth = 0;
        }
        backWidth += width;
        const int face = style.attributes & (TextStyle::Bold | TextStyle::Italic);
        if (ownFace[face])
            AddAttribute(attributes, pango_attr_font_desc_new(faces[face].GetNativeFontInfo()->description), firstByte,
                         rowText.size());
        if (style.Has(TextStyle::Underline)) decorations.push_back({stretchX, width, y + underlineY, fore});
        if (style.Has(TextStyle::Strike)) decorations.push_back({stretchX, width, y + strikeY, fore});
        i = stop;
    }
    fillBack();
    rowChars.resize(rowText.size() + 1);
    rowChars.back() = {x, 0};
    // The web address under the pointer is underlined in the colour of its first character.
    const uint64_t absoluteStart = buffer.FirstPosition() + lineStart;
    if (linkFrom < absoluteStart + end && linkTo > absoluteStart + begin) {
        const size_t from = static_cast<size_t>(std::max(linkFrom, absoluteStart + begin) - absoluteStart);
        const size_t to = static_cast<size_t>(std::min(linkTo, absoluteStart + end) - absoluteStart);
        int linkX = kMargin, linkWidth = 0;
        for (size_t k = begin; k < to; ++k) (k < from ? linkX : linkWidth) += widths.Width(line.At(k));
        const OutputRun* linkRun = std::upper_bound(line.runs, line.runs + line.runCount, from,
                                                    [](size_t offset, const OutputRun& r) { return offset < r.offset; }) - 1;
        decorations.push_back({linkX, linkWidth, y + underlineY, linkRun->style.ShownText()});
    }

    if (rowText.find_first_not_of(' ') != std::string::npos) {
        pango_layout_set_text(rowLayout, rowText.data(), static_cast<int>(rowText.size()));
        pango_layout_set_attributes(rowLayout, attributes);
        if (PangoLayoutLine* shaped = pango_layout_get_line_readonly(rowLayout, 0)) DrawShapedRow(shaped, y);
    }
    pango_attr_list_unref(attributes);
    for (const Decoration& decoration : decorations)
        FillRectangle(cairo, decoration.colour, decoration.x, decoration.y, decoration.width, lineThickness);
    // A selected line end shows as a little selected space after the row.
    if (end == line.length && line.length < rowSelTo && line.length >= rowSelFrom &&
        lineStart + line.length < buffer.LastPosition())
        FillRectangle(cairo, selectionBack, x, y, charWidth / 2 + 1, rowHeight);
}

// Gives each cluster of a shaped run (a character with the marks on it, or a ligature) the width its
// characters take in the wrapping, its glyphs centred in it: a wide character takes its two cells, and a
// character from a fallback font wider or narrower than the pane's font moves nothing after it.
void OutputView::Impl::FitClusters(PangoGlyphItem* run) const
{
    const PangoItem* item = run->item;
    PangoGlyphString* glyphs = run->glyphs;
    const bool rightToLeft = item->analysis.level % 2 != 0;
    const int count = glyphs->num_glyphs;
    for (int first = 0; first < count;) {
        const int cluster = glyphs->log_clusters[first];
        int last = first;
        int natural = glyphs->glyphs[first].geometry.width;
        while (last + 1 < count && glyphs->log_clusters[last + 1] == cluster)
            natural += glyphs->glyphs[++last].geometry.width;
        // The cluster's characters end where the next one in the text starts.
        int after = item->length;
        if (!rightToLeft && last + 1 < count) after = glyphs->log_clusters[last + 1];
        if (rightToLeft && first > 0) after = glyphs->log_clusters[first - 1];
        const int wanted = (rowChars[item->offset + after].x - rowChars[item->offset + cluster].x) * PANGO_SCALE;
        const int extra = wanted - natural;
        if (extra != 0) {
            for (int g = first; g <= last; ++g) glyphs->glyphs[g].geometry.x_offset += extra / 2;
            glyphs->glyphs[last].geometry.width += extra;
        }
        first = last + 1;
    }
}

// Draws a shaped row, its clusters fitted to their places, each glyph in the colour of its character:
// text with a colour on every character costs a call to Cairo per colour, not a Pango run each.
void OutputView::Impl::DrawShapedRow(PangoLayoutLine* shaped, int y)
{
    int at = kMargin * PANGO_SCALE;
    for (GSList* item = shaped->runs; item; item = item->next) {
        auto* run = static_cast<PangoGlyphItem*>(item->data);
        FitClusters(run);
        cairo_scaled_font_t* font =
            run->item->analysis.font ? pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(run->item->analysis.font)) : nullptr;
        const PangoGlyphString* shapes = run->glyphs;
        if (font && cairo_scaled_font_status(font) == CAIRO_STATUS_SUCCESS) {
            cairo_set_scaled_font(cairo, font);
            uint32_t colour = 0;
            for (int g = 0; g < shapes->num_glyphs; ++g) {
                const PangoGlyphInfo& glyph = shapes->glyphs[g];
                const uint32_t fore = rowChars[run->item->offset + shapes->log_clusters[g]].fore;
                if (fore != colour) DrawGlyphs(colour);
                colour = fore;
                const double x = static_cast<double>(at + glyph.geometry.x_offset) / PANGO_SCALE;
                if (glyph.glyph & PANGO_GLYPH_UNKNOWN_FLAG) {
                    // No font has it: an empty box says something is there.
                    DrawGlyphs(colour);
                    DrawBox(colour, static_cast<int>(x) + 1, y + 1, glyph.geometry.width / PANGO_SCALE - 2, rowHeight - 2);
                } else if (glyph.glyph != PANGO_GLYPH_EMPTY) {
                    glyphs.push_back({glyph.glyph, x, y + ascent + static_cast<double>(glyph.geometry.y_offset) / PANGO_SCALE});
                }
                at += glyph.geometry.width;
            }
            DrawGlyphs(colour);
        } else {
            for (int g = 0; g < shapes->num_glyphs; ++g) at += shapes->glyphs[g].geometry.width;
        }
    }
}

void OutputView::Impl::DrawGlyphs(uint32_t colour)
{
    if (glyphs.empty()) return;
    SetColour(cairo, colour);
    cairo_show_glyphs(cairo, glyphs.data(), static_cast<int>(glyphs.size()));
    glyphs.clear();
}

void OutputView::Impl::DrawBox(uint32_t colour, int x, int y, int width, int height)
{
    if (width < 2 || height < 2) return;
    SetColour(cairo, colour);
    cairo_rectangle(cairo, x, y, width, 1);
    cairo_rectangle(cairo, x, y + height - 1, width, 1);
    cairo_rectangle(cairo, x, y + 1, 1, height - 2);
    cairo_rectangle(cairo, x + width - 1, y + 1, 1, height - 2);
    cairo_fill(cairo);
}
