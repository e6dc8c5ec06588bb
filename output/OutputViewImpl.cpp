// Metrics, layout, scrolling, positions and selection of an OutputView.
#include "output/OutputViewImpl.h"

#include "text/TextUnits.h"

#include <wx/app.h>
#include <wx/dcclient.h>

#include <algorithm>
#include <climits>

using namespace outputview;

void OutputView::Impl::UpdateMetrics()
{
    wxClientDC dc(window);
    const wxFont& font = window->GetFont();
    dc.SetFont(font);
    wxCoord w = 0, h = 0, descent = 0;
    dc.GetTextExtent("M", &w, &h, &descent);
    rowHeight = std::max(h, 1);
    charWidth = std::max(w, 1);
    ascent = std::max(h - descent, 1);
    lineThickness = std::max(rowHeight / 16, 1);
    underlineY = std::min(ascent + 1, rowHeight - lineThickness);
    strikeY = ascent * 2 / 3;
    wxCoord space = 0;
    dc.GetTextExtent(" ", &space, &h);
    bool fixedWidth = true;
    for (int c = 0; c < 256; ++c) {
        wxCoord width = space;
        if (!IsControl(static_cast<wchar_t>(c))) dc.GetTextExtent(wxString(wxUniChar(c)), &width, &h);
        widths.SetNarrow(static_cast<unsigned char>(c), width);
        if (c < 0x7F) fixedWidth = fixedWidth && width == space;
    }

    // Bold and italic keep the pane's font family and size; a face that would change the widths of
    // the characters (a proportional font's bold) is left out, the colours still tell.
    const wxString sample = "Mi .,Wl0";
    auto sameWidths = [&](const wxFont& face) {
        dc.SetFont(face);
        wxCoord faceWidth = 0, regularWidth = 0, ignored = 0;
        dc.GetTextExtent(sample, &faceWidth, &ignored);
        dc.SetFont(font);
        dc.GetTextExtent(sample, &regularWidth, &ignored);
        return faceWidth == regularWidth;
    };
    const wxFont bold = font.Bold(), italic = font.Italic(), boldItalic = bold.Italic();
    faces[0] = font;
    faces[TextStyle::Bold] = sameWidths(bold) ? bold : font;
    faces[TextStyle::Italic] = sameWidths(italic) ? italic : font;
    faces[TextStyle::Bold | TextStyle::Italic] = sameWidths(boldItalic) ? boldItalic : faces[TextStyle::Italic];

    for (int i = 0; i < 4; ++i) ownFace[i] = faces[i] != font;
    widths.SetWideMeasure(
        [this](wchar_t c) {
            wxCoord width = 0, height = 0;
            window->GetTextExtent(wxString(wxUniChar(static_cast<unsigned>(c))), &width, &height);
            return static_cast<int>(width);
        },
        fixedWidth ? space : 0);
    layout.Reset();
}

// Something changed that the screen should show: repaint once. New text waits for the pause after
// the last paint to end; what the player does is shown at once.
void OutputView::Impl::Changed(bool content)
{
    if (content) {
        ++contentChanges;
        NoteTextChanged();
    }
    if (refreshPending && (content || !paintTimer.IsRunning())) return;
    refreshPending = true;
    wxLongLong wait = content ? nextPaint - wxGetLocalTimeMillis() : wxLongLong(0);
    quietTimer = false;
    if (wait > 0) {
        StartPaintTimer(wait);
        // Idle time comes only once the loop has nothing more to read: then the text has stopped.
        paintWhenQuiet = true;
        wxWakeUpIdle();
    } else {
        paintTimer.Stop();
        Refresh();
    }
}

void OutputView::Impl::StartPaintTimer(wxLongLong wait)
{
    paintTimer.StartOnce(static_cast<int>(std::min(wait.GetValue(), static_cast<wxLongLong_t>(kMaxPaintWaitMs))));
}

// The loop is idle with a repaint waiting for the next frame of a flood: no more text is at hand.
// If none comes for a moment, what came last is painted as soon as the pause after the last paint
// allows, and at once, without waiting for the toolkit's next frame.
void OutputView::Impl::TextStopped()
{
    if (!paintWhenQuiet) return;
    paintWhenQuiet = false;
    if (!refreshPending || !paintTimer.IsRunning()) return;
    changesWhenIdle = contentChanges;
    StartPaintTimer(std::max(quietPaint - wxGetLocalTimeMillis(), wxLongLong(kQuietMs)));
    quietTimer = true;
}

