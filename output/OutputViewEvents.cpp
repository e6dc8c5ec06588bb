// What an OutputView does on paint, size, scroll, mouse, key and menu events.
#include "output/OutputViewImpl.h"

#include "text/TextUnits.h"

#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/menu.h>

#include <algorithm>
#include <cstdint>

using namespace outputview;

// The toolkit also asks for paints of parts of the pane (an overlay scroll bar's strip, what a menu
// uncovered): those draw the current text in their part, but only a paint of the whole pane is the
// repaint that changed text waits for, and only such a paint sets the pace of the next one.
void OutputView::OnPaint(wxPaintEvent&)
{
    Impl& d = *m_impl;
    const wxRect area = GetUpdateRegion().GetBox();
    const wxSize client = GetClientSize();
    const bool whole = area.Contains(wxRect(0, 0, client.x, client.y));
    wxLongLong start = wxGetLocalTimeMillis();
    {
        wxPaintDC dc(this);
        if (whole) {
            d.refreshPending = false;
            d.paintTimer.Stop();
        }
        d.Paint(dc, area);
    }
    if (!whole) return;
    d.TellNewText();
    wxLongLong end = wxGetLocalTimeMillis();
    const wxLongLong pause = end + (end - start) * kPaintPause;
    d.nextPaint = std::max(pause, start + 1000 / kFramesPerSecond);
    d.quietPaint = std::max(pause, start + 1000 / kQuietFramesPerSecond);
}

void OutputView::OnPaintTimer(wxTimerEvent&)
{
    m_impl->PaintTimerDue();
}

void OutputView::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    m_impl->TextStopped();
    // While a repaint is due, the screen reader hears of the new text with it, at the pace of the frames.
    if (!m_impl->refreshPending || !IsShownOnScreen()) m_impl->TellNewText();
}

void OutputView::OnSize(wxSizeEvent&)
{
    m_impl->Changed();
}

void OutputView::OnScroll(wxScrollWinEvent& event)
{
    if (event.GetOrientation() != wxVERTICAL) return;
    Impl& d = *m_impl;
    wxEventType type = event.GetEventType();
    if (type == wxEVT_SCROLLWIN_TOP)
        d.ScrollToRow(0);
    else if (type == wxEVT_SCROLLWIN_BOTTOM)
        d.ScrollToRow(INT64_MAX / 2);
    else if (type == wxEVT_SCROLLWIN_LINEUP)
        d.ScrollBy(-1);
    else if (type == wxEVT_SCROLLWIN_LINEDOWN)
        d.ScrollBy(1);
    else if (type == wxEVT_SCROLLWIN_PAGEUP)
        d.ScrollBy(-d.PageRows());
    else if (type == wxEVT_SCROLLWIN_PAGEDOWN)
        d.ScrollBy(d.PageRows());
    else if (type == wxEVT_SCROLLWIN_THUMBTRACK || type == wxEVT_SCROLLWIN_THUMBRELEASE) {
        // The bar already shows the thumb where the player put it.
        d.shownPosition = event.GetPosition();
        d.ScrollToRow(event.GetPosition());
    }
}

void OutputView::OnMouseWheel(wxMouseEvent& event)
{
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL || event.GetWheelDelta() == 0) return;
    Impl& d = *m_impl;
    d.wheelRotation += event.GetWheelRotation();
    int steps = d.wheelRotation / event.GetWheelDelta();
    d.wheelRotation -= steps * event.GetWheelDelta();
    if (steps == 0) return;
    int rows = event.IsPageScroll() ? d.PageRows() : std::max(event.GetLinesPerAction(), 1);
    d.ScrollBy(-static_cast<int64_t>(steps) * rows);
}

void OutputView::OnLeftDown(wxMouseEvent& event)
{
    Impl& d = *m_impl;
    SetFocus();
    if (OnSashMouse(event) || d.ClickLink(event)) return;
    uint64_t position = d.PositionAt(event.GetPosition());
    if (event.ShiftDown()) {
        d.selCaret = d.buffer.FirstPosition() + position;
        d.Changed();
    } else {
        d.SetSelection(position, position);
    }
    d.dragging = true;
    if (!HasCapture()) CaptureMouse();
}

void OutputView::OnLeftDClick(wxMouseEvent& event)
{
    m_impl->dragging = false;
    if (m_impl->ClickLink(event)) return;
    m_impl->SelectWordAt(m_impl->PositionAt(event.GetPosition()));
    CopyToPrimarySelection();
}

void OutputView::OnMotion(wxMouseEvent& event)
{
    Impl& d = *m_impl;
    if (d.draggingSash || d.OnSash(event.GetPosition())) d.Hover(0, 0);
    if (OnSashMouse(event)) return;
    if (!d.dragging || !event.LeftIsDown()) {
        d.HoverAt(event.GetPosition());
        return;
    }
    d.selCaret = d.buffer.FirstPosition() + d.PositionAt(event.GetPosition());
    d.Changed();
    bool outside = event.GetPosition().y < 0 || event.GetPosition().y >= GetClientSize().y;
    if (outside && !d.autoScroll.IsRunning())
        d.autoScroll.Start(50);
    else if (!outside)
        d.autoScroll.Stop();
}

