// The output pane as a screen reader sees it. wxWidgets offers no accessibility on GTK, so the pane's
// widget hands out an ATK text object of its own, which GTK's bridge carries to the accessibility bus.
//
// Offsets are characters of the text the pane holds (each line end one), as everywhere in the pane.
// Every query finds its line through the buffer's index of lines and reads that line only, so none
// costs time in proportion to the scroll-back; only a request for a long stretch of text reads it all.
#include "output/OutputViewImpl.h"

#include "text/TextUnits.h"

#include <wx/app.h>

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <climits>

using namespace outputview;

namespace {

// AttachAccessible hangs the pane on its widget under the first key and DetachAccessible takes it
// off again. The second key keeps the accessible object made for the widget, with the reference
// that owns it. GetAccessible reads both.
constexpr char kViewKey[] = "ombrel-output-view";
constexpr char kAccessibleKey[] = "ombrel-output-accessible";

// GObject allocates this without running a C++ constructor, so pane_accessible_init sets the
// field. The parent must stay the first member, as the casts between this type and its base rely
// on both starting at the same address.
struct PaneAccessible
{
    GtkWidgetAccessible parent;
    OutputView::Impl* pane;   // null once the pane is gone while a screen reader still holds this
};

struct PaneAccessibleClass
{
    GtkWidgetAccessibleClass parent;
};

void pane_accessible_text_init(AtkTextIface* iface);

// The macro defines pane_accessible_get_type and pane_accessible_parent_class, and expects
// pane_accessible_class_init and pane_accessible_init under exactly these names. The text
// interface's filler is declared ahead because its table can only be written after the functions
// it lists.
G_DEFINE_TYPE_WITH_CODE(PaneAccessible, pane_accessible, GTK_TYPE_WIDGET_ACCESSIBLE,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, pane_accessible_text_init))

OutputView::Impl* PaneOf(AtkText* text)
{
    // Null stands both for a foreign object and for a pane already detached, so one test in each
    // query covers the two.
    return G_TYPE_CHECK_INSTANCE_TYPE(text, pane_accessible_get_type())
               ? reinterpret_cast<PaneAccessible*>(text)->pane
               : nullptr;
}

AtkStateSet* pane_accessible_ref_state_set(AtkObject* object)
{
    // The toolkit's set comes with a reference that passes on to the caller, so it is extended in
    // place and not released here.
    AtkStateSet* states = ATK_OBJECT_CLASS(pane_accessible_parent_class)->ref_state_set(object);
    if (reinterpret_cast<PaneAccessible*>(object)->pane) {
        atk_state_set_add_state(states, ATK_STATE_MULTI_LINE);
        atk_state_set_add_state(states, ATK_STATE_READ_ONLY);
        atk_state_set_add_state(states, ATK_STATE_SELECTABLE_TEXT);
        atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
    }
    return states;
}

void pane_accessible_class_init(PaneAccessibleClass* type)
{
    ATK_OBJECT_CLASS(type)->ref_state_set = pane_accessible_ref_state_set;
}

void pane_accessible_init(PaneAccessible* object) { object->pane = nullptr; }

// Two kinds of position meet in this file. Offsets and the buffer's ranges count from the first
// character still held, while selAnchor, selCaret and the told values count from FirstPosition's
// origin and stay put when old lines are dropped. With FirstPosition at 1000, a selCaret of 1200
// is offset 200.
uint64_t Length(const OutputView::Impl& pane) { return pane.buffer.LastPosition(); }

uint64_t Clamp(const OutputView::Impl& pane, gint offset)
{
    // The lower bound is applied while the number is still signed: cast first, -1 would become a
    // huge position and land at the end instead of at 0. In a text of 500 characters, 700 becomes
    // 500.
    return std::min<uint64_t>(static_cast<uint64_t>(std::max(offset, 0)), Length(pane));
}

gint ToOffset(uint64_t position) { return static_cast<gint>(std::min<uint64_t>(position, INT_MAX)); }

gchar* Utf8(const OutputView::Impl& pane, uint64_t from, uint64_t to)
{
    // The converted buffer lives only until the end of this statement, so the caller gets a copy
    // from GLib's allocator, to be released with g_free.
    return g_strdup(pane.buffer.GetRange(from, to).utf8_str());
}

