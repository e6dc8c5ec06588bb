#include "filters/grepsed.h"

#include <wx/msgdlg.h>
#include <wx/intl.h>
#include <wx/tokenzr.h>

void grep(const wxString& text, const wxString& search, wxString* result)
{
    // Both delimiters are white space, so the tokenizer skips empty lines by itself.
    wxStringTokenizer lines(text, "\r\n");
    while (lines.HasMoreTokens()) {
        const wxString line = lines.GetNextToken();
        if (line.Find(search) != wxNOT_FOUND) *result += line;
    }
}

void sed(wxString* text, const wxString& pattern, wxString* /*reserved*/)
{
    // Empty fields count, but trailing slashes add none: "s/a/b/" has three fields like "s/a/b".
    wxStringTokenizer fields(pattern, "/", wxTOKEN_RET_EMPTY);
    if (fields.CountTokens() != 3) {
        wxMessageBox(_("Malformed sed pattern"), "Message");
        return;
    }
    fields.GetNextToken();   // the command letter, whatever it is
    const wxString oldText = fields.GetNextToken();
    const wxString newText = fields.GetNextToken();
    if (!oldText.empty()) text->Replace(oldText, newText, true);
}
