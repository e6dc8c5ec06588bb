// Interim implementation: keeps the text in one string and draws nothing clever.
#include "output/OutputView.h"

#include <wx/clipbrd.h>
#include <wx/dcclient.h>

#include <vector>

wxDEFINE_EVENT(EVT_OUTPUT_CONTENT_INSERTED, wxCommandEvent);

class OutputView::Impl
{
public:
    wxString text;
    std::vector<std::pair<wxColour, wxColour>> colours;
    wxTextAttr defaultStyle{*wxWHITE, *wxBLACK};
    long selFrom = 0, selTo = 0;
    bool following = true;
};

OutputView::OutputView() { Init(); }

OutputView::OutputView(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    Create(parent, id, pos, size, style);
}

OutputView::~OutputView() { delete m_impl; }

void OutputView::Init() { m_impl = new Impl; }

bool OutputView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    return wxScrolledCanvas::Create(parent, id, pos, size, style | wxVSCROLL);
}

void OutputView::AppendText(const wxString& text)
{
    for (size_t i = 0; i < text.length(); ++i) {
        wxUniChar c = text[i];
        if (c == '\r') {
            if (i + 1 < text.length() && text[i + 1] == '\n') continue;
            c = '\n';
        }
        m_impl->text += c;
        m_impl->colours.emplace_back(m_impl->defaultStyle.GetTextColour(),
                                     m_impl->defaultStyle.GetBackgroundColour());
    }
    Refresh();
    wxCommandEvent event(EVT_OUTPUT_CONTENT_INSERTED, GetId());
    event.SetEventObject(this);
    ProcessWindowEvent(event);
}

void OutputView::Newline() { AppendText("\n"); }

bool OutputView::SetDefaultStyle(const wxTextAttr& style)
{
    if (style.HasTextColour()) m_impl->defaultStyle.SetTextColour(style.GetTextColour());
    if (style.HasBackgroundColour()) m_impl->defaultStyle.SetBackgroundColour(style.GetBackgroundColour());
    return true;
}

const wxTextAttr& OutputView::GetDefaultStyle() const { return m_impl->defaultStyle; }

void OutputView::Clear()
{
    m_impl->text.clear();
    m_impl->colours.clear();
    Refresh();
}

void OutputView::ShowPosition(long) {}
long OutputView::GetInsertionPoint() const { return GetLastPosition(); }
wxTextPos OutputView::GetLastPosition() const { return static_cast<wxTextPos>(m_impl->text.length()); }
wxString OutputView::GetValue() const { return m_impl->text; }
wxString OutputView::GetRange(long from, long to) const { return m_impl->text.Mid(from, to - from); }

int OutputView::GetNumberOfLines() const { return static_cast<int>(m_impl->text.Freq('\n')) + 1; }

wxString OutputView::GetLineText(long lineNo) const
{
    wxArrayString lines = wxSplit(m_impl->text, '\n', '\0');
    return lineNo >= 0 && static_cast<size_t>(lineNo) < lines.size() ? lines[lineNo] : wxString();
}

bool OutputView::GetStyle(long position, wxTextAttr& style)
{
    if (position < 0 || static_cast<size_t>(position) >= m_impl->colours.size()) return false;
    style.SetTextColour(m_impl->colours[position].first);
    style.SetBackgroundColour(m_impl->colours[position].second);
    return true;
}

bool OutputView::SetFont(const wxFont& font) { return wxScrolledCanvas::SetFont(font); }
bool OutputView::IsFollowingEnd() const { return m_impl->following; }

void OutputView::SetSelection(long from, long to)
{
    if (from == -1 && to == -1) { from = 0; to = GetLastPosition(); }
    m_impl->selFrom = from;
    m_impl->selTo = to;
}

void OutputView::GetSelection(long* from, long* to) const
{
    *from = m_impl->selFrom;
    *to = m_impl->selTo;
}

wxString OutputView::GetStringSelection() const { return GetRange(m_impl->selFrom, m_impl->selTo); }
void OutputView::SelectAll() { SetSelection(-1, -1); }

void OutputView::Copy()
{
    if (wxTheClipboard->Open()) {
        wxTheClipboard->SetData(new wxTextDataObject(GetStringSelection()));
        wxTheClipboard->Close();
    }
}

bool OutputView::IsViewKey(const wxKeyEvent& event)
{
    return event.ControlDown() || event.GetKeyCode() == WXK_PAGEUP || event.GetKeyCode() == WXK_PAGEDOWN;
}
