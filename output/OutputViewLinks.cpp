// Web addresses in an OutputView: underlined while the pointer is on one, told to the window around
// (EVT_OUTPUT_LINK_HOVER) for its status bar, and asked to be opened on Ctrl+click
// (EVT_OUTPUT_LINK_CLICKED). Nothing is ever opened here: the window decides.
#include "output/OutputViewImpl.h"

#include "text/WebAddress.h"

using namespace outputview;

wxDEFINE_EVENT(EVT_OUTPUT_LINK_HOVER, wxCommandEvent);
wxDEFINE_EVENT(EVT_OUTPUT_LINK_CLICKED, wxCommandEvent);

bool OutputView::Impl::LinkAt(const wxPoint& point, uint64_t& from, uint64_t& to)
{
    bool beyond = false;
    const uint64_t position = PositionAt(point, &beyond, true);
    // The position counts from the start of the text held, not in absolute terms. On every false
    // return, from and to stay as the caller left them.
    if (beyond || position >= buffer.LastPosition() || point.y < 0) return false;
    const size_t lineNo = buffer.LineOfPosition(position);
    const uint64_t lineStart = buffer.LineStart(lineNo);
    TextSpan span;
    if (!WebAddressAt(buffer.Line(lineNo), static_cast<size_t>(position - lineStart), span)) return false;
    // With FirstPosition 1000, a line starting at 40 and a span of 5 to 25, the address is [1045,
    // 1065).
    from = buffer.FirstPosition() + lineStart + span.from;
    to = buffer.FirstPosition() + lineStart + span.to;
    return true;
}

void OutputView::Impl::HoverAt(const wxPoint& point)
{
    uint64_t from = 0, to = 0;
    if (!LinkAt(point, from, to)) from = to = 0;
    Hover(from, to);
}

void OutputView::Impl::Hover(uint64_t from, uint64_t to)
{
    // Moving within one address stops here, so the event and repaint come once per change.
    if (from == linkFrom && to == linkTo) return;
    // Set before the event is built, since HoveredLink reads these fields.
    linkFrom = from;
    linkTo = to;
    window->SetCursor(wxCursor(from != to ? wxCURSOR_HAND : wxCURSOR_IBEAM));
    Changed();
    wxCommandEvent event(EVT_OUTPUT_LINK_HOVER, window->GetId());
    event.SetEventObject(window);
    event.SetString(HoveredLink());
    window->ProcessWindowEvent(event);
}

wxString OutputView::Impl::HoveredLink() const
{
    const uint64_t first = buffer.FirstPosition();
    // An address that starts before the text held yields an empty string; the unsigned subtraction
    // below would wrap around.
    if (linkFrom == linkTo || linkFrom < first) return wxString();
    return buffer.GetRange(linkFrom - first, linkTo - first);
}

bool OutputView::Impl::ClickLink(const wxMouseEvent& click)
{
    // The modifiers must be exactly Ctrl: Ctrl+Shift does not count.
    if (click.GetModifiers() != wxMOD_CONTROL) return false;
    // Looks up the address at the click itself, so a stale hover is not used; this may send a
    // hover event first.
    HoverAt(click.GetPosition());
    const wxString target = HoveredLink();
    if (target.empty()) return false;
    wxCommandEvent event(EVT_OUTPUT_LINK_CLICKED, window->GetId());
    event.SetEventObject(window);
    event.SetString(target);
    window->ProcessWindowEvent(event);
    return true;
}

void OutputView::OnLeaveWindow(wxMouseEvent& event)
{
    event.Skip();
    // During a drag the underlined address stays as it is.
    if (!m_impl->dragging) m_impl->Hover(0, 0);
}