// The three offset queries and GetStringAtOffset differ only in the finder they pass: the unit at,
// before or after the offset. Without a pane the answer is an empty string from 0 to 0.
gchar* Piece(AtkText* text, gint offset, TextSpan (*find)(const OutputBuffer&, uint64_t, TextUnit),
             AtkTextBoundary boundary, gint* start, gint* end)
{
    *start = *end = 0;
    OutputView::Impl* pane = PaneOf(text);
    if (!pane) return g_strdup("");
    TextUnit unit = TextUnit::Character;
    switch (boundary) {
    case ATK_TEXT_BOUNDARY_CHAR: unit = TextUnit::Character; break;
    case ATK_TEXT_BOUNDARY_WORD_START: unit = TextUnit::WordStart; break;
    case ATK_TEXT_BOUNDARY_WORD_END: unit = TextUnit::WordEnd; break;
    // A game's text has no sentences a reader could find reliably: its lines serve.
    case ATK_TEXT_BOUNDARY_SENTENCE_START: case ATK_TEXT_BOUNDARY_LINE_START: unit = TextUnit::LineStart; break;
    case ATK_TEXT_BOUNDARY_SENTENCE_END: case ATK_TEXT_BOUNDARY_LINE_END: unit = TextUnit::LineEnd; break;
    }
    const TextSpan span = find(pane->buffer, Clamp(*pane, offset), unit);
    *start = ToOffset(span.from);
    *end = ToOffset(span.to);
    return Utf8(*pane, span.from, span.to);
}

gchar* GetTextAtOffset(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start, gint* end)
{
    return Piece(text, offset, UnitAt, boundary, start, end);
}

gchar* GetTextBeforeOffset(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start, gint* end)
{
    return Piece(text, offset, UnitBefore, boundary, start, end);
}

gchar* GetTextAfterOffset(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start, gint* end)
{
    return Piece(text, offset, UnitAfter, boundary, start, end);
}

gchar* GetStringAtOffset(AtkText* text, gint offset, AtkTextGranularity granularity, gint* start, gint* end)
{
    AtkTextBoundary boundary = ATK_TEXT_BOUNDARY_LINE_START;
    switch (granularity) {
    case ATK_TEXT_GRANULARITY_CHAR: boundary = ATK_TEXT_BOUNDARY_CHAR; break;
    case ATK_TEXT_GRANULARITY_WORD: boundary = ATK_TEXT_BOUNDARY_WORD_START; break;
    default: break;   // sentences, lines and paragraphs are all the lines
    }
    return Piece(text, offset, UnitAt, boundary, start, end);
}

gchar* GetText(AtkText* text, gint start, gint end)
{
    OutputView::Impl* pane = PaneOf(text);
    if (!pane) return g_strdup("");
    // ATK callers pass -1 as the end to ask for everything up to the end of the text. Clamp would
    // turn that into 0, so it is caught first.
    const uint64_t to = end < 0 ? Length(*pane) : Clamp(*pane, end);
    return Utf8(*pane, Clamp(*pane, start), to);
}

gint GetCharacterCount(AtkText* text)
{
    OutputView::Impl* pane = PaneOf(text);
    return pane ? ToOffset(Length(*pane)) : 0;
}

gunichar GetCharacterAtOffset(AtkText* text, gint offset)
{
    OutputView::Impl* pane = PaneOf(text);
    // The offset equal to the length is a valid place for the caret, but no character stands
    // there, so it gives 0.
    if (!pane || offset < 0 || static_cast<uint64_t>(offset) >= Length(*pane)) return 0;
    const wxString character = pane->buffer.GetRange(static_cast<uint64_t>(offset), static_cast<uint64_t>(offset) + 1);
    return character.empty() ? 0 : static_cast<gunichar>(character[0].GetValue());
}

gint GetCaretOffset(AtkText* text)
{
    OutputView::Impl* pane = PaneOf(text);
    if (!pane) return 0;
    const uint64_t first = pane->buffer.FirstPosition();
    // The caret may still point into lines that have been dropped. It is raised to the first held
    // position before subtracting, or the unsigned difference would wrap: with first at 1000, a
    // caret at 900 gives 0.
    return ToOffset(std::min(std::max(pane->selCaret, first) - first, Length(*pane)));
}

