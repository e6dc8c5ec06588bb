// The main window's own commands: exit, the sub-window, the font and following new text.
#include "output/OutputView.h"
#include "ui/Ids.h"
#include "ui/Ombrel.h"
#include "ui/ToolPicture.h"
#include "ui/WindowSettings.h"

#include <wx/button.h>
#include <wx/fontdlg.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

void Ombrel::OnMenuitem1Click(wxCommandEvent&) { Close(false); }

void Ombrel::OnMenuitem2Click(wxCommandEvent&) { ToggleSubWindow(); }

void Ombrel::OnTool5Click(wxCommandEvent&)
{
    ToggleSubWindow();
    SetSubWindowToolPicture(IsSubWindowShown() ? "images/view_remove.png" : "images/view_bottom.png");
}

bool Ombrel::IsSubWindowShown() const { return m_splitter->IsSplit(); }

void Ombrel::ToggleSubWindow()
{
    const bool show = !IsSubWindowShown();
    if (show) {
        m_splitter->SplitHorizontally(m_output, m_subWindow, -(m_subWindowHeight + m_splitter->GetSashSize()));
    } else {
        m_subWindowHeight = m_subWindow->GetSize().GetHeight();
        m_splitter->Unsplit(m_subWindow);
    }
    if (!show) m_capture.reset();   // a hidden pane captures nothing; Apply starts again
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
    const wxFont font = wxGetFontFromUser(m_output, m_output->GetFont(), wxEmptyString);
    if (!font.IsOk()) return;
    // A console has one font: the whole pane takes it, and colour resets from the server keep it.
    m_output->SetFont(font);
    UpdateWindowSize();
    m_output->SetDefaultStyle(wxTextAttr(wxColour(255, 255, 255), wxColour(0, 0, 0)));
    WriteFont(m_config->Config(), OutputFontKey, font);
    SaveSettingsOrReport(*m_config);
}

void Ombrel::OnTextctrlContentInserted(wxCommandEvent&)
{
    // A player reading back through the scrollback is not pulled down by new text.
    if (m_output->IsFollowingEnd()) m_output->ShowPosition(m_output->GetInsertionPoint());
}

void Ombrel::OnApplyClick(wxCommandEvent&)
{
    m_capture.reset();   // the capture before ends here, wherever its replay had come to
    m_capture = std::make_unique<PaneFilter>(*m_subWindow, m_subWindowFilter->GetValue(), m_palette);
    m_capture->Follow(m_session->History());
}

void Ombrel::SetMaxLines(size_t lines)
{
    m_output->SetMaxLines(lines);
    m_subWindow->SetMaxLines(lines);
    m_session->History().SetMaxLines(lines);
}

size_t Ombrel::GetMaxLines() const { return m_output->GetMaxLines(); }
