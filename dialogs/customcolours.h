#pragma once

#include "dialogs/dialogbase.h"

#include <wx/colour.h>

// A view of a sixteen-colour palette: labelled colour pickers with their starting colours and three
// preset buttons. It keeps nothing: every opening starts from the table below, and no setting is read or
// written.
class CustomColours : public OmbrelDialog
{
    wxDECLARE_DYNAMIC_CLASS(CustomColours);

public:
    struct Entry
    {
        const char* label;
        wxWindowID pickerId;
        unsigned char red, green, blue;
    };
    // In the order they are laid out, two to a row.
    static const Entry Palette[16];

    CustomColours();
    CustomColours(wxWindow* parent, wxWindowID id = 10046, const wxString& caption = _("Custom Colours"),
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                  long style = wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id = 10046, const wxString& caption = _("Custom Colours"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                long style = wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
    void Init();
    void CreateControls() override;
};
