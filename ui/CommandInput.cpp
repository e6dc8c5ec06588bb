// Typed commands: echo, sending, the command history and keys pressed in the output pane.
#include "output/OutputView.h"
#include "ui/FindBar.h"
#include "ui/GamePanel.h"
#include "ui/Ids.h"
#include "ui/KeyEventName.h"

#include <wx/clipbrd.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

// GTK's single-line field keeps no more than this many characters and drops the rest of a paste
// without a word.
constexpr size_t kCommandFieldLimit = 65534;

bool ClipboardText(wxString& text)
{
    wxClipboardLocker lock;
    wxTextDataObject data;
    if (!lock || !wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || !wxTheClipboard->GetData(data)) return false;
    text = data.GetText();
    return true;
}

} // namespace

void GamePanel::OnInputEnter(wxCommandEvent&)
{
    SendCommandField();
    m_input->SetFocus();
}

void GamePanel::SendCommandField()
{
    if (EnterTypedLine(m_input->GetLineText(0))) m_input->Clear();
    // Back to the game's latest text, where the echo or the note about the command stands.
    m_output->ShowPosition(m_output->GetLastPosition());
}

// A paste with line ends is what the player would have typed line by line: each ended line is sent as
// a command, and what follows the last line end stays in the field. A paste the field cannot hold is
// refused with a note rather than cut.
void GamePanel::OnInputPaste(wxClipboardTextEvent& event)
{
    wxString pasted;
    if (!ClipboardText(pasted)) {
        event.Skip();
        return;
    }
    long from = 0, to = 0;
    m_input->GetSelection(&from, &to);
    const wxString before = m_input->GetValue();
    std::vector<wxString> lines = SplitPastedLines(before.Left(from) + pasted + before.Mid(to));
    const wxString rest = lines.back();
    lines.pop_back();
    if (rest.length() > kCommandFieldLimit) {
        WriteNote(wxString::Format(_("Nothing was pasted: a line of %zu characters is longer than the %zu the "
                                     "command field holds."),
                                   rest.length(), kCommandFieldLimit));
        return;
    }
    if (lines.empty()) {
        event.Skip();
        return;
    }
    if (!SendPastedLines(lines)) return;
    m_input->ChangeValue(rest);
    m_input->SetInsertionPointEnd();
    m_output->ShowPosition(m_output->GetLastPosition());
}

bool GamePanel::SendPastedLines(const std::vector<wxString>& lines)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        // An empty pasted line is sent empty, never taken as "repeat the last command".
        const bool sent = lines[i].empty() ? m_game->SendTyped(lines[i]) : EnterTypedLine(lines[i]);
        if (!sent) {
            WriteNote(wxString::Format(_("%zu of the %zu pasted lines were not sent."), lines.size() - i,
                                       lines.size()));
            return false;
        }
    }
    return true;
}

// A password is neither shown nor kept in the command history.
void GamePanel::OnPasswordEnter(wxCommandEvent&) { SendPassword(m_passwordInput->GetValue()); }

// A password ends at a line end. A paste that holds one sends what comes before it as the password; what
// follows is dropped, as sent from the masked field it would be neither shown nor logged.
void GamePanel::OnPasswordPaste(wxClipboardTextEvent& event)
{
    wxString pasted;
    if (!ClipboardText(pasted) || pasted.find_first_of("\r\n") == wxString::npos) {
        event.Skip();
        return;
    }
    long from = 0, to = 0;
    m_passwordInput->GetSelection(&from, &to);
    const wxString before = m_passwordInput->GetValue();
    const std::vector<wxString> lines = SplitPastedLines(before.Left(from) + pasted + before.Mid(to));
    SendPassword(lines.front());
    if (std::any_of(lines.begin() + 1, lines.end(), [](const wxString& line) { return !line.empty(); }))
        WriteNote(_("Only the pasted password's first line was sent: what followed its line end was dropped."));
}

void GamePanel::SendPassword(const wxString& typed)
{
    if (!m_game->Wire().SendCommand(SplitPastedLines(typed).front())) return;
    m_passwordInput->Clear();
}

void GamePanel::GamePasswordMode(bool on)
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

void GamePanel::OnInputKeyDown(wxKeyEvent& event)
{
    wxString shown;
    bool moved;
    const bool control = event.GetModifiers() == wxMOD_CONTROL;
    switch (event.GetKeyCode()) {
    case WXK_UP:
        moved = control ? m_commandHistory.OlderStartingWith(m_input->GetValue(), shown)
                        : m_commandHistory.Older(m_input->GetValue(), shown);
        break;
    case WXK_DOWN:
        moved = control ? m_commandHistory.NewerStartingWith(m_input->GetValue(), shown) : m_commandHistory.Newer(shown);
        break;
    // Tab completes a word; with no word before the caret it moves on as usual.
    case WXK_TAB:
        if ((event.GetModifiers() & ~wxMOD_SHIFT) || !CompleteWord(event.ShiftDown() ? -1 : 1)) event.Skip();
        return;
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

bool GamePanel::CompleteWord(int direction)
{
    const wxString text = m_input->GetValue();
    const size_t caret = static_cast<size_t>(std::max(m_input->GetInsertionPoint(), 0L));
    if (m_completion.Continues(text, caret)) {
        m_completion.Step(direction);
    } else {
        if (TabCompletion::WordStart(text, caret) == caret) return false;
        m_recentWords.CatchUp(m_output->Buffer());
        // A word with nothing to complete it keeps the keyboard in the field.
        if (!m_completion.Start(text, caret, m_recentWords, direction)) return true;
    }
    m_input->ChangeValue(m_completion.Text());
    m_input->SetInsertionPoint(static_cast<long>(m_completion.Caret()));
    return true;
}

// A key a script bound comes first. Nothing is taken while the game hides what is typed: a password may be
// typed on the keypad.
void GamePanel::OnCharHook(wxKeyEvent& event)
{
    const std::string name = m_passwordInput->IsShown() ? std::string() : KeyEventName(event);
    if (!name.empty() && m_game->PressKey(name)) return;
    if (!m_findBar->TakeKey(event)) event.Skip();
}

void GamePanel::SwitchKeyboard()
{
    if (wxWindow::FindFocus() == m_output)
        FocusInput();
    else
        m_output->SetFocus();
}

// A character typed while the output pane has the focus goes on in the command field; every other
// key (Ctrl+C, paging, a modifier on its own) stays with the pane.
void GamePanel::OnOutputChar(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE) {
        FocusInput();
        return;
    }
    const wxChar typed = event.GetUnicodeKey();
    if (typed >= ' ' && !(event.GetModifiers() & ~wxMOD_SHIFT)) {
        m_input->SetFocus();
        m_input->SetInsertionPointEnd();
        m_input->WriteText(wxString(typed));
    }
}
