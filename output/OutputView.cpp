#include "output/OutputView.h"

#include "output/OutputBuffer.h"
#include "output/WrapLayout.h"

#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/graphics.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/timer.h>

#include <algorithm>
#include <unordered_map>
#include <string>
#include <vector>

wxDEFINE_EVENT(EVT_OUTPUT_CONTENT_INSERTED, wxCommandEvent);

namespace {

constexpr int kMargin = 2;   // pixels left of the text
constexpr int kAutoScrollTimerId = 1;
constexpr int kPaintTimerId = 2;
// While text floods in, painting takes at most about a third of the time and happens at most
// kFramesPerSecond times a second, so that the text itself keeps flowing: after a paint, new text
// waits kPaintPause times as long as the paint took, and at least until the next frame is due.
constexpr long kPaintPause = 2;
constexpr long kFramesPerSecond = 30;
constexpr long kMaxPaintWaitMs = 100;

uint32_t ToRgb(const wxColour& colour)
{
    return (uint32_t(colour.Red()) << 16) | (uint32_t(colour.Green()) << 8) | colour.Blue();
}

wxColour FromRgb(uint32_t rgb)
{
    return wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

bool IsControl(wchar_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

bool IsWordChar(wchar_t c)
{
    return c == '_' || c == '\'' || c == '-' || wxIsalnum(c);
}

} // namespace

class OutputView::Impl
{
public:
    explicit Impl(OutputView* view) : window(view), layout(widths) {}

    OutputView* window;
    OutputBuffer buffer;
    CharWidths widths;
    WrapLayout layout;
    std::vector<wxColour> colours;   // per StyleId, made as styles are first drawn
    // The pane's font in each text colour, for drawing through the graphics context directly: the
    // device context would measure every string it draws a second time.
    std::unordered_map<uint32_t, wxGraphicsFont> graphicsFonts;
    wxGraphicsContext* graphics = nullptr;   // of the paint in progress, if the platform has one

    wxTextAttr defaultStyle{*wxWHITE, *wxBLACK};
    StyleId style = 0;

    int rowHeight = 1;
    int charWidth = 1;

    // The view shows the end of the text while following; otherwise the row `topRow` of the line
    // numbered `topLine` (numbered as OutputBuffer::FirstLineNumber counts) is at the top.
    bool following = true;
    uint64_t topLine = 0;
    size_t topRow = 0;

    // Selection in absolute positions (OutputBuffer::FirstPosition counts), anchor where it started.
    uint64_t selAnchor = 0;
    uint64_t selCaret = 0;
    bool dragging = false;
    wxTimer autoScroll;

    bool refreshPending = false;
    wxTimer paintTimer;
    wxLongLong nextPaint = 0;        // no repaint is asked for before this time (ms)
    int wheelRotation = 0;
    int shownPosition = -1, shownThumb = -1, shownRange = -1;

    std::vector<uint32_t> starts;    // scratch: row starts of one line
    std::wstring text;               // scratch: characters of one painted stretch

    void UpdateMetrics();
    void Changed(bool content = false);
    void Refresh();
    void SyncLayout();
    int PageRows() const;
    uint64_t MaxTop() const;
    uint64_t TopRow();
    void ScrollToRow(int64_t row);
    void ScrollBy(int64_t rows) { ScrollToRow(static_cast<int64_t>(TopRow()) + rows); }
    void UpdateScrollbar();

    size_t RowInLine(const OutputLine& line, size_t offset);
    uint64_t PositionAt(const wxPoint& point, bool* beyond = nullptr);
    void SelectWordAt(uint64_t position);
    void SetSelection(uint64_t from, uint64_t to);
    void Selection(uint64_t& from, uint64_t& to) const;

    const wxColour& Colour(uint32_t rgb, StyleId id, bool background);
    void Paint(wxDC& dc, const wxRect& area);
    void PaintRow(wxDC& dc, const OutputLine& line, uint64_t lineStart, size_t begin, size_t end, int y,
                  uint64_t selFrom, uint64_t selTo);
    void DrawStretch(wxDC& dc, const OutputLine& line, size_t begin, size_t end, int x, int width, int y,
                     const wxColour& fore, const wxColour* back);
};

// ---------------------------------------------------------------------------------------------
// Metrics, layout and scrolling

void OutputView::Impl::UpdateMetrics()
{
    wxClientDC dc(window);
    dc.SetFont(window->GetFont());
    wxCoord w = 0, h = 0;
    dc.GetTextExtent("M", &w, &h);
    rowHeight = std::max(h, 1);
    charWidth = std::max(w, 1);
    wxCoord space = 0;
    dc.GetTextExtent(" ", &space, &h);
    for (int c = 0; c < 256; ++c) {
        wxCoord width = space;
        if (!IsControl(static_cast<wchar_t>(c))) dc.GetTextExtent(wxString(wxUniChar(c)), &width, &h);
        widths.SetNarrow(static_cast<unsigned char>(c), width);
    }
    graphicsFonts.clear();
    widths.SetWideMeasure([this](wchar_t c) {
        wxCoord width = 0, height = 0;
        window->GetTextExtent(wxString(wxUniChar(static_cast<unsigned>(c))), &width, &height);
        return static_cast<int>(width);
    });
    layout.Reset();
}

// Something changed that the screen should show: repaint once. New text waits for the pause after
// the last paint to end; what the player does is shown at once.
void OutputView::Impl::Changed(bool content)
{
    if (refreshPending && (content || !paintTimer.IsRunning())) return;
    refreshPending = true;
    wxLongLong wait = content ? nextPaint - wxGetLocalTimeMillis() : wxLongLong(0);
    if (wait > 0) {
        paintTimer.StartOnce(static_cast<int>(std::min(wait.GetValue(), static_cast<wxLongLong_t>(kMaxPaintWaitMs))));
    } else {
        paintTimer.Stop();
        Refresh();
    }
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

size_t OutputView::Impl::RowInLine(const OutputLine& line, size_t offset)
{
    layout.Breaks(line, starts);
    return static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin() - 1);
}

uint64_t OutputView::Impl::PositionAt(const wxPoint& point, bool* beyond)
{
    if (beyond) *beyond = false;
    int64_t row = static_cast<int64_t>(TopRow()) + (point.y < 0 ? -1 - (-point.y - 1) / rowHeight : point.y / rowHeight);
    if (row < 0) return 0;
    if (static_cast<uint64_t>(row) >= layout.TotalRows()) {
        if (beyond) *beyond = true;
        return buffer.LastPosition();
    }
    RowRef at = layout.RowToLine(static_cast<uint64_t>(row));
    OutputLine line = buffer.Line(at.line);
    layout.Breaks(line, starts);
    size_t begin = starts[at.row];
    size_t end = at.row + 1 < starts.size() ? starts[at.row + 1] : line.length;
    int x = kMargin;
    size_t i = begin;
    for (; i < end; ++i) {
        int w = widths.Width(line.At(i));
        if (point.x < x + w / 2) break;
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
    if (IsWordChar(line.At(begin))) {
        while (begin > 0 && IsWordChar(line.At(begin - 1))) --begin;
        while (end < line.length && IsWordChar(line.At(end))) ++end;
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

// ---------------------------------------------------------------------------------------------
// Painting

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
    const int paneBackground = ToRgb(window->GetBackgroundColour());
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
            const wxColour* back = static_cast<int>(style.background) != paneBackground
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

// ---------------------------------------------------------------------------------------------
// The window

wxBEGIN_EVENT_TABLE(OutputView, wxScrolledCanvas)
    EVT_PAINT(OutputView::OnPaint)
    EVT_SIZE(OutputView::OnSize)
    EVT_SCROLLWIN(OutputView::OnScroll)
    EVT_MOUSEWHEEL(OutputView::OnMouseWheel)
    EVT_LEFT_DOWN(OutputView::OnLeftDown)
    EVT_LEFT_DCLICK(OutputView::OnLeftDClick)
    EVT_MOTION(OutputView::OnMotion)
    EVT_LEFT_UP(OutputView::OnLeftUp)
    EVT_MOUSE_CAPTURE_LOST(OutputView::OnCaptureLost)
    EVT_KEY_DOWN(OutputView::OnKeyDown)
    EVT_CONTEXT_MENU(OutputView::OnContextMenu)
    EVT_MENU(wxID_COPY, OutputView::OnCopy)
    EVT_MENU(wxID_SELECTALL, OutputView::OnSelectAll)
    EVT_TIMER(kAutoScrollTimerId, OutputView::OnAutoScroll)
    EVT_TIMER(kPaintTimerId, OutputView::OnPaintTimer)
wxEND_EVENT_TABLE()

OutputView::OutputView() { Init(); }

OutputView::OutputView(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    Create(parent, id, pos, size, style);
}

OutputView::~OutputView() { delete m_impl; }

void OutputView::Init() { m_impl = new Impl(this); }

bool OutputView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!wxScrolledCanvas::Create(parent, id, pos, size, style | wxVSCROLL | wxWANTS_CHARS)) return false;
    // The view scrolls by rows itself; the generic scrolling machinery would fight it over the scroll
    // bar and the size events.
    DeleteEvtHandler();
    AlwaysShowScrollbars(false, true);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxBLACK);
    SetForegroundColour(*wxWHITE);
    SetCursor(wxCursor(wxCURSOR_IBEAM));
    m_impl->autoScroll.SetOwner(this, kAutoScrollTimerId);
    m_impl->paintTimer.SetOwner(this, kPaintTimerId);
    m_impl->style = m_impl->buffer.InternStyle({0xFFFFFF, 0x000000});
    wxScrolledCanvas::SetFont(wxFont(wxFontInfo(12).Family(wxFONTFAMILY_TELETYPE).FaceName("Courier New")));
    m_impl->UpdateMetrics();
    m_impl->Changed();
    return true;
}

void OutputView::ContentChanged()
{
    m_impl->Changed(true);
    wxCommandEvent event(EVT_OUTPUT_CONTENT_INSERTED, GetId());
    event.SetEventObject(this);
    ProcessWindowEvent(event);
}

void OutputView::AppendText(const wxString& text)
{
    AppendText(text.wx_str(), text.length());
}

void OutputView::AppendText(const wxChar* text, size_t length)
{
    m_impl->buffer.Append(text, length, m_impl->style);
    ContentChanged();
}

void OutputView::Newline()
{
    m_impl->buffer.EndLine(m_impl->style);
    ContentChanged();
}

bool OutputView::SetDefaultStyle(const wxTextAttr& style)
{
    wxTextAttr& current = m_impl->defaultStyle;
    if (style.IsDefault()) {
        current = wxTextAttr(*wxWHITE, *wxBLACK);
    } else {
        if (style.HasTextColour()) current.SetTextColour(style.GetTextColour());
        if (style.HasBackgroundColour()) current.SetBackgroundColour(style.GetBackgroundColour());
    }
    m_impl->style = m_impl->buffer.InternStyle({ToRgb(current.GetTextColour()), ToRgb(current.GetBackgroundColour())});
    return true;
}

const wxTextAttr& OutputView::GetDefaultStyle() const { return m_impl->defaultStyle; }

void OutputView::Clear()
{
    m_impl->buffer.Clear();
    m_impl->following = true;
    m_impl->selAnchor = m_impl->selCaret = m_impl->buffer.FirstPosition();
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
    d.SyncLayout();
    size_t lineNo = d.buffer.LineOfPosition(static_cast<uint64_t>(pos));
    OutputLine line = d.buffer.Line(lineNo);
    uint64_t row = d.layout.FirstRowOfLine(lineNo) +
                   d.RowInLine(line, static_cast<size_t>(pos - d.buffer.LineStart(lineNo)));
    uint64_t top = d.TopRow();
    uint64_t page = static_cast<uint64_t>(d.PageRows());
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

bool OutputView::GetStyle(long position, wxTextAttr& style)
{
    StyleId id;
    if (position < 0 || !m_impl->buffer.StyleAt(static_cast<uint64_t>(position), id)) return false;
    const TextStyle& found = m_impl->buffer.Style(id);
    style.SetTextColour(FromRgb(found.text));
    style.SetBackgroundColour(FromRgb(found.background));
    return true;
}

bool OutputView::SetFont(const wxFont& font)
{
    if (!font.IsOk() || !wxScrolledCanvas::SetFont(font)) return false;
    m_impl->UpdateMetrics();
    m_impl->Changed();
    return true;
}

bool OutputView::IsFollowingEnd() const { return m_impl->following; }

void OutputView::SetSelection(long from, long to)
{
    if (from == -1 && to == -1) {
        from = 0;
        to = GetLastPosition();
    }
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
    if (text.empty()) return;
    wxClipboardLocker lock;
    if (!lock) return;
    wxTheClipboard->SetData(new wxTextDataObject(text));
}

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

size_t OutputView::GetRowCount() const
{
    m_impl->SyncLayout();
    return static_cast<size_t>(m_impl->layout.TotalRows());
}

size_t OutputView::GetMemoryUsed() const
{
    return m_impl->buffer.MemoryUsed() + m_impl->layout.MemoryUsed();
}

bool OutputView::IsViewKey(const wxKeyEvent& event)
{
    int key = event.GetKeyCode();
    int modifiers = event.GetModifiers();
    if (modifiers == wxMOD_CONTROL)
        return key == 'C' || key == 'A' || key == WXK_INSERT || key == WXK_HOME || key == WXK_END ||
               key == WXK_NUMPAD_HOME || key == WXK_NUMPAD_END;
    if (modifiers != wxMOD_NONE) return false;
    switch (key) {
    case WXK_PAGEUP: case WXK_PAGEDOWN: case WXK_HOME: case WXK_END: case WXK_UP: case WXK_DOWN:
    case WXK_NUMPAD_PAGEUP: case WXK_NUMPAD_PAGEDOWN: case WXK_NUMPAD_HOME: case WXK_NUMPAD_END:
    case WXK_NUMPAD_UP: case WXK_NUMPAD_DOWN:
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Events

void OutputView::OnPaint(wxPaintEvent&)
{
    Impl& d = *m_impl;
    wxLongLong start = wxGetLocalTimeMillis();
    {
        wxPaintDC dc(this);
        d.refreshPending = false;
        d.paintTimer.Stop();
        d.Paint(dc, GetUpdateRegion().GetBox());
    }
    wxLongLong end = wxGetLocalTimeMillis();
    d.nextPaint = std::max(end + (end - start) * kPaintPause, start + 1000 / kFramesPerSecond);
}

void OutputView::OnPaintTimer(wxTimerEvent&)
{
    m_impl->Refresh();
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
    m_impl->SelectWordAt(m_impl->PositionAt(event.GetPosition()));
    CopyToPrimarySelection();
}

void OutputView::OnMotion(wxMouseEvent& event)
{
    Impl& d = *m_impl;
    if (!d.dragging || !event.LeftIsDown()) return;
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

void OutputView::OnLeftUp(wxMouseEvent&)
{
    Impl& d = *m_impl;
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
    m_impl->autoScroll.Stop();
}

void OutputView::OnKeyDown(wxKeyEvent& event)
{
    if (!IsViewKey(event)) {
        event.Skip();
        return;
    }
    Impl& d = *m_impl;
    switch (event.GetKeyCode()) {
    case 'C': case WXK_INSERT: Copy(); break;
    case 'A': SelectAll(); break;
    case WXK_PAGEUP: case WXK_NUMPAD_PAGEUP: d.ScrollBy(-d.PageRows()); break;
    case WXK_PAGEDOWN: case WXK_NUMPAD_PAGEDOWN: d.ScrollBy(d.PageRows()); break;
    case WXK_UP: case WXK_NUMPAD_UP: d.ScrollBy(-1); break;
    case WXK_DOWN: case WXK_NUMPAD_DOWN: d.ScrollBy(1); break;
    case WXK_HOME: case WXK_NUMPAD_HOME: d.ScrollToRow(0); break;
    case WXK_END: case WXK_NUMPAD_END: d.ScrollToRow(INT64_MAX / 2); break;
    default: event.Skip(); break;
    }
}

void OutputView::OnContextMenu(wxContextMenuEvent&)
{
    wxMenu menu;
    menu.Append(wxID_COPY, _("Copy"));
    menu.Append(wxID_SELECTALL, _("Select All"));
    long from, to;
    GetSelection(&from, &to);
    menu.Enable(wxID_COPY, from != to);
    PopupMenu(&menu);
}

void OutputView::OnCopy(wxCommandEvent&) { Copy(); }

void OutputView::OnSelectAll(wxCommandEvent&) { SelectAll(); }
