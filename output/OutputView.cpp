/*
 * Turns text-control calls into work on the Impl, which holds the text buffer, the wrapped layout,
 * the current style, the selection and the scroll state. Appending puts text in the buffer in the
 * current style, lets the caret follow, and ends in ContentChanged(), which tells the Impl and
 * raises the inserted event or leaves that to an open AppendBatch. Queries by position read the
 * buffer directly, while those that need rows bring the layout up to date first. A
 * default-constructed view needs Create() before use.
 */
#include "output/OutputView.h"

#include "output/OutputViewImpl.h"

#include <wx/clipbrd.h>

#include <algorithm>

using namespace outputview;

wxDEFINE_EVENT(EVT_OUTPUT_CONTENT_INSERTED, wxCommandEvent);
wxDEFINE_EVENT(EVT_OUTPUT_TEXT_SETTLED, wxCommandEvent);

wxBEGIN_EVENT_TABLE(OutputView, wxScrolledCanvas)
    EVT_PAINT(OutputView::OnPaint)
    EVT_SIZE(OutputView::OnSize)
    EVT_SCROLLWIN(OutputView::OnScroll)
    EVT_MOUSEWHEEL(OutputView::OnMouseWheel)
    EVT_LEFT_DOWN(OutputView::OnLeftDown)
    EVT_LEFT_DCLICK(OutputView::OnLeftDClick)
    EVT_MOTION(OutputView::OnMotion)
    EVT_LEFT_UP(OutputView::OnLeftUp)
    EVT_LEAVE_WINDOW(OutputView::OnLeaveWindow)
    EVT_MOUSE_CAPTURE_LOST(OutputView::OnCaptureLost)
    EVT_KEY_DOWN(OutputView::OnKeyDown)
    EVT_SET_FOCUS(OutputView::OnFocus)
    EVT_KILL_FOCUS(OutputView::OnFocus)
    EVT_CONTEXT_MENU(OutputView::OnContextMenu)
    EVT_MENU(wxID_COPY, OutputView::OnCopy)
    EVT_MENU(wxID_SELECTALL, OutputView::OnSelectAll)
    EVT_TIMER(kAutoScrollTimerId, OutputView::OnAutoScroll)
    EVT_TIMER(kPaintTimerId, OutputView::OnPaintTimer)
    EVT_IDLE(OutputView::OnIdle)
wxEND_EVENT_TABLE()

OutputView::OutputView() { Init(); }

OutputView::OutputView(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    Create(parent, id, pos, size, style);
}

OutputView::~OutputView()
{
    m_impl->DetachAccessible();
    delete m_impl;
}

// Runs once per object, from whichever constructor is used and ahead of Create(), which already
// relies on the Impl. A second call would leak the first one.
void OutputView::Init() { m_impl = new Impl(this); }

bool OutputView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    // wxWANTS_CHARS lets keys such as the arrows reach the pane instead of being used for keyboard
    // navigation between controls.
    if (!wxScrolledCanvas::Create(parent, id, pos, size, style | wxVSCROLL | wxWANTS_CHARS)) return false;
    // The view scrolls by rows itself; the generic scrolling machinery would fight it over the scroll
    // bar and the size events.
    DeleteEvtHandler();
    AlwaysShowScrollbars(false, true);
    // With this style the system does not erase the background, so OnPaint has to cover the whole
    // area it is asked to repaint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxBLACK);
    SetForegroundColour(*wxWHITE);
    SetCursor(wxCursor(wxCURSOR_IBEAM));
    // The ids must match the EVT_TIMER entries in the event table, which tell the two timers
    // apart.
    m_impl->autoScroll.SetOwner(this, kAutoScrollTimerId);
    m_impl->paintTimer.SetOwner(this, kPaintTimerId);
    m_impl->style = TextStyle();
    // Calling the base class directly skips this class's own SetFont(), whose follow-up steps are
    // done once below. The metrics depend on the font, so they come after it.
    wxScrolledCanvas::SetFont(wxFont(wxFontInfo(12).Family(wxFONTFAMILY_TELETYPE).FaceName("Courier New")));
    m_impl->UpdateMetrics();
    m_impl->AttachAccessible();
    m_impl->Changed();
    return true;
}

