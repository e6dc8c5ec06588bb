#pragma once

// The state behind an OutputView, shared by the files that implement it: text, wrapping, scrolling,
// selection and painting.

#include "output/OutputView.h"
#include "filters/TextSearch.h"
#include "output/WrapLayout.h"
#include "text/OutputBuffer.h"

#include <wx/graphics.h>

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoGlyphItem PangoGlyphItem;
typedef struct _PangoLayoutLine PangoLayoutLine;
typedef struct _AtkObject AtkObject;
#include <cairo.h>
#include <wx/longlong.h>
#include <wx/timer.h>

#include <cstdint>
#include <string>
#include <vector>

namespace outputview {

constexpr int kMargin = 2;   // pixels left of the text
constexpr int kAutoScrollTimerId = 1;
constexpr int kPaintTimerId = 2;
// While text floods in, painting takes at most about a third of the time and happens at most
// kFramesPerSecond times a second, so that the text itself keeps flowing: after a paint, new text
// waits kPaintPause times as long as the paint took, and at least until the next frame is due.
// Once no more text has come for kQuietMs after the loop found nothing more to read, it is painted
// at once if the pause allows, at up to kQuietFramesPerSecond: the last line of a burst is not kept
// waiting for a frame of the flood, while text that comes in many small reads still paints at the pace.
constexpr long kPaintPause = 2;
constexpr long kFramesPerSecond = 30;
constexpr long kQuietFramesPerSecond = 100;
constexpr long kQuietMs = 2;
constexpr long kMaxPaintWaitMs = 100;

// The split view while scrolled back: the live part's rows at first, the bar above it, and the rows the
// part that is read back keeps at least (a shorter pane is not split).
constexpr int kDefaultLiveRows = 5;
constexpr int kSashHeight = 6;
constexpr int kMinUpperRows = 3;

// Matches of a search: dark text on amber, apart from the selection that holds the current one.
constexpr uint32_t kMatchBackground = 0xFFC83C;
constexpr uint32_t kMatchText = 0x000000;

inline uint32_t ToRgb(const wxColour& colour)
{
    return (uint32_t(colour.Red()) << 16) | (uint32_t(colour.Green()) << 8) | colour.Blue();
}

inline wxColour FromRgb(uint32_t rgb)
{
    return wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Control characters show as spaces.
inline bool IsControl(wchar_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

} // namespace outputview

class OutputView::Impl
{
public:
    explicit Impl(OutputView* view) : window(view), layout(widths) {}

    OutputView* window;
    OutputBuffer buffer;
    CharWidths widths;
    WrapLayout layout;
    // The pane's font, bold and italic: faces[attributes & (Bold | Italic)]. Bold is drawn in the
    // regular face when the bold one would not keep to the same character widths.
    wxFont faces[4];

    mutable wxTextAttr defaultStyle{*wxWHITE, *wxBLACK};
    mutable bool defaultStyleStale = false;
    TextStyle style;

    int rowHeight = 1;
    int charWidth = 1;
    int underlineY = 1, strikeY = 1, lineThickness = 1;   // within a row

    // The view shows the end of the text while following; otherwise the row `topRow` of the line
    // numbered `topLine` (numbered as OutputBuffer::FirstLineNumber counts) is at the top.
    bool following = true;
    uint64_t topLine = 0;
    size_t topRow = 0;

    // While scrolled back, the lower part may show the end of the text (OutputViewSplit.cpp). The upper
    // part is the view that scrolls: PageRows, TopRow and the scroll bar are its own.
    bool splitAllowed = false;
    int liveRows = outputview::kDefaultLiveRows;
    bool draggingSash = false;
    bool overSash = false;

    // Selection in absolute positions (OutputBuffer::FirstPosition counts), anchor where it started.
    uint64_t selAnchor = 0;
    uint64_t selCaret = 0;
    bool dragging = false;
    wxTimer autoScroll;

    bool refreshPending = false;
    wxTimer paintTimer;
    wxLongLong nextPaint = 0;        // no repaint is asked for before this time (ms)...
    wxLongLong quietPaint = 0;       // ...unless the text stopped coming in: then not before this one
    bool paintWhenQuiet = false;     // the next idle time looks whether the paced repaint may come sooner
    bool quietTimer = false;         // the timer runs to see whether the text has stopped
    uint64_t contentChanges = 0;     // counts appends, to tell whether more came meanwhile
    uint64_t changesWhenIdle = 0;
    int wheelRotation = 0;
    int shownPosition = -1, shownThumb = -1, shownRange = -1;

    // A row is drawn as one Pango layout, each character's cluster then given the width the wrapping
    // gave it, so that one shaping serves a row whatever its colours and fonts, and what follows a wide
    // character or one from a fallback font stays in its column.
    struct Decoration
    {
        int x, width, y;
        uint32_t colour;
    };
    struct CharAt
    {
        int x;           // pixels from the row's start
        uint32_t fore;   // text colour
    };
    cairo_t* cairo = nullptr;             // of the paint in progress
    PangoLayout* rowLayout = nullptr;
    std::string rowText;                  // UTF-8
    std::vector<CharAt> rowChars;         // of the character that starts at each byte of rowText (x also at its end)
    std::vector<cairo_glyph_t> glyphs;    // scratch: glyphs of one colour and font, drawn together
    std::vector<Decoration> decorations;  // of the row: drawn over its text
    bool ownFace[4] = {};                 // faces[i] is not the pane's font itself
    int ascent = 1;                       // from a row's top to its baseline
    const TextSearch* search = nullptr;   // whose matches are marked
    uint64_t linkFrom = 0, linkTo = 0;    // the web address under the pointer, underlined (absolute)
    std::vector<TextSpan> lineMatches;    // of the line being painted

    // The pane as a screen reader reads it (OutputViewAccessible.cpp): made when one first asks for it,
    // and told what changed since it was last told, at most once per repaint or idle time, so that a
    // flood costs one message a frame and a line a script hides at once is never read out.
    // Settled text is reported (EVT_OUTPUT_TEXT_SETTLED) from the same bookkeeping.
    AtkObject* accessible = nullptr;
    wxString label;                       // its name
    bool reportSettled = false;
    bool newTextStale = false;
    uint64_t toldFirst = 0, toldEnd = 0;  // the text it knows, in absolute positions
    uint64_t lowestEnd = 0;               // how short the text was since then (a line removed again)
    uint64_t toldAnchor = 0, toldCaret = 0;

    uint64_t EndPosition() const { return buffer.FirstPosition() + buffer.LastPosition(); }
    // A caret at the end of the text with nothing selected stays at the end as text comes, as in a
    // terminal; anywhere else it stays where the player put it.
    void CaretFollows(uint64_t oldEnd);

    void AttachAccessible();
    void DetachAccessible();
    void StartTelling();
    void NoteTextChanged();
    void TellNewText();
    // Where a character is drawn, in the pane's client coordinates.
    wxRect CharacterBox(uint64_t position);

    void UpdateMetrics();
    void Changed(bool content = false);
    void StartPaintTimer(wxLongLong wait);
    void TextStopped();
    void PaintNow();
    void PaintTimerDue();
    void Refresh();
    void SyncLayout();
    int PageRows() const;
    // Rows the live part shows now: 0 while the view is one part.
    int LiveRowsShown() const;
    // The top of the live part's text, and of the bar just above it (client coordinates).
    int LiveTop() const;
    int SashTop() const { return LiveTop() - outputview::kSashHeight; }
    // The text row at the live part's top.
    uint64_t LiveFirstRow() const;
    // The text row at a height of the pane, in whichever part shows it (may be out of the text's rows).
    int64_t RowAtY(int y);
    bool OnSash(const wxPoint& point) const;
    uint64_t MaxTop() const;
    uint64_t TopRow();
    void ScrollToRow(int64_t row);
    void ScrollBy(int64_t rows) { ScrollToRow(static_cast<int64_t>(TopRow()) + rows); }
    void UpdateScrollbar();

    size_t RowInLine(size_t lineNo, size_t offset);
    // The position nearest a point, where a click puts the caret; or, with under, that of the character
    // the point is on.
    uint64_t PositionAt(const wxPoint& point, bool* beyond = nullptr, bool under = false);
    void SelectWordAt(uint64_t position);
    void SetSelection(uint64_t from, uint64_t to);
    // The caret, as a position of the text held; moving it (with extend, the selection's anchor stays)
    // shows it.
    uint64_t CaretPosition() const;
    void MoveCaret(uint64_t position, bool extend);
    // The position lines lines after (before, when negative) position, in the same column as far as
    // that line reaches.
    uint64_t LinesFrom(uint64_t position, int64_t lines) const;
    void Selection(uint64_t& from, uint64_t& to) const;

    // The web address under a point, in absolute positions (OutputViewLinks.cpp).
    bool LinkAt(const wxPoint& point, uint64_t& from, uint64_t& to);
    // The pointer moved to a point: the address under it is underlined and told.
    void HoverAt(const wxPoint& point);
    // Underlines and tells the address [from, to) (absolute; empty: none).
    void Hover(uint64_t from, uint64_t to);
    wxString HoveredLink() const;
    // A Ctrl+click on an address asks for it to be opened; false when the click is not one.
    bool ClickLink(const wxMouseEvent& click);

    void Paint(wxDC& dc, const wxRect& area);
    // Paints text rows from firstRow down, starting at height top, within [top, bottom) and the area.
    void PaintRows(uint64_t firstRow, int top, int bottom, const wxRect& area, uint64_t selFrom, uint64_t selTo);
    void PaintSash(const wxRect& area);
    void PaintRow(const OutputLine& line, uint64_t lineStart, size_t begin, size_t end, int y, uint64_t selFrom,
                  uint64_t selTo);
    void DrawShapedRow(PangoLayoutLine* shaped, int y);
    void FitClusters(PangoGlyphItem* run) const;
    void DrawGlyphs(uint32_t colour);
    void DrawBox(uint32_t colour, int x, int y, int width, int height);
};
