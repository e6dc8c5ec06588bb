#pragma once

#include "dialogs/dialogbase.h"

class wxStaticText;

// The About box: the program's name, release stage and build stamp, the credits, and OK.
class AboutOmbrel : public OmbrelDialog
{
    wxDECLARE_DYNAMIC_CLASS(AboutOmbrel);

public:
    AboutOmbrel();
    AboutOmbrel(wxWindow* parent, wxWindowID id = 10084, const wxString& caption = _("About Ombrel"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id = 10084, const wxString& caption = _("About Ombrel"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
    void Init();
    void CreateControls() override;

    // "Ombrel Alpha - Built " and the compiler's date and time stamps, e.g. "Apr 16 2009 07:21:13".
    static wxString VersionLine();

private:
    wxStaticText* m_versionText;
};
