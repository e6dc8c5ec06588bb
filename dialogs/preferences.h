#pragma once

#include "dialogs/dialogbase.h"

class SettingsStore;
class wxCheckBox;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

// The player's eight settings, read from the settings store when the dialog is built:
//   "/Colours/UseColours", "/Colours/UseCustomColours", "/Terminal/EnterRepeat", "/Terminal/LocalEcho",
//   "/Terminal/MultipleCommands", "/General/QuickConnectSave" (check boxes, 1 or 0, checked when absent,
//   but for LocalEcho in accessible mode)
//   and "/Terminal/CommandSeperator", "/Terminal/CommandChar" (one character each, empty when absent).
// OK writes all eight and saves the file; when saving fails the player is told, naming the file, and the
// dialog stays open with everything as entered. Cancel and the close box write nothing.
// The radio buttons show where the settings live; choosing the other place and OK moves them there.
class Preferences : public OmbrelDialog
{
    wxDECLARE_DYNAMIC_CLASS(Preferences);
    wxDECLARE_EVENT_TABLE();

public:
    Preferences();
    Preferences(wxWindow* parent, wxWindowID id = 10063, const wxString& caption = _("Preferences"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                long style = wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id = 10063, const wxString& caption = _("Preferences"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                long style = wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
    void Init();
    void CreateControls() override;

    void OnSelectCustomColours(wxCommandEvent& event);
    void OnMultipleCommandClick(wxCommandEvent& event);
    void OnOkClick(wxCommandEvent& event);

private:
    void ReadSettings();
    void FollowMultipleCommands();
    // Moves the settings to the place the radio buttons show; false (after telling the player) when that failed.
    bool MoveSettings();

    wxCheckBox* m_useColours;
    wxCheckBox* m_useCustomColours;
    wxCheckBox* m_enterRepeat;
    wxCheckBox* m_localEcho;
    wxCheckBox* m_keypadWalks;
    wxCheckBox* m_splitView;
    wxCheckBox* m_ownVoice;
    wxCheckBox* m_accessibleMode;
    wxCheckBox* m_multipleCommands;
    wxStaticText* m_separatorLabel;
    wxTextCtrl* m_separator;
    wxTextCtrl* m_commandChar;
    wxRadioButton* m_globalConfig;
    wxCheckBox* m_quickConnectSave;
    wxRadioButton* m_perUserConfig;
    SettingsStore* m_config;
};