gboolean SetCaretOffset(AtkText* text, gint offset)
{
    OutputView::Impl* pane = PaneOf(text);
    if (!pane) return FALSE;
    const uint64_t position = Clamp(*pane, offset);
    // The pane's SetSelection takes offsets and adds FirstPosition itself. Equal ends leave only a
    // caret, so an earlier selection is lost.
    pane->SetSelection(position, position);
    pane->window->ShowPosition(static_cast<long>(position));
    return TRUE;
}

gint GetNSelections(AtkText* text)
{
    OutputView::Impl* pane = PaneOf(text);
    if (!pane) return 0;
    uint64_t from, to;
    pane->Selection(from, to);
    // The pane has one selection at most. If all its text has been dropped, both ends clip to 0
    // and it no longer counts.
    return from != to ? 1 : 0;
}

gchar* GetSelection(AtkText* text, gint selection, gint* start, gint* end)
{
    *start = *end = 0;
    OutputView::Impl* pane = PaneOf(text);
    if (!pane || selection != 0) return nullptr;
    uint64_t from, to;
    pane->Selection(from, to);
    if (from == to) return nullptr;
    *start = ToOffset(from);
    *end = ToOffset(to);
    return Utf8(*pane, from, to);
}

gboolean SetSelection(AtkText* text, gint selection, gint start, gint end)
{
    OutputView::Impl* pane = PaneOf(text);
    if (!pane || selection != 0) return FALSE;
    // The start becomes the anchor and the end the caret, so a range given backwards keeps its
    // caret at the lower end. Selection puts the two in order when they are read.
    pane->SetSelection(Clamp(*pane, start), Clamp(*pane, end));
    return TRUE;
}

gboolean AddSelection(AtkText* text, gint start, gint end)
{
    return GetNSelections(text) == 0 && SetSelection(text, 0, start, end);
}

gboolean RemoveSelection(AtkText* text, gint selection)
{
    OutputView::Impl* pane = PaneOf(text);
    if (!pane || selection != 0 || GetNSelections(text) == 0) return FALSE;
    // The selection collapses onto the caret, which does not move. Both values are of the same
    // kind, so no conversion is needed. The signal follows from TellNewText, which still remembers
    // the old anchor.
    pane->selAnchor = pane->selCaret;
    pane->Changed();
    return TRUE;
}

// The corner of the pane's client area in the coordinates asked for.
wxPoint Origin(AtkText* text, const OutputView::Impl& pane, AtkCoordType coords)
{
    // Screen coordinates are the base case. The other two subtract the screen position of the
    // window or parent: a client corner at (300, 200) in a parent at (280, 150) gives (20, 50).
    wxPoint origin = pane.window->ClientToScreen(wxPoint(0, 0));
    if (coords == ATK_XY_WINDOW) {
        GtkWidget* top = gtk_widget_get_toplevel(pane.window->m_wxwindow);
        gint x = 0, y = 0;
        if (GdkWindow* window = top ? gtk_widget_get_window(top) : nullptr) gdk_window_get_origin(window, &x, &y);
        origin -= wxPoint(x, y);
    } else if (coords == ATK_XY_PARENT) {
        AtkObject* parent = atk_object_get_parent(ATK_OBJECT(text));
        if (parent && ATK_IS_COMPONENT(parent)) {
            gint x = 0, y = 0;
            atk_component_get_extents(ATK_COMPONENT(parent), &x, &y, nullptr, nullptr, ATK_XY_SCREEN);
            origin -= wxPoint(x, y);
        }
    }
    return origin;
}

void GetCharacterExtents(AtkText* text, gint offset, gint* x, gint* y, gint* width, gint* height, AtkCoordType coords)
{
    OutputView::Impl* pane = PaneOf(text);
    // Stays all zeros when the pane is gone, so the outputs asked for are still filled in.
    wxRect box;
    if (pane) {
        box = pane->CharacterBox(Clamp(*pane, offset));
        box.Offset(Origin(text, *pane, coords));
    }
    if (x) *x = box.x;
    if (y) *y = box.y;
    if (width) *width = box.width;
    if (height) *height = box.height;
}

