// What the client itself writes into the output pane, in colours of its own so that the player can
// tell it from the game's text.
#include "mainframe/Ombrel.h"
#include "output/OutputView.h"

namespace {

const wxColour kNoteColour(255, 160, 64);

} // namespace

void Ombrel::WriteNote(const wxString& note)
{
    const long end = m_output->GetLastPosition();
    if (end > 0 && m_output->GetRange(end - 1, end) != "\n") m_output->Newline();
    WriteInColour(note, kNoteColour);
    m_output->Newline();
}

void Ombrel::WriteInColour(const wxString& text, const wxColour& colour)
{
    const wxTextAttr serverStyle = m_output->GetDefaultStyle();
    m_output->SetDefaultStyle(wxTextAttr(colour, m_output->GetBackgroundColour()));
    m_output->AppendText(text);
    m_output->SetDefaultStyle(serverStyle);
}
