// Typed commands: echo, sending, the command history and keys pressed in the output pane.
#include "mainframe/Ids.h"
#include "mainframe/Ombrel.h"
#include "output/OutputView.h"

#include <wx/statusbr.h>
#include <wx/textctrl.h>

void Ombrel::OnInputEnter(wxCommandEvent&)
{
    if (EnterTypedLine(m_input->GetLineText(0))) m_input->Clear();
    m_input->SetFocus();
}

// A failure is shown in the status bar.
bool Ombrel::SendLine(const wxString& line)
{
    if (m_session->SendLine(line)) {
        m_statusBar->SetStatusText(wxEmptyString, 1);
        return true;
    }
    m_statusBar->SetStatusText(_("The command could not be sent."), 1);
    return false;
}

void Ombrel::OnInputKeyDown(wxKeyEvent& event)
{
    wxString shown;
    bool moved;
    switch (event.GetKeyCode()) {
    case WXK_UP:
        moved = m_commandHistory.Older(m_input->GetValue(), shown);
        break;
    case WXK_DOWN:
        moved = m_commandHistory.Newer(shown);
        break;
    default:
        event.Skip();
        return;
    }
    if (moved) {
        m_input->ChangeValue(shown);
        m_input->SetInsertionPointEnd();
    }
}

// A key pressed in the output pane belongs to the command field, unless the pane uses it itself
// (copying, paging); a typed character goes on into the field.
void Ombrel::OnKeyDown(wxKeyEvent& event)
{
    if (OutputView::IsViewKey(event)) {
        event.Skip();
        return;
    }
    const bool typed = event.GetUnicodeKey() != WXK_NONE && !event.ControlDown() && !event.AltDown();
    if (typed) event.Skip();   // the character arrives as a char event: OnOutputChar
    m_input->SetFocus();
}

void Ombrel::OnOutputChar(wxKeyEvent& event)
{
    const wxChar typed = event.GetUnicodeKey();
    if (typed >= ' ') {
        m_input->SetFocus();
        m_input->SetInsertionPointEnd();
        m_input->WriteText(wxString(typed));
    }
}