// The Impl hears of the change at once, even inside a batch; only the event is put off. Outside a
// batch the event is handled synchronously, so its handlers have run by the time the append
// returns.
void OutputView::ContentChanged()
{
    m_impl->Changed(true);
    if (m_batchDepth > 0) {
        m_batchInserted = true;
        return;
    }
    wxCommandEvent event(EVT_OUTPUT_CONTENT_INSERTED, GetId());
    event.SetEventObject(this);
    ProcessWindowEvent(event);
}

// Batches may nest, and only the outermost one raises the event. With two open, the inner
// destructor takes the depth from 2 to 1 and returns; the outer one reaches 0 and raises a single
// event for the appends of both. If nothing was appended, there is no event. The flag is cleared
// before the event goes out, so that a handler which opens a batch of its own starts afresh.
OutputView::AppendBatch::~AppendBatch()
{
    if (--m_view.m_batchDepth > 0 || !m_view.m_batchInserted) return;
    m_view.m_batchInserted = false;
    wxCommandEvent event(EVT_OUTPUT_CONTENT_INSERTED, m_view.GetId());
    event.SetEventObject(&m_view);
    m_view.ProcessWindowEvent(event);
}

void OutputView::AppendText(const wxString& text)
{
    AppendText(text.wx_str(), text.length());
}

void OutputView::AppendText(const wxChar* text, size_t length)
{
    // Must be read before the append: CaretFollows() needs the end as it was, and afterwards that
    // position can no longer be asked for.
    const uint64_t end = m_impl->EndPosition();
    m_impl->buffer.Append(text, length, m_impl->style);
    m_impl->CaretFollows(end);
    ContentChanged();
}

void OutputView::AppendLinePart(const wxChar* text, size_t length)
{
    const uint64_t end = m_impl->EndPosition();
    m_impl->buffer.AppendLinePart(text, length, m_impl->style);
    m_impl->CaretFollows(end);
    ContentChanged();
}

void OutputView::Newline()
{
    const uint64_t end = m_impl->EndPosition();
    m_impl->buffer.EndLine(m_impl->style);
    m_impl->CaretFollows(end);
    ContentChanged();
}

// Starts from the current style, so whatever the argument leaves unset, or sets to an invalid
// colour, carries over: on bold red on black, a style with only blue text gives bold blue on
// black. An explicit text colour also drops the palette entry, as the colour no longer comes from
// the palette.
bool OutputView::SetDefaultStyle(const wxTextAttr& style)
{
    TextStyle next;   // an empty style resets to white on black
    if (!style.IsDefault()) {
        next = m_impl->style;
        if (style.HasTextColour() && style.GetTextColour().IsOk()) {
            next.text = ToRgb(style.GetTextColour());
            next.paletteEntry = TextStyle::NoPaletteEntry;
        }
        if (style.HasBackgroundColour() && style.GetBackgroundColour().IsOk())
            next.background = ToRgb(style.GetBackgroundColour());
    }
    SetTextStyle(next);
    return true;
}

// Built from the current style only when asked for after a change. The reference is to a cached
// object that a later call may overwrite, so a caller that wants to restore the style afterwards
// must take a copy, as WriteInColour() does.
const wxTextAttr& OutputView::GetDefaultStyle() const
{
    Impl& d = *m_impl;
    if (d.defaultStyleStale) {
        d.defaultStyle = wxTextAttr(FromRgb(d.style.text), FromRgb(d.style.background));
        d.defaultStyleStale = false;
    }
    return d.defaultStyle;
}

// Setting the same style again costs one comparison and keeps the cached wxTextAttr valid.
void OutputView::SetTextStyle(const TextStyle& style)
{
    if (style == m_impl->style) return;
    m_impl->style = style;
    m_impl->defaultStyleStale = true;
}

const TextStyle& OutputView::GetTextStyle() const { return m_impl->style; }

// The current style is left alone, so text written next keeps its colours. Anchor and caret go to
// the same position, which leaves nothing selected, and the view follows the end again even if it
// was scrolled back.
void OutputView::Clear()
{
    m_impl->buffer.Clear();
    m_impl->following = true;
    m_impl->selAnchor = m_impl->selCaret = m_impl->buffer.FirstPosition();
    m_impl->NoteTextChanged();
    m_impl->Changed();
}

