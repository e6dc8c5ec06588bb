#pragma once

#include "dialogs/dialogbase.h"
#include "text/CustomPalette.h"

class SettingsStore;

// The player's sixteen colours as labelled colour pickers (ids 10047-10062, in CustomPalette's order).
//
// The pickers start from the colours in use: the saved ones, and the standard colours where none is saved.
// OK saves the colours the player chose, those saved before and those changed, under "/Colours/", so that
// changing one colour changes that one only (a failed save is told, naming the file, and the dialog stays
// open); Cancel and the close box keep what was saved. "Defaults" puts the table's colours back in the
// pickers; "Save Colour Preset" and "Load Colour Preset" write and read a preset file the player chooses,
// and a file that cannot be read is named in a message and changes nothing.
class CustomColours : public OmbrelDialog
{
    wxDECLARE_DYNAMIC_CLASS(CustomColours);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr wxWindowID FirstPickerId = 10047;

    CustomColours();
    CustomColours(wxWindow* parent, wxWindowID id = 10046, const wxString& caption = _("Custom Colours"),
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                  long style = wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id = 10046, const wxString& caption = _("Custom Colours"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                long style = wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
    void Init();
    void CreateControls() override;

    // The colours the pickers show now.
    CustomPalette Shown() const;

    void OnSavePresetClick(wxCommandEvent& event);
    void OnLoadPresetClick(wxCommandEvent& event);
    void OnDefaultsClick(wxCommandEvent& event);
    void OnOkClick(wxCommandEvent& event);

private:
    // Shows the palette; the colours the pickers then show are chosen where the palette's are and where
    // the player changes them.
    void ShowPalette(const CustomPalette& palette);

    CustomPalette m_shown;
    SettingsStore* m_config;
};
