/*
 * A text control set up for writing Lua: the constructor gives it colours, margins, indentation
 * and keys. Three word lists feed the lexer, the last of them built from the client's table of
 * script functions. MarkError shows one error at a time, as a marker in the margin and a note
 * under the line, and MarkedLine finds it again through the marker. Each update of the display
 * looks for a bracket at the caret and lights its pair.
 */
#include "dialogs/LuaEditor.h"

#include "scripting/ScriptFunctions.h"

#include <algorithm>

namespace {

constexpr int kLineNumberMargin = 0;
constexpr int kMarkerMargin = 1;
// Numbered past the predefined styles, so that it changes none of them.
constexpr int kErrorStyle = wxSTC_STYLE_LASTPREDEFINED + 1;   // the annotation under an error's line

const char kLuaKeywords[] = "and break do else elseif end false for function goto if in local nil not or repeat "
                            "return then true until while";
// The lexer reads "string.find" as one word.
const char kLuaLibrary[] = "assert error ipairs next pairs pcall print rawequal rawget rawlen rawset select "
                           "setmetatable getmetatable tonumber tostring type xpcall load string table math utf8 "
                           "coroutine string.byte string.char string.find string.format string.gmatch string.gsub "
                           "string.len string.lower string.match string.rep string.reverse string.sub string.upper "
                           "table.concat table.insert table.move table.pack table.remove table.sort table.unpack "
                           "math.abs math.ceil math.floor math.fmod math.huge math.max math.maxinteger math.min "
                           "math.random math.sqrt math.tointeger math.type utf8.char utf8.codepoint utf8.len "
                           "coroutine.create coroutine.resume coroutine.wrap coroutine.yield";

// Joins the names with spaces, the form in which SetKeyWords takes a list; a function added to the
// table is coloured without a change here.
wxString ClientWords()
{
    wxString words;
    for (std::size_t i = 0; i < kScriptFunctionCount; ++i) words << kScriptFunctions[i].name << ' ';
    return words;
}

} // namespace

LuaEditor::LuaEditor(wxWindow* parent, wxWindowID id, const wxSize& size)
    : wxStyledTextCtrl(parent, id, wxDefaultPosition, size)
{
    const wxFont font(wxFontInfo(10).Family(wxFONTFAMILY_TELETYPE));
    StyleSetFont(wxSTC_STYLE_DEFAULT, font);
    // Copies the default style, font included, to all the others. It must come before the colours
    // below, which it would wipe out.
    StyleClearAll();
    SetLexer(wxSTC_LEX_LUA);
    // Lists 0, 1 and 2 come out of the lexer as the styles WORD, WORD2 and WORD3, coloured below.
    SetKeyWords(0, kLuaKeywords);
    SetKeyWords(1, kLuaLibrary);
    SetKeyWords(2, ClientWords());
    const struct
    {
        int style;
        wxColour colour;
        bool bold;
    } colours[] = {
        {wxSTC_LUA_COMMENT, wxColour(0, 128, 0), false},       {wxSTC_LUA_COMMENTLINE, wxColour(0, 128, 0), false},
        {wxSTC_LUA_COMMENTDOC, wxColour(0, 128, 0), false},    {wxSTC_LUA_NUMBER, wxColour(160, 80, 0), false},
        {wxSTC_LUA_WORD, wxColour(0, 0, 192), true},           {wxSTC_LUA_WORD2, wxColour(0, 96, 160), false},
        {wxSTC_LUA_WORD3, wxColour(128, 0, 160), true},        {wxSTC_LUA_STRING, wxColour(176, 0, 0), false},
        {wxSTC_LUA_CHARACTER, wxColour(176, 0, 0), false},     {wxSTC_LUA_LITERALSTRING, wxColour(176, 0, 0), false},
        {wxSTC_LUA_STRINGEOL, wxColour(176, 0, 0), false},     {wxSTC_LUA_OPERATOR, wxColour(64, 64, 64), true},
    };
    for (const auto& each : colours) {
        StyleSetForeground(each.style, each.colour);
        StyleSetBold(each.style, each.bold);
    }
    StyleSetBackground(wxSTC_STYLE_BRACELIGHT, wxColour(200, 230, 255));
    StyleSetBold(wxSTC_STYLE_BRACELIGHT, true);
    StyleSetBackground(wxSTC_STYLE_BRACEBAD, wxColour(255, 200, 200));

    SetMarginType(kLineNumberMargin, wxSTC_MARGIN_NUMBER);
    // Wide enough for line numbers of four digits, with some room to spare.
    SetMarginWidth(kLineNumberMargin, TextWidth(wxSTC_STYLE_LINENUMBER, "_9999"));
    SetMarginType(kMarkerMargin, wxSTC_MARGIN_SYMBOL);
    SetMarginWidth(kMarkerMargin, 14);
    // The mask has one bit for each marker number, so this margin draws the error marker alone.
    SetMarginMask(kMarkerMargin, 1 << kErrorMarker);
    MarkerDefine(kErrorMarker, wxSTC_MARK_CIRCLE, wxColour(160, 0, 0), wxColour(230, 40, 40));
    StyleSetForeground(kErrorStyle, wxColour(160, 0, 0));
    StyleSetBackground(kErrorStyle, wxColour(255, 235, 235));
    StyleSetFont(kErrorStyle, font);
    AnnotationSetVisible(wxSTC_ANNOTATION_BOXED);

    // Tab in a line's leading space indents by steps of 2; further along it fills with spaces to
    // the next multiple of 4. Backspace in the leading space takes an indent back.
    SetTabWidth(4);
    SetUseTabs(false);
    SetIndent(2);
    SetTabIndents(true);
    SetBackSpaceUnIndents(true);
    Bind(wxEVT_STC_UPDATEUI, &LuaEditor::OnUpdateUi, this);
    // Tab indents here, as in every code editor; Ctrl+Tab (with Shift, backwards) leaves the editor, as it
    // leaves the toolkit's own multi-line fields, so that the keyboard is never caught in it.
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_TAB && event.ControlDown() && !event.AltDown())
            Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
        else
            event.Skip();
    });
}

