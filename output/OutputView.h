#pragma once

#include "text/TextStyle.h"

#include <wx/event.h>
#include <wx/scrolwin.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <cstddef>

class OutputBuffer;
class TextSearch;

// Raised (as a wxCommandEvent carrying the view's id) after text was appended.
wxDECLARE_EVENT(EVT_OUTPUT_CONTENT_INSERTED, wxCommandEvent);
// Raised, while ReportSettledText is on, with the text that came since the last one (GetString()), once it
// is shown and kept: after the scripts that may take a line away again have run, at most once per repaint
// or idle time. A line taken away before then is never in it.
wxDECLARE_EVENT(EVT_OUTPUT_TEXT_SETTLED, wxCommandEvent);
// Raised as the pointer comes onto a web address in the text (GetString(): the address) and leaves it
// (an empty string); and when one is Ctrl+clicked (the address), for the window to open it.
wxDECLARE_EVENT(EVT_OUTPUT_LINK_HOVER, wxCommandEvent);
wxDECLARE_EVENT(EVT_OUTPUT_LINK_CLICKED, wxCommandEvent);

// A read-only pane for server text. It offers the text-control calls the program uses, with
// wxTextCtrl's names and meanings. Positions count characters, each line end counting as one.
// The insertion point is always the end of the text: the pane is read-only.
//
// Only the visible rows are painted, long lines wrap at word boundaries to the pane's width, and
// however many appends come in between, the pane repaints at most once per pass of the event loop.
// The oldest lines are dropped beyond GetMaxLines() or GetMaxBytes(); positions are then those of the
// text still held.
class OutputView : public wxScrolledCanvas
{
public:
    OutputView();
    OutputView(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = 0);
    ~OutputView() override;
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0);

    // Writes text in the default style. LF, CR LF and a lone CR end a line; a CR that ends one
    // append and an LF that starts the next are one line end.
    void AppendText(const wxString& text);
    // The same without a string: for writers that append many short runs.
    void AppendText(const wxChar* text, size_t length);
    // The same for text that holds no CR or LF, from writers that cut text into lines themselves.
    void AppendLinePart(const wxChar* text, size_t length);
    // Ends the current line.
    void Newline();
    // Only the text and background colours are used; the pane has a single font (SetFont). Colours
    // the style leaves unset keep their previous values; an empty style resets to white on black
    // with no attributes.
    bool SetDefaultStyle(const wxTextAttr& style);
    const wxTextAttr& GetDefaultStyle() const;
    // The same with the attributes too (bold, underline ...), without toolkit types: for writers of
    // received text.
    void SetTextStyle(const TextStyle& style);
    const TextStyle& GetTextStyle() const;
    void Clear();
    // Removes the last ended line when nothing was written after it (a line the player's scripts
    // hide); false otherwise.
    bool RemoveLastLine();
    // Gives the characters from start to end the text and background colours that style has (the
    // colours it leaves unset stay as they are).
    bool SetStyle(long start, long end, const wxTextAttr& style);
    long XYToPosition(long x, long y) const;

    void ShowPosition(long pos);
    long GetInsertionPoint() const;
    wxTextPos GetLastPosition() const;
    wxString GetValue() const;
    wxString GetRange(long from, long to) const;
    int GetNumberOfLines() const;
    wxString GetLineText(long lineNo) const;
    // Fills the text and background colour at a position, and bold, italic, underline and
    // strike-through as font attributes; false when the position holds no character.
    bool GetStyle(long position, wxTextAttr& style);
    bool GetStyle(long position, TextStyle& style) const;
    // Changes the font of all the text at once.
    bool SetFont(const wxFont& font) override;

    // Scroll by pages or rows of text (negative: back); false when the view was already at that end.
    bool ScrollPages(int pages) override;
    bool ScrollLines(int lines) override;

    // True while the view shows the end of the text and so follows new text.
    bool IsFollowingEnd() const;

    // With this on, while the view is scrolled back its lower part keeps showing the last rows of the
    // text, below a bar the player drags to make that part taller or shorter, so that what arrives is
    // seen while reading back; scrolled to the end, the view is one part again. Off at first.
    void SetSplitWhileScrolledBack(bool on);
    // How many rows the lower part shows (at most: a short pane keeps room for the upper part).
    void SetLiveRows(int rows);
    int GetLiveRows() const;
    // Where the lower part starts (its text, below the bar), in client coordinates; 0 while the view
    // is one part.
    int GetLivePartTop() const;

    // Selection, as in wxTextCtrl.
    void SetSelection(long from, long to);
    void GetSelection(long* from, long* to) const;
    wxString GetStringSelection() const;
    void SelectAll();
    void Copy();

    // The position under a point of the window, as wxTextCtrl::HitTest.
    using wxScrolledCanvas::HitTest;
    wxTextCtrlHitTestResult HitTest(const wxPoint& pt, long* pos) const;

    // The pane's name for screen readers ("Game output", a filter window's title).
    void SetLabel(const wxString& label) override;
    wxString GetLabel() const override;

    void ReportSettledText(bool on);

    // The text as held, for a search of it.
    const OutputBuffer& Buffer() const;
    // Marks the matches of a search in the lines on screen, or none (nullptr). The pane keeps the
    // pointer until it is told otherwise; call again when the search changed.
    void ShowMatches(const TextSearch* search);

    // How many lines are kept at most (default 200,000); older ones are dropped.
    void SetMaxLines(size_t lines);
    size_t GetMaxLines() const;
    // How many bytes the lines' text and styles may take at most (default 48 MB); older lines are
    // dropped.
    void SetMaxBytes(size_t bytes);
    size_t GetMaxBytes() const;
    // Rows the text takes when wrapped to the pane's width.
    size_t GetRowCount() const;
    // Bytes of memory held for the text: lines, runs, styles and their wrapping.
    size_t GetMemoryUsed() const;

    // Whether the view handles this key-down itself: copy, select all, and the caret's keys (arrows,
    // with Ctrl by words, Home/End, with Ctrl to the start and end, Page Up/Down; with Shift they
    // select; Ctrl+Up/Down scroll without the caret). The window that owns the pane may take every other
    // key for itself.
    static bool IsViewKey(const wxKeyEvent& event);

    // The state behind the view, shared by the files that implement it (OutputViewImpl.h).
    class Impl;

    // While one lives, the appends of a writer that puts text in many pieces (a run per colour)
    // raise a single content-inserted event, at its end, instead of one per piece.
    class AppendBatch
    {
    public:
        explicit AppendBatch(OutputView& view) : m_view(view) { ++m_view.m_batchDepth; }
        ~AppendBatch();
        AppendBatch(const AppendBatch&) = delete;
        AppendBatch& operator=(const AppendBatch&) = delete;

    private:
        OutputView& m_view;
    };

private:
    void Init();
    void ContentChanged();
    void CopyToPrimarySelection();
    // The view keeps its own scroll bar by rows; the generic scrolling must not reset it.
    void AdjustScrollbars() override;

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnScroll(wxScrollWinEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    // The bar between the two parts: dragged with the mouse. True when the event was the bar's.
    bool OnSashMouse(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnFocus(wxFocusEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnSelectAll(wxCommandEvent& event);
    void OnAutoScroll(wxTimerEvent& event);
    void OnPaintTimer(wxTimerEvent& event);
    void OnIdle(wxIdleEvent& event);

    Impl* m_impl = nullptr;
    int m_batchDepth = 0;
    bool m_batchInserted = false;

    wxDECLARE_EVENT_TABLE();
};
