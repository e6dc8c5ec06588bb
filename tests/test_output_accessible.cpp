// The output pane as a screen reader reads it, in process through ATK: what it is, its text by line,
// word and character (wide characters and combining marks count as characters), the signals that
// keep a reader's copy of the text right while lines come, are hidden again and leave the scroll-back,
// the caret and selection, and where on the screen a character is.
#include "output/OutputView.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/WxTestSupport.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <string>
#include <vector>

using testsupport::Pump;
using testsupport::WaitUntil;

namespace {

std::string Take(gchar* text)
{
    std::string taken = text ? text : "";
    g_free(text);
    return taken;
}

// A screen reader's copy of the text, kept only from the signals, as the bridge to the bus keeps it.
struct ReaderCopy
{
    std::wstring text;
    std::vector<std::string> inserted;
    int removals = 0;
    bool broken = false;   // a signal named offsets the copy does not have

    static void OnInsert(AtkText*, gint position, gint length, gchar* text, gpointer data)
    {
        auto* copy = static_cast<ReaderCopy*>(data);
        const std::wstring piece = wxString::FromUTF8(text).ToStdWstring();
        copy->inserted.push_back(text);
        if (position < 0 || static_cast<size_t>(position) > copy->text.size() || piece.size() != size_t(length)) {
            copy->broken = true;
            return;
        }
        copy->text.insert(static_cast<size_t>(position), piece);
    }

    static void OnRemove(AtkText*, gint position, gint length, gchar*, gpointer data)
    {
        auto* copy = static_cast<ReaderCopy*>(data);
        ++copy->removals;
        if (position < 0 || length < 0 || size_t(position) + size_t(length) > copy->text.size()) {
            copy->broken = true;
            return;
        }
        copy->text.erase(static_cast<size_t>(position), static_cast<size_t>(length));
    }
};

class PaneAccessibleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "output", wxPoint(0, 0), wxSize(640, 480));
        view = new OutputView(frame, wxID_ANY);
        view->SetLabel("Game output");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(view, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        ASSERT_TRUE(testsupport::WaitUntilDrawn(view));
    }

    void TearDown() override { frame->Destroy(); }

    AtkObject* Object() { return gtk_widget_get_accessible(view->m_wxwindow); }
    AtkText* Text() { return ATK_TEXT(Object()); }

    std::string Range(gint start, gint end) { return Take(atk_text_get_text(Text(), start, end)); }

    std::string Piece(gint offset, AtkTextGranularity granularity, gint* start = nullptr, gint* end = nullptr)
    {
        gint s = 0, e = 0;
        std::string piece = Take(atk_text_get_string_at_offset(Text(), offset, granularity, &s, &e));
        if (start) *start = s;
        if (end) *end = e;
        return piece;
    }

    // Follows the signals from now on, starting from the text the pane holds now.
    void Follow(ReaderCopy& copy)
    {
        copy.text = wxString::FromUTF8(Range(0, -1)).ToStdWstring();
        g_signal_connect(Object(), "text-insert", G_CALLBACK(ReaderCopy::OnInsert), &copy);
        g_signal_connect(Object(), "text-remove", G_CALLBACK(ReaderCopy::OnRemove), &copy);
    }

    void StopFollowing(ReaderCopy& copy) { g_signal_handlers_disconnect_by_data(Object(), &copy); }

    bool Matches(const ReaderCopy& copy) { return copy.text == view->GetValue().ToStdWstring(); }

    wxFrame* frame = nullptr;
    OutputView* view = nullptr;
};

} // namespace

TEST_F(PaneAccessibleTest, IsAReadOnlyTerminalNamedByItsLabel)
{
    AtkObject* object = Object();
    ASSERT_TRUE(ATK_IS_TEXT(object));
    EXPECT_EQ(atk_object_get_role(object), ATK_ROLE_TERMINAL);
    EXPECT_STREQ(atk_object_get_name(object), "Game output");
    EXPECT_NE(atk_object_get_parent(object), nullptr);
    AtkStateSet* states = atk_object_ref_state_set(object);
    for (AtkStateType state : {ATK_STATE_MULTI_LINE, ATK_STATE_READ_ONLY, ATK_STATE_FOCUSABLE,
                               ATK_STATE_SELECTABLE_TEXT, ATK_STATE_SHOWING})
        EXPECT_TRUE(atk_state_set_contains_state(states, state)) << atk_state_type_get_name(state);
    EXPECT_FALSE(atk_state_set_contains_state(states, ATK_STATE_EDITABLE));
    g_object_unref(states);

    view->SetLabel("Tells");   // a filter window's title, changed
    EXPECT_STREQ(atk_object_get_name(object), "Tells");
}

