// The split view of an OutputView: while the player reads back, the pane's lower part goes on showing
// the end of the text, under a bar that the mouse drags. Both parts draw the one buffer; the upper part
// is the view that scrolls, so the scroll bar, paging and the caret are its own.
#include "output/OutputViewImpl.h"

#include <wx/settings.h>

#include <algorithm>

using namespace outputview;

int OutputView::Impl::LiveRowsShown() const
{
    if (!splitAllowed || following) return 0;
    const int room = (window->GetClientSize().y - kSashHeight) / rowHeight - kMinUpperRows;
    return room < 1 ? 0 : std::min(liveRows, room);
}

// The live part's text ends at the pane's bottom edge, as a terminal's last line does.
int OutputView::Impl::LiveTop() const
{
    return window->GetClientSize().y - LiveRowsShown() * rowHeight;
}

uint64_t OutputView::Impl::LiveFirstRow() const
{
    const uint64_t total = layout.TotalRows(), live = static_cast<uint64_t>(LiveRowsShown());
    return total > live ? total - live : 0;
}

int64_t OutputView::Impl::RowAtY(int y)
{
    const int64_t top = static_cast<int64_t>(TopRow());
    if (LiveRowsShown() > 0 && y >= SashTop())
        return static_cast<int64_t>(LiveFirstRow()) + (y < LiveTop() ? 0 : (y - LiveTop()) / rowHeight);
    return top + (y < 0 ? -1 - (-y - 1) / rowHeight : y / rowHeight);
}

bool OutputView::Impl::OnSash(const wxPoint& point) const
{
    return LiveRowsShown() > 0 && point.y >= SashTop() && point.y < LiveTop();
}

void OutputView::Impl::PaintSash(const wxRect& area)
{
    const wxRect bar(0, SashTop(), window->GetClientSize().x, kSashHeight);
    if (!bar.Intersects(area)) return;
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    cairo_set_source_rgb(cairo, face.Red() / 255.0, face.Green() / 255.0, face.Blue() / 255.0);
    cairo_rectangle(cairo, bar.x, bar.y, bar.width, bar.height);
    cairo_fill(cairo);
    cairo_set_source_rgb(cairo, shadow.Red() / 255.0, shadow.Green() / 255.0, shadow.Blue() / 255.0);
    cairo_rectangle(cairo, bar.x, bar.GetBottom(), bar.width, 1);
    cairo_fill(cairo);
}

bool OutputView::OnSashMouse(wxMouseEvent& event)
{
    Impl& d = *m_impl;
    const wxPoint point = event.GetPosition();
    if (d.draggingSash) {
        if (event.LeftUp() || !event.LeftIsDown()) {
            d.draggingSash = false;
            if (HasCapture()) ReleaseMouse();
        } else if (event.Dragging()) {
            // The bar follows the pointer, a row at a time, as far as the upper part keeps its least rows.
            const int most = (GetClientSize().y - kSashHeight) / d.rowHeight - kMinUpperRows;
            const int rows = (GetClientSize().y - point.y - kSashHeight / 2 + d.rowHeight / 2) / d.rowHeight;
            SetLiveRows(std::clamp(rows, 1, std::max(most, 1)));
        }
        return true;
    }
    const bool over = d.OnSash(point);
    if (over != d.overSash) {
        d.overSash = over;
        SetCursor(wxCursor(over ? wxCURSOR_SIZENS : wxCURSOR_IBEAM));
    }
    if (!over || !event.LeftDown()) return over && event.Moving();
    d.draggingSash = true;
    if (!HasCapture()) CaptureMouse();
    return true;
}

void OutputView::SetSplitWhileScrolledBack(bool on)
{
    if (m_impl->splitAllowed == on) return;
    m_impl->splitAllowed = on;
    m_impl->Changed();
}

void OutputView::SetLiveRows(int rows)
{
    rows = std::max(rows, 1);
    if (m_impl->liveRows == rows) return;
    m_impl->liveRows = rows;
    m_impl->Changed();
}

int OutputView::GetLiveRows() const { return m_impl->liveRows; }

int OutputView::GetLivePartTop() const { return m_impl->LiveRowsShown() > 0 ? m_impl->LiveTop() : 0; }
