#pragma once

#include <wx/event.h>
#include <wx/scrolwin.h>
#include <wx/textctrl.h>

// Raised (as a wxCommandEvent carrying the view's id) after text was appended.
wxDECLARE_EVENT(EVT_OUTPUT_CONTENT_INSERTED, wxCommandEvent);

// A read-only pane for server text. It offers the text-control calls the program uses, with
// wxTextCtrl's names and meanings. Positions count characters, each line end counting as one.
// The insertion point is always the end of the text: the pane is read-only.
class OutputView : public wxScrolledCanvas
{
public:
    OutputView();
    OutputView(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = 0);
    ~OutputView() override;
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0);

    // Writes text in the default style. LF, CR LF and a lone CR end a line.
    void AppendText(const wxString& text);
    // Ends the current line.
    void Newline();
    // Only the text and background colours are used; the pane has a single font (SetFont).
    bool SetDefaultStyle(const wxTextAttr& style);
    const wxTextAttr& GetDefaultStyle() const;
    void Clear();

    void ShowPosition(long pos);
    long GetInsertionPoint() const;
    wxTextPos GetLastPosition() const;
    wxString GetValue() const;
    wxString GetRange(long from, long to) const;
    int GetNumberOfLines() const;
    wxString GetLineText(long lineNo) const;
    // Fills the text and background colour at a position; false when the position holds no character.
    bool GetStyle(long position, wxTextAttr& style);
    bool SetFont(const wxFont& font) override;

    // Whether the pane handles this key itself (copying, paging); other keys belong to the command field.
    static bool IsViewKey(const wxKeyEvent& event);

    // True while the view shows the end of the text and so follows new text.
    bool IsFollowingEnd() const;

    // Selection, as in wxTextCtrl.
    void SetSelection(long from, long to);
    void GetSelection(long* from, long* to) const;
    wxString GetStringSelection() const;
    void SelectAll();
    void Copy();

private:
    void Init();

    class Impl;
    Impl* m_impl = nullptr;
};