void OutputView::Impl::PaintTimerDue()
{
    if (!quietTimer) {
        Refresh();
        return;
    }
    quietTimer = false;
    if (contentChanges == changesWhenIdle) {
        PaintNow();
        return;
    }
    // Text kept coming: the flood's pace holds, and the next idle time looks again.
    const wxLongLong wait = nextPaint - wxGetLocalTimeMillis();
    if (wait > 0) {
        StartPaintTimer(wait);
        paintWhenQuiet = true;
        wxWakeUpIdle();
    } else {
        Refresh();
    }
}

void OutputView::Impl::PaintNow()
{
    paintTimer.Stop();
    quietTimer = false;
    Refresh();
    window->Update();
}

// The scroll bar is brought up to date together with the repaint it belongs to: changed on its own,
// it would make the toolkit repaint the pane once more.
void OutputView::Impl::Refresh()
{
    UpdateScrollbar();
    window->Refresh(false);
}

void OutputView::Impl::SyncLayout()
{
    int width = window->GetClientSize().x - 2 * kMargin;
    // A pane too narrow to read is laid out as if a few characters wide, to keep wrapping cheap.
    layout.SetWrapWidth(std::max(width, 8 * charWidth));
    layout.Sync(buffer);
}

int OutputView::Impl::PageRows() const
{
    if (LiveRowsShown() > 0) return SashTop() / rowHeight;
    return std::max(window->GetClientSize().y / rowHeight, 1);
}

uint64_t OutputView::Impl::MaxTop() const
{
    uint64_t total = layout.TotalRows();
    uint64_t page = static_cast<uint64_t>(PageRows());
    return total > page ? total - page : 0;
}

uint64_t OutputView::Impl::TopRow()
{
    SyncLayout();
    if (following) return MaxTop();
    if (topLine < buffer.FirstLineNumber()) {
        topLine = buffer.FirstLineNumber();
        topRow = 0;
    }
    size_t line = static_cast<size_t>(topLine - buffer.FirstLineNumber());
    if (line >= buffer.LineCount()) return MaxTop();
    size_t row = std::min(topRow, layout.RowsOfLine(line) - 1);
    return std::min(layout.FirstRowOfLine(line) + row, MaxTop());
}

void OutputView::Impl::ScrollToRow(int64_t row)
{
    SyncLayout();
    uint64_t top = static_cast<uint64_t>(std::clamp<int64_t>(row, 0, static_cast<int64_t>(MaxTop())));
    following = top >= MaxTop();
    RowRef at = layout.RowToLine(top);
    topLine = buffer.FirstLineNumber() + at.line;
    topRow = at.row;
    Changed();
}

void OutputView::Impl::UpdateScrollbar()
{
    uint64_t top = TopRow();
    int range = static_cast<int>(std::min<uint64_t>(layout.TotalRows(), INT_MAX));
    int thumb = PageRows();
    int position = static_cast<int>(std::min<uint64_t>(top, INT_MAX));
    if (range == shownRange && thumb == shownThumb && position == shownPosition) return;
    shownRange = range;
    shownThumb = thumb;
    shownPosition = position;
    window->SetScrollbar(wxVERTICAL, position, thumb, range);
}

// ---------------------------------------------------------------------------------------------
// Positions and selection

size_t OutputView::Impl::RowInLine(size_t lineNo, size_t offset)
{
    const std::vector<uint32_t>& starts = layout.RowStarts(lineNo, buffer.Line(lineNo));
    return static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin() - 1);
}

uint64_t OutputView::Impl::PositionAt(const wxPoint& point, bool* beyond, bool under)
{
    if (beyond) *beyond = false;
    const int64_t row = RowAtY(point.y);
    if (row < 0) return 0;
    if (static_cast<uint64_t>(row) >= layout.TotalRows()) {
        if (beyond) *beyond = true;
        return buffer.LastPosition();
    }
    RowRef at = layout.RowToLine(static_cast<uint64_t>(row));
    OutputLine line = buffer.Line(at.line);
    const std::vector<uint32_t>& starts = layout.RowStarts(at.line, line);
    size_t begin = starts[at.row];
    size_t end = at.row + 1 < starts.size() ? starts[at.row + 1] : line.length;
    int x = kMargin;
    size_t i = begin;
    for (; i < end; ++i) {
        int w = widths.Width(line.At(i));
        if (point.x < x + (under ? w : w / 2)) break;
        x += w;
    }
    if (beyond && i == end && point.x >= x) *beyond = true;
    return buffer.LineStart(at.line) + i;
}

