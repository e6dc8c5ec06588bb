#pragma once

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/icon.h>

class wxSizer;

// What every dialog of the program has in common: it keeps its events to itself, is fitted to its layout
// (the size its opener asks for is replaced, and the layout's size is the minimum) and centred, and has no
// pictures of its own. Its OK button, if it has one, is the default button.
class OmbrelDialog : public wxDialog
{
public:
    wxBitmap GetBitmapResource(const wxString& name);
    wxIcon GetIconResource(const wxString& name);
    static bool ShowToolTips();

protected:
    // Creates the window, runs CreateControls, fits the dialog to its sizer and centres it.
    bool CreateFitted(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                      const wxSize& size, long style);
    virtual void CreateControls() = 0;
    // The "&OK" (the default) and "&Cancel" buttons, laid out as the desktop lays them.
    wxSizer* OkCancelButtons();
};
