#pragma once

#include "dialogs/dialogbase.h"

class CustomPalette;
class SettingsStore;

// The player's sixteen colours as labelled colour pickers (ids 10047-10062, in CustomPalette's order).
//
// The pickers start from the saved palette, or the table's colours when none is saved. OK saves all
// sixteen under "/Colours/" (a failed save is told, naming the file, and the dialog stays open); Cancel
// and the close box keep what was saved. "Defaults" puts the table's colours back in the pickers;
// "Save Colour Preset" and "Load Colour Preset" write and read a preset file the player chooses, and a
// file that cannot be read is named in a message and changes nothing.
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
    void ShowPalette(const CustomPalette& palette);

    SettingsStore* m_config;
};