void OutputView::Impl::SelectWordAt(uint64_t position)
{
    if (position >= buffer.LastPosition()) return;
    size_t lineNo = buffer.LineOfPosition(position);
    uint64_t lineStart = buffer.LineStart(lineNo);
    OutputLine line = buffer.Line(lineNo);
    size_t begin = static_cast<size_t>(position - lineStart), end = begin;
    if (begin >= line.length) return;
    if (IsWordCharacter(line.At(begin))) {
        while (begin > 0 && IsWordCharacter(line.At(begin - 1))) --begin;
        while (end < line.length && IsWordCharacter(line.At(end))) ++end;
    } else {
        ++end;
    }
    SetSelection(lineStart + begin, lineStart + end);
}

void OutputView::Impl::SetSelection(uint64_t from, uint64_t to)
{
    selAnchor = buffer.FirstPosition() + std::min(from, buffer.LastPosition());
    selCaret = buffer.FirstPosition() + std::min(to, buffer.LastPosition());
    Changed();
}

// The selection as positions of the text held, from <= to.
void OutputView::Impl::Selection(uint64_t& from, uint64_t& to) const
{
    uint64_t first = buffer.FirstPosition();
    uint64_t a = std::max(std::min(selAnchor, selCaret), first);
    uint64_t b = std::max(std::max(selAnchor, selCaret), first);
    from = std::min(a - first, buffer.LastPosition());
    to = std::min(b - first, buffer.LastPosition());
}

wxRect OutputView::Impl::CharacterBox(uint64_t position)
{
    SyncLayout();
    position = std::min(position, buffer.LastPosition());
    const size_t lineNo = buffer.LineOfPosition(position);
    const size_t offset = static_cast<size_t>(position - buffer.LineStart(lineNo));
    const OutputLine line = buffer.Line(lineNo);
    const std::vector<uint32_t>& starts = layout.RowStarts(lineNo, line);
    const size_t rowInLine = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin() - 1);
    const uint64_t textRow = layout.FirstRowOfLine(lineNo) + rowInLine;
    const int64_t row = static_cast<int64_t>(textRow) - static_cast<int64_t>(TopRow());
    int x = kMargin;
    for (size_t i = starts[rowInLine]; i < offset; ++i) x += widths.Width(line.At(i));
    const int width = offset < line.length ? widths.Width(line.At(offset)) : charWidth;
    // Below the part that is read back, a row of the live part is where that part shows it.
    int64_t y = row * rowHeight;
    if (LiveRowsShown() > 0 && row >= PageRows() && textRow >= LiveFirstRow())
        y = LiveTop() + static_cast<int64_t>(textRow - LiveFirstRow()) * rowHeight;
    y = std::clamp<int64_t>(y, INT_MIN / 2, INT_MAX / 2);
    return wxRect(x, static_cast<int>(y), width, rowHeight);
}

void OutputView::Impl::CaretFollows(uint64_t oldEnd)
{
    if (selAnchor != oldEnd || selCaret != oldEnd) return;
    const uint64_t end = EndPosition();
    // The screen reader is not told of this move: the new text it is told of says as much.
    if (toldAnchor == oldEnd && toldCaret == oldEnd) toldAnchor = toldCaret = end;
    selAnchor = selCaret = end;
}

uint64_t OutputView::Impl::CaretPosition() const
{
    const uint64_t first = buffer.FirstPosition();
    return std::min(std::max(selCaret, first) - first, buffer.LastPosition());
}

void OutputView::Impl::MoveCaret(uint64_t position, bool extend)
{
    position = std::min(position, buffer.LastPosition());
    const uint64_t first = buffer.FirstPosition();
    const uint64_t anchor = extend ? std::min(std::max(selAnchor, first) - first, buffer.LastPosition()) : position;
    SetSelection(anchor, position);
    window->ShowPosition(static_cast<long>(position));
}

uint64_t OutputView::Impl::LinesFrom(uint64_t position, int64_t lines) const
{
    const size_t lineNo = buffer.LineOfPosition(position);
    const uint64_t column = position - buffer.LineStart(lineNo);
    const int64_t target = std::clamp<int64_t>(static_cast<int64_t>(lineNo) + lines, 0,
                                               static_cast<int64_t>(buffer.LineCount()) - 1);
    const size_t to = static_cast<size_t>(target);
    return buffer.LineStart(to) + std::min<uint64_t>(column, buffer.Line(to).length);
}