void GetRangeExtents(AtkText* text, gint start, gint end, AtkCoordType coords, AtkTextRectangle* rect)
{
    *rect = AtkTextRectangle{0, 0, 0, 0};
    OutputView::Impl* pane = PaneOf(text);
    if (!pane) return;
    // The end is exclusive, so the last character is at to - 1. An empty or reversed range is
    // measured as one character: 5 to 5 becomes 5 to 6, and both boxes are that of character 5.
    const uint64_t from = Clamp(*pane, start), to = std::max(Clamp(*pane, end), from + 1);
    wxRect first = pane->CharacterBox(from), last = pane->CharacterBox(to - 1);
    // A range on one row is the union of its end boxes; one over several rows takes the whole wrap
    // width. GetBottom is the last pixel inside the box, hence the + 1: rows 20 high at y 0 and 40
    // give a bottom of 59 and a height of 60.
    wxRect box = first.y == last.y ? first.Union(last)
                                   : wxRect(kMargin, first.y, pane->layout.WrapWidth(), last.GetBottom() - first.y + 1);
    box.Offset(Origin(text, *pane, coords));
    *rect = AtkTextRectangle{box.x, box.y, box.width, box.height};
}

gint GetOffsetAtPoint(AtkText* text, gint x, gint y, AtkCoordType coords)
{
    OutputView::Impl* pane = PaneOf(text);
    if (!pane) return -1;
    const wxPoint point = wxPoint(x, y) - Origin(text, *pane, coords);
    if (!wxRect(pane->window->GetClientSize()).Contains(point)) return -1;
    // The last argument asks for the character under the point, not the nearest gap between
    // characters as for a mouse click. For a character 10 wide starting at x 20, a point at 27
    // gives that character, where a click would give the position after it.
    return ToOffset(pane->PositionAt(point, nullptr, true));
}

gboolean ScrollSubstringTo(AtkText* text, gint start, gint, AtkScrollType)
{
    OutputView::Impl* pane = PaneOf(text);
    if (!pane) return FALSE;
    // Only the start counts: the end and the wanted alignment are ignored.
    pane->window->ShowPosition(static_cast<long>(Clamp(*pane, start)));
    return TRUE;
}

