// What the client itself writes into the output pane, in colours of its own so that the player can
// tell it from the game's text.
#include "output/OutputView.h"
#include "ui/GamePanel.h"

namespace {

const wxColour kNoteColour(255, 160, 64);
const wxColour kEchoColour(150, 190, 255);

uint32_t PackedRgb(const wxColour& c) { return (uint32_t(c.Red()) << 16) | (uint32_t(c.Green()) << 8) | c.Blue(); }

} // namespace

void GamePanel::ShowHeldText()
{
    if (m_scriptedOutput) m_scriptedOutput->Flush();
}

void GamePanel::WriteNote(const wxString& note)
{
    ShowHeldText();
    const long end = m_output->GetLastPosition();
    if (end > 0 && m_output->GetRange(end - 1, end) != "\n") m_output->Newline();
    WriteInColour(note, kNoteColour);
    m_output->Newline();
}

void GamePanel::WriteInColour(const wxString& text, const wxColour& colour)
{
    // The game's style (bold, underline ...) neither shows in the client's text nor is lost for the
    // game's next text.
    ShowHeldText();
    const TextStyle serverStyle = m_output->GetTextStyle();
    m_output->SetTextStyle(TextStyle(PackedRgb(colour), PackedRgb(m_output->GetBackgroundColour())));
    m_output->AppendText(text);
    m_output->SetTextStyle(serverStyle);
}

void GamePanel::EchoCommand(const wxString& command)
{
    WriteInColour(command, kEchoColour);
    m_output->Newline();
}

void GamePanel::GameNote(const wxString& note) { WriteNote(note); }

void GamePanel::GameEcho(const wxString& command) { EchoCommand(command); }
