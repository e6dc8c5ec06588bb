// The main window's own commands: exit, the sub-window, the font.
#include "dialogs/SettingsOwner.h"
#include "output/OutputView.h"
#include "ui/GamePanel.h"
#include "ui/Ids.h"
#include "ui/Ombrel.h"
#include "ui/ToolPicture.h"
#include "ui/WindowSettings.h"

#include <wx/button.h>
#include <wx/fontdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

void Ombrel::OnMenuitem1Click(wxCommandEvent&) { Close(false); }

void Ombrel::OnMenuitem2Click(wxCommandEvent&)
{
    GamePanel* game = CurrentGame();
    if (game->IsSubWindowShown()) m_subWindowHeight = game->SubWindow()->GetSize().GetHeight();
    game->ShowSubWindow(!game->IsSubWindowShown(), m_subWindowHeight);
    ShowSubWindowTools(game->IsSubWindowShown());
}

void Ombrel::OnTool5Click(wxCommandEvent& event)
{
    OnMenuitem2Click(event);
    SetSubWindowToolPicture(CurrentGame()->IsSubWindowShown() ? "images/view_remove.png" : "images/view_bottom.png");
}

// The sub-window's filter field and its Apply button stand in the tool bar while the tab in front shows it.
void Ombrel::ShowSubWindowTools(bool show)
{
    if (m_subWindowFilter->IsShown() == show) return;
    m_subWindowFilterLabel->Show(show);
    m_subWindowFilter->Show(show);
    m_applyButton->Show(show);
    m_toolBar->Realize();
}

void Ombrel::SetSubWindowToolPicture(const wxString& file)
{
    m_toolBar->SetToolNormalBitmap(ID_TOOL_TOGGLE_SUBWINDOW, PictureFileOrBuiltin(file));
}

void Ombrel::OnSetFontClick(wxCommandEvent&)
{
    GamePanel* current = CurrentGame();
    const wxFont font = wxGetFontFromUser(current->Output(), current->Output()->GetFont(), wxEmptyString);
    if (!font.IsOk()) return;
    // A console has one font: the whole pane takes it, and colour resets from the server keep it.
    m_panesFont = font;
    for (GamePanel* game : Games()) game->SetPanesFont(font);
    WriteFont(m_config->Config(), OutputFontKey, font);
    SaveSettingsOrReport(*m_config);
}

void Ombrel::OnApplyClick(wxCommandEvent&) { CurrentGame()->Capture(m_subWindowFilter->GetValue()); }

void Ombrel::SetMaxLines(size_t lines)
{
    m_maxLines = lines;
    for (GamePanel* game : Games()) game->SetMaxLines(lines);
}