TEST_F(PaneAccessibleTest, ReadsLinesWordsAndCharactersCountedInCharacters)
{
    view->AppendText(wxString::FromUTF8("A dragon \xe4\xb8\x96\xe7\x95\x8c arrives.\n"
                                        "Cafe\xcc\x81 na\xc3\xafve\n"
                                        "> "));
    // 20 + 1, 11 + 1, 2: the ideographs and the combining accent are one character each.
    EXPECT_EQ(atk_text_get_character_count(Text()), 35);
    gint start = 0, end = 0;
    EXPECT_EQ(Piece(0, ATK_TEXT_GRANULARITY_LINE, &start, &end), "A dragon \xe4\xb8\x96\xe7\x95\x8c arrives.\n");
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 21);
    EXPECT_EQ(Piece(25, ATK_TEXT_GRANULARITY_LINE, &start, &end), "Cafe\xcc\x81 na\xc3\xafve\n");
    EXPECT_EQ(start, 21);
    EXPECT_EQ(end, 33);
    EXPECT_EQ(Piece(34, ATK_TEXT_GRANULARITY_LINE), "> ");
    EXPECT_EQ(Piece(10, ATK_TEXT_GRANULARITY_WORD), "\xe4\xb8\x96\xe7\x95\x8c ");
    EXPECT_EQ(Piece(22, ATK_TEXT_GRANULARITY_WORD), "Cafe\xcc\x81 ");
    EXPECT_EQ(Piece(9, ATK_TEXT_GRANULARITY_CHAR), "\xe4\xb8\x96");
    EXPECT_EQ(atk_text_get_character_at_offset(Text(), 25), 0x301u);
    EXPECT_EQ(Range(9, 11), "\xe4\xb8\x96\xe7\x95\x8c");

    // The older calls, by boundary, that some readers still make.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    EXPECT_EQ(Take(atk_text_get_text_at_offset(Text(), 22, ATK_TEXT_BOUNDARY_LINE_START, &start, &end)),
              "Cafe\xcc\x81 na\xc3\xafve\n");
    EXPECT_EQ(Take(atk_text_get_text_before_offset(Text(), 22, ATK_TEXT_BOUNDARY_LINE_START, &start, &end)),
              "A dragon \xe4\xb8\x96\xe7\x95\x8c arrives.\n");
    EXPECT_EQ(Take(atk_text_get_text_after_offset(Text(), 22, ATK_TEXT_BOUNDARY_LINE_START, &start, &end)), "> ");
    EXPECT_EQ(Take(atk_text_get_text_at_offset(Text(), 3, ATK_TEXT_BOUNDARY_WORD_END, &start, &end)), " dragon");
    G_GNUC_END_IGNORE_DEPRECATIONS
}

// The copy a reader keeps from the signals stays the pane's text through all that changes it: text
// that comes in pieces, a line a script hides in the same turn (never sent) or later (taken away),
// the oldest lines leaving, and clearing.
TEST_F(PaneAccessibleTest, SignalsKeepAReadersCopyOfTheText)
{
    view->AppendText("before the reader came\n");
    ReaderCopy copy;
    Follow(copy);

    view->AppendText("You say, \"hello");
    view->AppendText("\"\nA goblin ");
    ASSERT_TRUE(WaitUntil([&] { return Matches(copy); }));

    view->AppendText("snarls.\nGAGGED spam line\n");
    ASSERT_TRUE(view->RemoveLastLine());
    view->AppendText("It attacks!\n");
    ASSERT_TRUE(WaitUntil([&] { return Matches(copy); }));
    for (const std::string& text : copy.inserted) EXPECT_EQ(text.find("GAGGED"), std::string::npos) << text;

    view->AppendText("hidden a moment later\n");
    ASSERT_TRUE(WaitUntil([&] { return Matches(copy); }));
    ASSERT_TRUE(view->RemoveLastLine());
    ASSERT_TRUE(WaitUntil([&] { return Matches(copy); }));

    view->SetMaxLines(5);
    for (int i = 0; i < 12; ++i) view->AppendText(wxString::Format("line %d\n", i));
    ASSERT_TRUE(WaitUntil([&] { return Matches(copy); }));
    EXPECT_EQ(Piece(0, ATK_TEXT_GRANULARITY_LINE), "line 8\n");

    view->Clear();
    ASSERT_TRUE(WaitUntil([&] { return copy.text.empty(); }));
    view->AppendText("after clearing\n");
    ASSERT_TRUE(WaitUntil([&] { return Matches(copy); }));
    EXPECT_FALSE(copy.broken);
    StopFollowing(copy);
}

TEST_F(PaneAccessibleTest, AFloodIsToldInFewSignals)
{
    ReaderCopy copy;
    Follow(copy);
    for (int i = 0; i < 20000; ++i) view->AppendText(wxString::Format("flood line %d of a busy fight\n", i));
    ASSERT_TRUE(WaitUntil([&] { return Matches(copy); }));
    EXPECT_LE(copy.inserted.size(), 2u);
    StopFollowing(copy);
}

