/*
 * Sets up the main window in two steps, so a default-constructed one still needs Create() before
 * its output pane and settings store exist.
 */
#include "mainframe/Ombrel.h"

#include "app/OmbrelApp.h"
#include "output/OutputView.h"

wxIMPLEMENT_CLASS(Ombrel, wxFrame);

Ombrel::Ombrel() { Init(); }

Ombrel::Ombrel(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
               long style)
{
    Init();
    Create(parent, id, caption, pos, size, style);
}

Ombrel::~Ombrel() = default;

void Ombrel::Init() { m_output = nullptr; }

bool Ombrel::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                    const wxSize& size, long style)
{
    // The frame has to exist before CreateControls(), which passes it as parent to the pane; as
    // parent it also destroys the pane.
    wxFrame::Create(parent, id, caption, pos, size, style);
    CreateControls();
    Centre();
    return true;
}

void Ombrel::CreateControls()
{
    m_output = new OutputView(this, 10002);
    m_config = std::make_unique<SettingsStore>(GetExePathWithoutName() + "ombrel.cfg");
}