void OutputView::OnAutoScroll(wxTimerEvent&)
{
    Impl& d = *m_impl;
    if (!d.dragging) {
        d.autoScroll.Stop();
        return;
    }
    wxPoint mouse = ScreenToClient(wxGetMousePosition());
    if (mouse.y < 0)
        d.ScrollBy(-1);
    else if (mouse.y >= GetClientSize().y)
        d.ScrollBy(1);
    d.selCaret = d.buffer.FirstPosition() + d.PositionAt(mouse);
}

void OutputView::OnLeftUp(wxMouseEvent& event)
{
    Impl& d = *m_impl;
    if (d.draggingSash) {
        OnSashMouse(event);
        return;
    }
    d.autoScroll.Stop();
    if (HasCapture()) ReleaseMouse();
    if (!d.dragging) return;
    d.dragging = false;
    CopyToPrimarySelection();
}

// X11 custom: what is selected with the mouse can be pasted with the middle button.
void OutputView::CopyToPrimarySelection()
{
    wxString text = GetStringSelection();
    if (text.empty()) return;
    wxTheClipboard->UsePrimarySelection(true);
    if (wxTheClipboard->Open()) {
        wxTheClipboard->SetData(new wxTextDataObject(text));
        wxTheClipboard->Close();
    }
    wxTheClipboard->UsePrimarySelection(false);
}

void OutputView::AdjustScrollbars()
{
    if (m_impl) m_impl->Changed();
}

void OutputView::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    m_impl->dragging = false;
    m_impl->draggingSash = false;
    m_impl->autoScroll.Stop();
}

void OutputView::OnKeyDown(wxKeyEvent& event)
{
    if (!IsViewKey(event)) {
        event.Skip();
        return;
    }
    Impl& d = *m_impl;
    const bool control = event.ControlDown(), shift = event.ShiftDown();
    const uint64_t caret = d.CaretPosition();
    switch (event.GetKeyCode()) {
    case 'C': case WXK_INSERT: Copy(); break;
    case 'A': SelectAll(); break;
    case WXK_LEFT: case WXK_NUMPAD_LEFT:
        d.MoveCaret(control ? PreviousWordStart(d.buffer, caret) : caret - (caret > 0), shift);
        break;
    case WXK_RIGHT: case WXK_NUMPAD_RIGHT:
        d.MoveCaret(control ? NextWordStart(d.buffer, caret) : caret + 1, shift);
        break;
    case WXK_UP: case WXK_NUMPAD_UP:
        if (control) d.ScrollBy(-1);
        else d.MoveCaret(d.LinesFrom(caret, -1), shift);
        break;
    case WXK_DOWN: case WXK_NUMPAD_DOWN:
        if (control) d.ScrollBy(1);
        else d.MoveCaret(d.LinesFrom(caret, 1), shift);
        break;
    case WXK_HOME: case WXK_NUMPAD_HOME:
        d.MoveCaret(control ? 0 : UnitAt(d.buffer, caret, TextUnit::LineStart).from, shift);
        break;
    case WXK_END: case WXK_NUMPAD_END:
        d.MoveCaret(control ? d.buffer.LastPosition() : UnitAt(d.buffer, caret, TextUnit::LineEnd).to, shift);
        break;
    // The text moves by a page and the caret with it, so that it stays where the eye is.
    case WXK_PAGEUP: case WXK_NUMPAD_PAGEUP:
        ScrollPages(-1);
        d.MoveCaret(d.LinesFrom(caret, -d.PageRows()), shift);
        break;
    case WXK_PAGEDOWN: case WXK_NUMPAD_PAGEDOWN:
        ScrollPages(1);
        d.MoveCaret(d.LinesFrom(caret, d.PageRows()), shift);
        break;
    default: event.Skip(); break;
    }
}

void OutputView::OnFocus(wxFocusEvent& event)
{
    event.Skip();
    m_impl->Changed();   // the caret shows only while the pane has the keyboard
}

void OutputView::OnContextMenu(wxContextMenuEvent&)
{
    wxMenu menu;
    menu.Append(wxID_COPY, _("Copy"));
    menu.Append(wxID_SELECTALL, _("Select All"));
    // The window around the pane opens its find bar.
    menu.Append(wxID_FIND, _("Find...\tCtrl+F"));
    long from, to;
    GetSelection(&from, &to);
    menu.Enable(wxID_COPY, from != to);
    PopupMenu(&menu);
}

void OutputView::OnCopy(wxCommandEvent&) { Copy(); }

void OutputView::OnSelectAll(wxCommandEvent&) { SelectAll(); }