TEST_F(PaneAccessibleTest, CaretAndSelectionAreThePanes)
{
    view->AppendText("north gate\nsouth road\n");
    // With nothing selected the caret stays at the end, where new text comes, as in a terminal.
    EXPECT_EQ(atk_text_get_caret_offset(Text()), 22);
    view->AppendText("more\n");
    EXPECT_EQ(atk_text_get_caret_offset(Text()), 27);

    std::vector<gint> moves;
    g_signal_connect(Object(), "text-caret-moved",
                     G_CALLBACK(+[](AtkText*, gint offset, gpointer data) {
                         static_cast<std::vector<gint>*>(data)->push_back(offset);
                     }),
                     &moves);
    EXPECT_TRUE(atk_text_set_caret_offset(Text(), 11));
    EXPECT_EQ(atk_text_get_caret_offset(Text()), 11);
    ASSERT_TRUE(WaitUntil([&] { return !moves.empty(); }));
    EXPECT_EQ(moves.back(), 11);
    view->AppendText("the caret stays\n");
    EXPECT_EQ(atk_text_get_caret_offset(Text()), 11);

    EXPECT_EQ(atk_text_get_n_selections(Text()), 0);
    EXPECT_TRUE(atk_text_set_selection(Text(), 0, 11, 16));
    EXPECT_EQ(view->GetStringSelection(), "south");
    view->SetSelection(0, 5);
    gint start = 0, end = 0;
    EXPECT_EQ(atk_text_get_n_selections(Text()), 1);
    EXPECT_EQ(Take(atk_text_get_selection(Text(), 0, &start, &end)), "north");
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 5);
    EXPECT_TRUE(atk_text_remove_selection(Text(), 0));
    EXPECT_EQ(atk_text_get_n_selections(Text()), 0);
    g_signal_handlers_disconnect_by_data(Object(), &moves);
}

// The box a reader is given for a character is where the pane draws it: a magnifier follows it there,
// and a point in it names the character back.
TEST_F(PaneAccessibleTest, CharacterBoxesAreWhereTheCharactersAreDrawn)
{
    const wxColour red(187, 0, 0);
    view->AppendText("first line\n........");
    view->SetDefaultStyle(wxTextAttr(red));
    view->AppendText("#");
    view->SetDefaultStyle(wxTextAttr(*wxWHITE));
    view->AppendText("....\n");
    const gint offset = 19;   // the red '#'
    ASSERT_EQ(Range(offset, offset + 1), "#");
    ASSERT_TRUE(WaitUntil([&] { return testsupport::ShowsColour(view, red, 5); }));

    gint x = 0, y = 0, width = 0, height = 0;
    atk_text_get_character_extents(Text(), offset, &x, &y, &width, &height, ATK_XY_SCREEN);
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    const wxRect box(x, y, width, height);
    EXPECT_GT(testsupport::ScreenPixels::OfScreenRect(box).Count(red), 0);
    for (const wxPoint& step : {wxPoint(-width, 0), wxPoint(width, 0), wxPoint(0, -height)})
        EXPECT_EQ(testsupport::ScreenPixels::OfScreenRect(wxRect(box.GetPosition() + step, box.GetSize())).Count(red), 0);

    const wxPoint centre(x + width / 2, y + height / 2);
    EXPECT_EQ(atk_text_get_offset_at_point(Text(), centre.x, centre.y, ATK_XY_SCREEN), offset);

    AtkTextRectangle line{};
    atk_text_get_range_extents(Text(), 11, 24, ATK_XY_SCREEN, &line);
    EXPECT_EQ(line.y, y);
    EXPECT_TRUE(wxRect(line.x, line.y, line.width, line.height).Contains(box));

    gint start = 0, end = 0;
    AtkAttributeSet* attributes = atk_text_get_run_attributes(Text(), offset, &start, &end);
    EXPECT_EQ(start, offset);
    EXPECT_EQ(end, offset + 1);
    std::string colour;
    for (GSList* entry = attributes; entry; entry = entry->next) {
        auto* attribute = static_cast<AtkAttribute*>(entry->data);
        if (std::string(attribute->name) == atk_text_attribute_get_name(ATK_TEXT_ATTR_FG_COLOR)) colour = attribute->value;
    }
    atk_attribute_set_free(attributes);
    EXPECT_EQ(colour, "187,0,0");
}

// A screen reader may still hold the pane's object when its window closes (a filter window): the object
// then says it is gone and answers nothing, without touching the window.
TEST(PaneAccessibleGone, AnObjectHeldAfterThePaneClosesIsDefunct)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Tells", wxPoint(0, 0), wxSize(400, 300));
    auto* view = new OutputView(frame, wxID_ANY);
    view->AppendText("Anna tells you 'hi'\n");
    frame->Show();
    AtkObject* object = gtk_widget_get_accessible(view->m_wxwindow);
    g_object_ref(object);
    frame->Destroy();
    ASSERT_TRUE(WaitUntil([&] { return !wxTopLevelWindows.Find(frame); }, 5000));
    AtkStateSet* states = atk_object_ref_state_set(object);
    ASSERT_NE(states, nullptr);
    EXPECT_TRUE(atk_state_set_contains_state(states, ATK_STATE_DEFUNCT));
    g_object_unref(states);
    EXPECT_EQ(atk_text_get_character_count(ATK_TEXT(object)), 0);
    EXPECT_EQ(Take(atk_text_get_text(ATK_TEXT(object), 0, -1)), "");
    g_object_unref(object);
}