void OutputView::ShowPosition(long pos)
{
    Impl& d = *m_impl;
    if (pos < 0) pos = 0;
    if (static_cast<uint64_t>(pos) >= d.buffer.LastPosition()) {
        // The end: the common case, called after every append, so it only asks to follow.
        if (!d.following) {
            d.following = true;
            d.Changed();
        }
        return;
    }
    // The row lookups below read the layout, so it has to match the buffer first.
    d.SyncLayout();
    size_t lineNo = d.buffer.LineOfPosition(static_cast<uint64_t>(pos));
    uint64_t row = d.layout.FirstRowOfLine(lineNo) +
                   d.RowInLine(lineNo, static_cast<size_t>(pos - d.buffer.LineStart(lineNo)));
    uint64_t top = d.TopRow();
    uint64_t page = static_cast<uint64_t>(d.PageRows());
    // Scrolls no further than needed. With top row 100 and 20 rows to a page, row 95 becomes the
    // top row, row 110 moves nothing, and row 125 gives a top of 125 + 1 - 20 = 106, which puts it
    // on the last row of the page.
    if (row < top)
        d.ScrollToRow(static_cast<int64_t>(row));
    else if (row >= top + page)
        d.ScrollToRow(static_cast<int64_t>(row + 1 - page));
}

long OutputView::GetInsertionPoint() const { return GetLastPosition(); }

wxTextPos OutputView::GetLastPosition() const { return static_cast<wxTextPos>(m_impl->buffer.LastPosition()); }

wxString OutputView::GetValue() const { return m_impl->buffer.GetRange(0, m_impl->buffer.LastPosition()); }

wxString OutputView::GetRange(long from, long to) const
{
    if (from < 0) from = 0;
    // Also catches a negative end, since from is at least 0 here; cast to unsigned, it would
    // become a huge position.
    if (to < from) return wxString();
    return m_impl->buffer.GetRange(static_cast<uint64_t>(from), static_cast<uint64_t>(to));
}

int OutputView::GetNumberOfLines() const { return static_cast<int>(m_impl->buffer.LineCount()); }

wxString OutputView::GetLineText(long lineNo) const
{
    const OutputBuffer& buffer = m_impl->buffer;
    if (lineNo < 0 || static_cast<size_t>(lineNo) >= buffer.LineCount()) return wxString();
    uint64_t start = buffer.LineStart(static_cast<size_t>(lineNo));
    return buffer.GetRange(start, start + buffer.Line(static_cast<size_t>(lineNo)).length);
}

