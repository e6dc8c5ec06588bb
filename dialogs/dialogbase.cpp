/*
 * Gives the program's dialogs a common way to open: a derived Create calls CreateFitted, which
 * makes the window, has the derived class fill it through CreateControls, then names, fits and
 * centres the result.
 */
#include "dialogs/dialogbase.h"

#include "dialogs/AccessibleNames.h"

#include <wx/button.h>
#include <wx/sizer.h>

wxBitmap OmbrelDialog::GetBitmapResource(const wxString&)
{
    return wxNullBitmap;
}

wxIcon OmbrelDialog::GetIconResource(const wxString&)
{
    return wxNullIcon;
}

bool OmbrelDialog::ShowToolTips()
{
    return true;
}

bool OmbrelDialog::CreateFitted(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style)) return false;
    // The later steps need the controls to exist: naming walks them, FindWindow looks for the OK
    // button, and the size comes from the sizer set here. Centring is last because fitting changes
    // the size.
    CreateControls();
    NameControlsByTheirLabels(this);
    SpeakAsDialog(*this);
    // Enter in any field confirms the dialog, as players expect.
    if (auto* ok = dynamic_cast<wxButton*>(FindWindow(wxID_OK))) {
        ok->SetDefault();
        SetAffirmativeId(wxID_OK);
    }
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

wxSizer* OmbrelDialog::OkCancelButtons()
{
    auto* buttons = new wxStdDialogButtonSizer;
    auto* ok = new wxButton(this, wxID_OK, _("&OK"));
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->Realize();
    return buttons;
}
