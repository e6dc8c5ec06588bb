// Typed commands: echo, sending, the command history and keys pressed in the output pane.
#include "mainframe/Ids.h"
#include "mainframe/Ombrel.h"
#include "output/OutputView.h"

#include <wx/statusbr.h>
#include <wx/textctrl.h>

void Ombrel::OnInputEnter(wxCommandEvent&)
{
    if (EnterTypedLine(m_input->GetLineText(0))) m_input->Clear();
    // Back to the game's latest text, where the echo or the note about the command stands.
    m_output->ShowPosition(m_output->GetLastPosition());
    m_input->SetFocus();
}

// The player's aliases see a typed command first; what they do not take goes to the game as typed.
bool Ombrel::SendTypedCommand(const wxString& command)
{
    if (m_session->IsConnected() && m_scripts->OnCommand(command)) {
        if (m_preferences.localEcho) EchoCommand(command);
        LogCommand(command);
        return true;
    }
    if (!m_session->SendCommand(command)) {
        m_statusBar->SetStatusText(_("The command could not be sent."), 1);
        return false;
    }
    m_statusBar->SetStatusText(wxEmptyString, 1);
    if (m_preferences.localEcho) EchoCommand(command);
    LogCommand(command);
    return true;
}

// What a script sends is not echoed: the player sees the command they typed.
void Ombrel::SendCommand(const wxString& command)
{
    if (!m_session->SendCommand(command)) m_statusBar->SetStatusText(_("The command could not be sent."), 1);
}

// A password is neither shown nor kept in the command history.
void Ombrel::OnPasswordEnter(wxCommandEvent&)
{
    if (!m_session->SendCommand(m_passwordInput->GetValue())) return;
    m_passwordInput->Clear();
}

void Ombrel::SessionPasswordMode(bool on)
{
    wxTextCtrl* hidden = on ? m_input : m_passwordInput;
    wxTextCtrl* shown = on ? m_passwordInput : m_input;
    const bool hadFocus = wxWindow::FindFocus() == hidden;
    hidden->Hide();
    shown->Show();
    if (!on) m_passwordInput->Clear();
    Layout();
    if (hadFocus) shown->SetFocus();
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
