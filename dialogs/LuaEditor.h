#pragma once

#include <wx/stc/stc.h>

// The script editor's text: Lua in colours, in a fixed-width font, with line numbers and the bracket that
// matches the one beside the caret lit up. A script's error is marked on its line, with the message shown
// below it; the mark moves with its line as the text is edited.
class LuaEditor : public wxStyledTextCtrl
{
public:
    LuaEditor(wxWindow* parent, wxWindowID id, const wxSize& size);

    // Marks the error at line (from 1; beyond the text, the last line); an empty message clears it.
    void MarkError(int line, const wxString& message);
    void ClearError() { MarkError(0, wxString()); }
    // The line marked (from 1), 0 for none.
    int MarkedLine();

    static constexpr int kErrorMarker = 1;

private:
    void OnUpdateUi(wxStyledTextEvent& event);
};
