// Typed commands: echo, sending, the command history and keys pressed in the output pane.
#include "mainframe/Ids.h"
#include "mainframe/Ombrel.h"
#include "output/OutputView.h"

#include <wx/statusbr.h>
#include <wx/textctrl.h>

void Ombrel::OnInputEnter(wxCommandEvent&)
{
    const wxString command = m_input->GetLineText(0);
    const wxString line = command + "\n";
    m_output->AppendText(line);
    m_output->ShowPosition(m_output->GetLastPosition());   // back to the game's latest text
    LogCommand(command);
    // Only an established connection takes commands; otherwise the text waits in the field.
    if (!m_session->IsConnected()) return;
    if (!SendLine(line)) return;
    m_commandHistory.Add(command);
    m_input->Clear();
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
    // Paging reads back through the game's text without leaving the command field.
    case WXK_PAGEUP: case WXK_NUMPAD_PAGEUP:
        m_output->ScrollPages(-1);
        return;
    case WXK_PAGEDOWN: case WXK_NUMPAD_PAGEDOWN:
        m_output->ScrollPages(1);
        return;
    default:
        event.Skip();
        return;
    }
    if (moved) {
        m_input->ChangeValue(shown);
        m_input->SetInsertionPointEnd();
    }
}

// A character typed while the output pane has the focus goes on in the command field; every other
// key (Ctrl+C, paging, a modifier on its own) stays with the pane.
void Ombrel::OnOutputChar(wxKeyEvent& event)
{
    const wxChar typed = event.GetUnicodeKey();
    if (typed >= ' ' && !(event.GetModifiers() & ~wxMOD_SHIFT)) {
        m_input->SetFocus();
        m_input->SetInsertionPointEnd();
        m_input->WriteText(wxString(typed));
    }
}