void LuaEditor::MarkError(int line, const wxString& message)
{
    // The earlier error goes first, so that at most one is marked; an empty message therefore just
    // clears it.
    MarkerDeleteAll(kErrorMarker);
    AnnotationClearAll();
    if (message.empty()) return;
    // Lines are counted from 1 by the caller and from 0 by the control, and a number outside the
    // text is brought to its nearest end: in a text of 10 lines, 12 gives 9 and 0 gives 0.
    const int at = std::max(0, std::min(line, GetLineCount()) - 1);
    MarkerAdd(at, kErrorMarker);
    AnnotationSetText(at, message);
    AnnotationSetStyle(at, kErrorStyle);
    EnsureVisibleEnforcePolicy(at);
    // Puts the line near the middle: index 50 on a screen of 20 lines scrolls to 40, and index 3
    // stays at the top with 0.
    ScrollToLine(std::max(0, at - LinesOnScreen() / 2));
}

int LuaEditor::MarkedLine()
{
    // Asks the marker, not a stored number, because markers move with their lines as the text is
    // edited. The answer counts from 1, leaving 0 to mean no error.
    const int line = MarkerNext(0, 1 << kErrorMarker);
    return line < 0 ? 0 : line + 1;
}

// The bracket beside the caret and its partner are lit; one without a partner is shown as wrong.
void LuaEditor::OnUpdateUi(wxStyledTextEvent& event)
{
    event.Skip();
    const int caret = GetCurrentPos();
    int at = wxSTC_INVALID_POSITION;
    // The later candidate wins, so the bracket before the caret is preferred: in "a)(b" with the
    // caret at 2, the one at 1 is lit. The range check covers the caret at either end of the text.
    for (const int candidate : {caret, caret - 1}) {
        if (candidate < 0 || candidate >= GetLength()) continue;
        if (wxString("()[]{}").Find(static_cast<wxChar>(GetCharAt(candidate))) != wxNOT_FOUND) at = candidate;
    }
    if (at == wxSTC_INVALID_POSITION) {
        // Puts out the light left from the last position once the caret has moved away from
        // brackets.
        BraceHighlight(wxSTC_INVALID_POSITION, wxSTC_INVALID_POSITION);
        return;
    }
    const int partner = BraceMatch(at);
    if (partner == wxSTC_INVALID_POSITION)
        BraceBadLight(at);
    else
        BraceHighlight(at, partner);
}
