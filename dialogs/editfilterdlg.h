#pragma once

#include "dialogs/dialogbase.h"

// The filter script editor: a tree of script names, a name field, a script field and a group chooser.
// It is a layout only: it starts with one sample entry, stores nothing, and OK and Cancel both just
// close it.
class editFilterDlg : public OmbrelDialog
{
    wxDECLARE_DYNAMIC_CLASS(editFilterDlg);

public:
    editFilterDlg();
    editFilterDlg(wxWindow* parent, wxWindowID id = 10037, const wxString& caption = _("Filter Edit"),
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                  long style = wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id = 10037, const wxString& caption = _("Filter Edit"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                long style = wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
    void Init();
    void CreateControls() override;
};
