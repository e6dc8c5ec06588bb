#pragma once

#include "dialogs/dialogbase.h"

// The list of games and characters. It holds no data yet: the lists stay empty, their buttons do
// nothing, and neither OK nor Cancel changes anything. Not resizable.
class Connections : public OmbrelDialog
{
    wxDECLARE_DYNAMIC_CLASS(Connections);

public:
    Connections();
    Connections(wxWindow* parent, wxWindowID id = 10018, const wxString& caption = _("Connections"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(500, 300),
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id = 10018, const wxString& caption = _("Connections"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(500, 300),
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    void Init();
    void CreateControls() override;
};