gchar* ColourText(uint32_t rgb)
{
    // ATK writes colours as three decimal numbers: 0xFF8000 becomes "255,128,0".
    return g_strdup_printf("%u,%u,%u", (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Takes over value, which must come from GLib's allocator because whoever frees the set frees it
// too. The new entry becomes the head, so the result must replace the caller's list.
AtkAttributeSet* Add(AtkAttributeSet* set, AtkTextAttribute attribute, gchar* value)
{
    auto* entry = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
    entry->name = g_strdup(atk_text_attribute_get_name(attribute));
    entry->value = value;
    return g_slist_prepend(set, entry);
}

// The colours and attributes of the run that holds offset, and where that run starts and ends.
AtkAttributeSet* GetRunAttributes(AtkText* text, gint offset, gint* start, gint* end)
{
    *start = *end = 0;
    OutputView::Impl* pane = PaneOf(text);
    if (!pane || offset < 0 || static_cast<uint64_t>(offset) >= Length(*pane)) return nullptr;
    const uint64_t position = static_cast<uint64_t>(offset);
    const size_t lineNo = pane->buffer.LineOfPosition(position);
    const uint64_t lineStart = pane->buffer.LineStart(lineNo);
    const OutputLine line = pane->buffer.Line(lineNo);
    const size_t at = static_cast<size_t>(position - lineStart);
    // The search stops at the last run that starts at or before the offset. With runs at 0, 5 and
    // 12, offset 7 in the line picks the second, which ends where the third starts.
    size_t k = 0;
    while (k + 1 < line.runCount && line.runs[k + 1].offset <= at) ++k;
    const size_t runEnd = k + 1 < line.runCount ? line.runs[k + 1].offset : line.length + 1;
    *start = ToOffset(lineStart + line.runs[k].offset);
    *end = ToOffset(lineStart + runEnd);
    const TextStyle& style = line.runs[k].style;
    AtkAttributeSet* set = nullptr;
    set = Add(set, ATK_TEXT_ATTR_FG_COLOR, ColourText(style.text));
    set = Add(set, ATK_TEXT_ATTR_BG_COLOR, ColourText(style.background));
    set = Add(set, ATK_TEXT_ATTR_WEIGHT, g_strdup(style.Has(TextStyle::Bold) ? "700" : "400"));
    set = Add(set, ATK_TEXT_ATTR_STYLE, g_strdup(style.Has(TextStyle::Italic) ? "italic" : "normal"));
    set = Add(set, ATK_TEXT_ATTR_UNDERLINE, g_strdup(style.Has(TextStyle::Underline) ? "single" : "none"));
    set = Add(set, ATK_TEXT_ATTR_STRIKETHROUGH, g_strdup(style.Has(TextStyle::Strike) ? "true" : "false"));
    return set;
}

void pane_accessible_text_init(AtkTextIface* iface)
{
    iface->get_text = GetText;
    iface->get_text_after_offset = GetTextAfterOffset;
    iface->get_text_at_offset = GetTextAtOffset;
    iface->get_text_before_offset = GetTextBeforeOffset;
    iface->get_string_at_offset = GetStringAtOffset;
    iface->get_character_at_offset = GetCharacterAtOffset;
    iface->get_character_count = GetCharacterCount;
    iface->get_caret_offset = GetCaretOffset;
    iface->set_caret_offset = SetCaretOffset;
    iface->get_n_selections = GetNSelections;
    iface->get_selection = GetSelection;
    iface->add_selection = AddSelection;
    iface->remove_selection = RemoveSelection;
    iface->set_selection = SetSelection;
    iface->get_character_extents = GetCharacterExtents;
    iface->get_range_extents = GetRangeExtents;
    iface->get_offset_at_point = GetOffsetAtPoint;
    iface->get_run_attributes = GetRunAttributes;
    iface->scroll_substring_to = ScrollSubstringTo;
}

// wx draws the pane on a widget of its own class, which every wx window shares: the class's way of
// making a widget's accessible object is wrapped once, and gives panes theirs and other widgets the
// toolkit's.
AtkObject* (*toolkitGetAccessible)(GtkWidget*) = nullptr;

// Widgets without a pane go to the toolkit's function. A pane's object is made at the first
// request and handed out again after that; the caller gets no reference of its own.
AtkObject* GetAccessible(GtkWidget* widget)
{
    auto* pane = static_cast<OutputView::Impl*>(g_object_get_data(G_OBJECT(widget), kViewKey));
    if (!pane) return toolkitGetAccessible(widget);
    if (auto* made = static_cast<AtkObject*>(g_object_get_data(G_OBJECT(widget), kAccessibleKey))) return made;
    AtkObject* object = ATK_OBJECT(g_object_new(pane_accessible_get_type(), "widget", widget, nullptr));
    atk_object_initialize(object, widget);
    reinterpret_cast<PaneAccessible*>(object)->pane = pane;
    atk_object_set_role(object, ATK_ROLE_TERMINAL);
    if (!pane->label.empty()) atk_object_set_name(object, pane->label.utf8_str());
    // The widget's data takes over the reference from g_object_new and drops it when the widget is
    // finalised. The pane's own pointer to the object holds none.
    g_object_set_data_full(G_OBJECT(widget), kAccessibleKey, object, g_object_unref);
    // Must come before accessible is set, because StartTelling returns at once when it finds a
    // listener, and the told values would then be stale.
    pane->StartTelling();
    pane->accessible = object;
    return object;
}

void Emit(AtkObject* object, const char* signal, uint64_t offset, uint64_t length, const gchar* text)
{
    // The signal reads its numbers as variadic ints, so 64-bit values have to be narrowed before
    // they are passed.
    g_signal_emit_by_name(object, signal, ToOffset(offset), ToOffset(length), text);
}

} // namespace

void OutputView::Impl::AttachAccessible()
{
    GtkWidget* widget = window->m_wxwindow;
    if (!widget) return;
    GtkWidgetClass* type = GTK_WIDGET_GET_CLASS(widget);
    // The class is shared, so a later pane finds it already wrapped. Wrapping again would save
    // GetAccessible as the toolkit's function, and it would then call itself without end for every
    // other widget.
    if (type->get_accessible != GetAccessible) {
        toolkitGetAccessible = type->get_accessible;
        type->get_accessible = GetAccessible;
    }
    g_object_set_data(G_OBJECT(widget), kViewKey, this);
}

void OutputView::Impl::DetachAccessible()
{
    if (window->m_wxwindow) g_object_set_data(G_OBJECT(window->m_wxwindow), kViewKey, nullptr);
    if (!accessible) return;
    // From here on PaneOf gives null, and a reader that still holds the object gets empty answers
    // instead of reaching freed memory.
    reinterpret_cast<PaneAccessible*>(accessible)->pane = nullptr;
    // A screen reader may hold the object after the pane is gone: it must not reach the widget then
    // (GTK lets go of the widget this way only for the objects it made itself).
    gtk_accessible_set_widget(GTK_ACCESSIBLE(accessible), nullptr);
    accessible = nullptr;
}

// Whoever is told from now on knows the text as it is now.
void OutputView::Impl::StartTelling()
{
    // With one listener already there, the told values are being kept up to date; resetting them
    // would swallow changes not yet reported.
    if (accessible || reportSettled) return;
    toldFirst = buffer.FirstPosition();
    toldEnd = lowestEnd = EndPosition();
    toldAnchor = selAnchor;
    toldCaret = selCaret;
}

void OutputView::Impl::NoteTextChanged()
{
    if (!accessible && !reportSettled) return;
    // Remembers how far back the end went since the last report, and so comes before the early
    // return, as every change counts. If 100 was told, a line is removed down to 90 and text grows
    // to 120, the final end alone would look like 20 characters added; the 90 shows that 10 went
    // and 30 came.
    lowestEnd = std::min(lowestEnd, buffer.FirstPosition() + buffer.LastPosition());
    if (newTextStale) return;
    newTextStale = true;
    wxWakeUpIdle();
}

// What the screen reader knows is brought up to date in the order it happened: the oldest lines left,
// a line at the end was taken away again, new text came.
void OutputView::Impl::TellNewText()
{
    if (newTextStale) {
        newTextStale = false;
        const uint64_t first = buffer.FirstPosition(), end = first + buffer.LastPosition();
        if (first > toldFirst) {
            // Only text the reader was told of can be reported as gone. If 0 to 100 was told and
            // the text now starts at 150, 100 characters are removed and both told values move to
            // 150; what came and went in between is never mentioned.
            const uint64_t gone = std::min(first, toldEnd) - toldFirst;
            if (gone > 0 && accessible) Emit(accessible, "text-remove::system", 0, gone, "");
            toldFirst = first;
            toldEnd = std::max(toldEnd, first);
        }
        // Signals carry offsets from the new start of the text, which is why the dropped lines had
        // to be reported first.
        const uint64_t kept = std::max(lowestEnd, first);
        if (kept < toldEnd) {
            if (accessible) Emit(accessible, "text-remove::system", kept - first, toldEnd - kept, "");
            toldEnd = kept;
        }
        if (end > toldEnd) {
            const wxString text = buffer.GetRange(toldEnd - first, end - first);
            if (accessible) Emit(accessible, "text-insert::system", toldEnd - first, end - toldEnd, text.utf8_str());
            toldEnd = end;
            if (reportSettled) {
                // Queued: this may run inside a paint, where whoever listens must not change windows.
                auto* settled = new wxCommandEvent(EVT_OUTPUT_TEXT_SETTLED, window->GetId());
                settled->SetEventObject(window);
                settled->SetString(text);
                window->GetEventHandler()->QueueEvent(settled);
            }
        }
        lowestEnd = end;
    }
    if (!accessible) return;
    if (selAnchor != toldAnchor || selCaret != toldCaret) {
        const bool caretMoved = selCaret != toldCaret;
        // Worked out before the told values are overwritten. A selection that has just vanished
        // counts too, while a bare caret moving from 5 to 8 sends only the caret signal.
        const bool selected = selAnchor != selCaret || toldAnchor != toldCaret;
        toldAnchor = selAnchor;
        toldCaret = selCaret;
        if (caretMoved) g_signal_emit_by_name(accessible, "text-caret-moved", GetCaretOffset(ATK_TEXT(accessible)));
        if (selected) g_signal_emit_by_name(accessible, "text-selection-changed");
    }
}

void OutputView::SetLabel(const wxString& label)
{
    m_impl->label = label;
    // Before a screen reader has asked there is no object yet; GetAccessible then takes the name
    // from the stored label.
    if (m_impl->accessible) atk_object_set_name(m_impl->accessible, label.utf8_str());
    // The scrolled window around the text takes the keyboard too on the way in: it bears the same name.
    if (m_widget && m_widget != m_wxwindow) {
        if (AtkObject* outer = gtk_widget_get_accessible(m_widget)) atk_object_set_name(outer, label.utf8_str());
    }
}

wxString OutputView::GetLabel() const { return m_impl->label; }

void OutputView::ReportSettledText(bool on)
{
    // The order matters: with the flag already set, StartTelling would return without noting where
    // the text ends now.
    if (on) m_impl->StartTelling();
    m_impl->reportSettled = on;
}