// Sets every font attribute either on or off, so nothing is left over from an earlier use of the
// same object. When the position holds no character, the argument is untouched.
bool OutputView::GetStyle(long position, wxTextAttr& style)
{
    TextStyle found;
    if (!GetStyle(position, found)) return false;
    style.SetTextColour(FromRgb(found.text));
    style.SetBackgroundColour(FromRgb(found.background));
    style.SetFontWeight(found.Has(TextStyle::Bold) ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
    style.SetFontStyle(found.Has(TextStyle::Italic) ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL);
    style.SetFontUnderlined(found.Has(TextStyle::Underline));
    style.SetFontStrikethrough(found.Has(TextStyle::Strike));
    return true;
}

bool OutputView::GetStyle(long position, TextStyle& style) const
{
    return position >= 0 && m_impl->buffer.StyleAt(static_cast<uint64_t>(position), style);
}

const OutputBuffer& OutputView::Buffer() const { return m_impl->buffer; }

void OutputView::ShowMatches(const TextSearch* search)
{
    m_impl->search = search;
    m_impl->Changed();
}

bool OutputView::SetFont(const wxFont& font)
{
    // An invalid font, or one the base class turns down, leaves the metrics and the layout as they
    // were.
    if (!font.IsOk() || !wxScrolledCanvas::SetFont(font)) return false;
    m_impl->UpdateMetrics();
    m_impl->AttachAccessible();
    m_impl->Changed();
    return true;
}

bool OutputView::ScrollPages(int pages) { return ScrollLines(pages * m_impl->PageRows()); }

// Compares the top row before and after, so the result tells whether the view really moved, not
// whether it was asked to.
bool OutputView::ScrollLines(int lines)
{
    const uint64_t before = m_impl->TopRow();
    m_impl->ScrollBy(lines);
    return m_impl->TopRow() != before;
}

bool OutputView::IsFollowingEnd() const { return m_impl->following; }

// An end of -1 means the end of the text, and other negative values count as 0: (-1, -1) selects
// everything, (5, -1) runs from 5 to the end.
void OutputView::SetSelection(long from, long to)
{
    if (from == -1 && to == -1) from = 0;
    if (to == -1) to = GetLastPosition();
    m_impl->SetSelection(static_cast<uint64_t>(std::max(from, 0L)), static_cast<uint64_t>(std::max(to, 0L)));
}

void OutputView::GetSelection(long* from, long* to) const
{
    uint64_t a, b;
    m_impl->Selection(a, b);
    if (from) *from = static_cast<long>(a);
    if (to) *to = static_cast<long>(b);
}

wxString OutputView::GetStringSelection() const
{
    uint64_t from, to;
    m_impl->Selection(from, to);
    return m_impl->buffer.GetRange(from, to);
}

void OutputView::SelectAll() { SetSelection(-1, -1); }

void OutputView::Copy()
{
    wxString text = GetStringSelection();
    // With nothing selected, the clipboard keeps what it held.
    if (text.empty()) return;
    wxClipboardLocker lock;
    if (!lock) return;
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    wxTheClipboard->SetData(new wxTextDataObject(text));
}

// The position is filled in whatever the result. A point above the pane counts as before the text,
// even where it is also beyond the end of a row.
wxTextCtrlHitTestResult OutputView::HitTest(const wxPoint& pt, long* pos) const
{
    bool beyond = false;
    uint64_t position = m_impl->PositionAt(pt, &beyond);
    if (pos) *pos = static_cast<long>(position);
    if (pt.y < 0) return wxTE_HT_BEFORE;
    return beyond ? wxTE_HT_BEYOND : wxTE_HT_ON_TEXT;
}

void OutputView::SetMaxLines(size_t lines)
{
    m_impl->buffer.SetMaxLines(lines);
    m_impl->Changed();
}

size_t OutputView::GetMaxLines() const { return m_impl->buffer.GetMaxLines(); }

void OutputView::SetMaxBytes(size_t bytes)
{
    m_impl->buffer.SetMaxBytes(bytes);
    m_impl->Changed();
}

size_t OutputView::GetMaxBytes() const { return m_impl->buffer.GetMaxBytes(); }

size_t OutputView::GetRowCount() const
{
    // Appends may have left the layout behind the buffer, so a count without this could be out of
    // date.
    m_impl->SyncLayout();
    return static_cast<size_t>(m_impl->layout.TotalRows());
}

size_t OutputView::GetMemoryUsed() const
{
    return m_impl->buffer.MemoryUsed() + m_impl->layout.MemoryUsed();
}

// Any modifier besides Ctrl and Shift, such as Alt, rules a key out. The letters and Insert need
// Ctrl alone, so a plain C or Ctrl+Shift+C is left to the owner, as are Ctrl+Shift+Up and
// Ctrl+Shift+Down.
bool OutputView::IsViewKey(const wxKeyEvent& event)
{
    const int modifiers = event.GetModifiers();
    if (modifiers & ~(wxMOD_CONTROL | wxMOD_SHIFT)) return false;
    const bool control = modifiers & wxMOD_CONTROL;
    switch (event.GetKeyCode()) {
    case 'C': case 'A': case WXK_INSERT:
        return modifiers == wxMOD_CONTROL;
    case WXK_LEFT: case WXK_RIGHT: case WXK_HOME: case WXK_END:
    case WXK_NUMPAD_LEFT: case WXK_NUMPAD_RIGHT: case WXK_NUMPAD_HOME: case WXK_NUMPAD_END:
        return true;
    case WXK_UP: case WXK_DOWN: case WXK_NUMPAD_UP: case WXK_NUMPAD_DOWN:
        return modifiers != (wxMOD_CONTROL | wxMOD_SHIFT);
    case WXK_PAGEUP: case WXK_PAGEDOWN: case WXK_NUMPAD_PAGEUP: case WXK_NUMPAD_PAGEDOWN:
        return !control;   // Ctrl with them goes to the main window (tabs)
    default:
        return false;
    }
}
