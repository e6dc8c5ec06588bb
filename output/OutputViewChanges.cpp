// Changes to text already in the pane: a line taken away again, a stretch given other colours.
#include "output/OutputView.h"

#include "output/OutputViewImpl.h"

#include <algorithm>

using namespace outputview;

// Returns false and changes nothing else if the buffer has no line to give up. The line count is
// read before the removal, so with 5 lines the layout is forgotten from index 3 on.
bool OutputView::RemoveLastLine()
{
    Impl& d = *m_impl;
    const size_t lines = d.buffer.LineCount();
    if (!d.buffer.RemoveLastLine()) return false;
    d.layout.ForgetFrom(lines - 2);
    const uint64_t end = d.buffer.FirstPosition() + d.buffer.LastPosition();
    // An end left beyond the text would come to lie inside whatever is added next. If the end
    // falls from 1000 to 980, a caret at 995 moves to 980.
    d.selAnchor = std::min(d.selAnchor, end);
    d.selCaret = std::min(d.selCaret, end);
    // Comes after the removal because the change is noted by reading the buffer's new end.
    d.Changed(true);
    return true;
}

bool OutputView::SetStyle(long start, long end, const wxTextAttr& style)
{
    Impl& d = *m_impl;
    if (start < 0 || end <= start || static_cast<uint64_t>(start) >= d.buffer.LastPosition()) return false;
    const size_t line = d.buffer.LineOfPosition(static_cast<uint64_t>(start));
    const uint64_t lineStart = d.buffer.LineStart(line);
    const bool text = style.HasTextColour(), background = style.HasBackgroundColour();
    const uint32_t textRgb = text ? ToRgb(style.GetTextColour()) : 0;
    const uint32_t backgroundRgb = background ? ToRgb(style.GetBackgroundColour()) : 0;
    // Only the stretch within the start's line: a highlight never crosses a line end.
    d.buffer.Restyle(line, static_cast<size_t>(start - lineStart), static_cast<size_t>(end - lineStart),
                     [&](TextStyle changed) {
                         if (text) {
                             changed.text = textRgb;
                             // The colour is now a fixed one, so the run must not go on naming a
                             // palette entry.
                             changed.paletteEntry = TextStyle::NoPaletteEntry;
                         }
                         if (background) changed.background = backgroundRgb;
                         return changed;
                     });
    d.Changed(true);
    return true;
}

long OutputView::XYToPosition(long x, long y) const
{
    const OutputBuffer& buffer = m_impl->buffer;
    if (x < 0 || y < 0 || static_cast<size_t>(y) >= buffer.LineCount()) return -1;
    // The column just past the last character is valid and means the line end: in a line of 10, x
    // 10 is accepted and 11 gives -1.
    if (static_cast<size_t>(x) > buffer.Line(static_cast<size_t>(y)).length) return -1;
    return static_cast<long>(buffer.LineStart(static_cast<size_t>(y)) + static_cast<uint64_t>(x));
}
