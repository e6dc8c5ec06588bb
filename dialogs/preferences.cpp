/*
 * Shows the program's settings as check boxes, radio buttons and one-character fields, and stores
 * them on OK. CreateControls builds the controls, finds the settings store through the parent
 * window and fills the controls from it. OnOkClick goes the other way: it writes the values, saves
 * the store and, if the player chose the other location, moves it. The store may be missing; the
 * dialog then shows default values and OK only closes it. m_config only points at the store, and
 * is set anew when a move replaces it.
 */
#include "dialogs/preferences.h"

#include "dialogs/SettingsOwner.h"
#include "dialogs/customcolours.h"
#include "settings/AccessibleMode.h"
#include "settings/PreferenceValues.h"
#include "settings/SettingsLocation.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

wxIMPLEMENT_DYNAMIC_CLASS(Preferences, wxDialog);

// The numbers must match the ids given to the controls in CreateControls; a mismatch compiles but
// leaves the control without its handler.
wxBEGIN_EVENT_TABLE(Preferences, wxDialog)
    EVT_BUTTON(10066, Preferences::OnSelectCustomColours)
    EVT_CHECKBOX(10071, Preferences::OnMultipleCommandClick)
    EVT_BUTTON(wxID_OK, Preferences::OnOkClick)
wxEND_EVENT_TABLE()

namespace {

// Controls placed in the group are created as children of its static box, which callers get from
// GetStaticBox.
wxStaticBoxSizer* Group(wxWindow* parent, const wxString& title)
{
    return new wxStaticBoxSizer(new wxStaticBox(parent, wxID_ANY, title), wxHORIZONTAL);
}

wxTextCtrl* OneCharacterField(wxWindow* parent, wxWindowID id)
{
    auto* field = new wxTextCtrl(parent, id);
    // Limits typing to one character, but the field can still be left empty.
    field->SetMaxLength(1);
    // Room for the widest character and the field's own margins: narrower, GTK shows none of it.
    field->SetInitialSize(field->GetSizeFromTextSize(field->GetTextExtent("WW").x));
    return field;
}

} // namespace

Preferences::Preferences()
{
    Init();
}

Preferences::Preferences(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                         const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, size, style);
}

bool Preferences::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                         const wxSize& size, long style)
{
    return CreateFitted(parent, id, caption, pos, size, style);
}

// Must run before Create: run after it, this would wipe the pointers CreateControls has just
// stored.
void Preferences::Init()
{
    m_useColours = nullptr;
    m_useCustomColours = nullptr;
    m_enterRepeat = nullptr;
    m_localEcho = nullptr;
    m_keypadWalks = nullptr;
    m_splitView = nullptr;
    m_ownVoice = nullptr;
    m_accessibleMode = nullptr;
    m_multipleCommands = nullptr;
    m_separatorLabel = nullptr;
    m_separator = nullptr;
    m_commandChar = nullptr;
    m_globalConfig = nullptr;
    m_quickConnectSave = nullptr;
    m_perUserConfig = nullptr;
    m_config = nullptr;
}

void Preferences::CreateControls()
{
    auto* top = new wxFlexGridSizer(1, 0, 0);
    top->AddGrowableCol(0);
    SetSizer(top);

    wxStaticBoxSizer* colours = Group(this, _("Colour Settings"));
    top->Add(colours, 0, wxEXPAND | wxALL, 5);
    // Reused for each group in turn: the controls created after each assignment become children of
    // that group's box.
    wxWindow* box = colours->GetStaticBox();
    m_useColours = new wxCheckBox(box, 10064, _("Use Colours"));
    colours->Add(m_useColours, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_useCustomColours = new wxCheckBox(box, 10065, _("Use Custom Colours"));
    colours->Add(m_useCustomColours, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    colours->Add(new wxButton(box, 10066, _("Select Custom Colours")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    wxStaticBoxSizer* terminal = Group(this, _("Terminal Settings"));
    top->Add(terminal, 0, wxEXPAND | wxALL, 5);
    box = terminal->GetStaticBox();
    // Two columns filled row by row, so the order of the Add calls decides the places: the
    // separator lands beside the check box that enables it.
    auto* terminalGrid = new wxFlexGridSizer(2, 0, 0);
    terminal->Add(terminalGrid, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_enterRepeat = new wxCheckBox(box, 10067, _("Carriage return repeats last command"));
    terminalGrid->Add(m_enterRepeat, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_localEcho = new wxCheckBox(box, 10069, _("Echo locally"));
    terminalGrid->Add(m_localEcho, 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_multipleCommands = new wxCheckBox(box, 10071, _("Allow multiple commands on one line"));
    terminalGrid->Add(m_multipleCommands, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* separatorRow = new wxBoxSizer(wxHORIZONTAL);
    terminalGrid->Add(separatorRow, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_separatorLabel = new wxStaticText(box, wxID_STATIC, _("Command separator:"));
    separatorRow->Add(m_separatorLabel, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_separator = OneCharacterField(box, 10073);
    const wxString separatorTip = _("MUSH and MUX games use \";\" between the names of an exit (@open "
                                    "North <N>;north;n): with \";\" as the separator, type \";;\" for each "
                                    "of those, or choose another separator such as \"|\".");
    m_separatorLabel->SetToolTip(separatorTip);
    m_separator->SetToolTip(separatorTip);
    separatorRow->Add(m_separator, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* commandCharRow = new wxBoxSizer(wxHORIZONTAL);
    terminalGrid->Add(commandCharRow, 0, wxALIGN_CENTER_VERTICAL, 0);
    commandCharRow->Add(new wxStaticText(box, wxID_STATIC, _("Ombrel command character:")), 0,
                        wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_commandChar = OneCharacterField(box, 10074);
    commandCharRow->Add(m_commandChar, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_keypadWalks = new wxCheckBox(box, 10075, _("Keypad walks (8 north, 2 south, 5 look...)"));
    terminalGrid->Add(m_keypadWalks, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_splitView = new wxCheckBox(box, 10087, _("Show new text below while scrolled back"));
    terminalGrid->Add(m_splitView, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    wxStaticBoxSizer* general = Group(this, _("General Settings"));
    top->Add(general, 0, wxEXPAND | wxALL, 5);
    box = general->GetStaticBox();
    auto* generalGrid = new wxFlexGridSizer(2, 0, 0);
    generalGrid->AddGrowableCol(1);
    general->Add(generalGrid, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // wxRB_GROUP starts the pair; the per-user button is created without it and so joins this
    // group, which makes the two exclude each other.
    m_globalConfig = new wxRadioButton(box, 10079, _("Global configuration"), wxDefaultPosition, wxDefaultSize,
                                       wxRB_GROUP);
    generalGrid->Add(m_globalConfig, 0, wxEXPAND | wxALL, 5);
    m_quickConnectSave = new wxCheckBox(box, 10078, _("Save QuickConnect settings"));
    generalGrid->Add(m_quickConnectSave, 0, wxEXPAND | wxALL, 5);
    m_perUserConfig = new wxRadioButton(box, 10076, _("Per-user configuration"));
    generalGrid->Add(m_perUserConfig, 0, wxEXPAND | wxALL, 5);

    wxStaticBoxSizer* accessibility = Group(this, _("Accessibility Settings"));
    top->Add(accessibility, 0, wxEXPAND | wxALL, 5);
    m_accessibleMode = new wxCheckBox(accessibility->GetStaticBox(), 10062,
                                      _("Accessible mode: new text is said through the screen reader"));
    accessibility->Add(m_accessibleMode, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_ownVoice = new wxCheckBox(accessibility->GetStaticBox(), 10077,
                                _("Speak new text with the desktop's speech service"));
    accessibility->Add(m_ownVoice, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* buttons = new wxStdDialogButtonSizer;
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->Realize();

    // The order of these three matters. The store is found first, ReadSettings needs it and all
    // the controls, and the separator's state follows from the check box value just read. Setting
    // a check box from code sends no click event, so FollowMultipleCommands has to be called by
    // hand.
    m_config = FindSettingsStore(GetParent());
    ReadSettings();
    FollowMultipleCommands();
}

// Fills the controls from the store. Without a store the location shows as global and the other
// values are those of a default PreferenceValues.
void Preferences::ReadSettings()
{
    const bool perUser = m_config && IsPerUser(*m_config);
    m_globalConfig->SetValue(!perUser);
    m_perUserConfig->SetValue(perUser);
    // The global choice is greyed after its value is set, so a store that is global now still
    // shows as such, and the player can go to per-user but not back.
    if (!CanWriteGlobalSettings()) {
        m_globalConfig->Enable(false);
        m_globalConfig->SetToolTip(wxString::Format(_("The folder of \"%s\" cannot be written."), SettingsFilePath()));
    }
    const SettingsOwner* owner = FindSettingsOwner(GetParent());
    const PreferenceValues values =
        m_config ? PreferenceValues::Read(m_config->Config(), owner && owner->AccessibleMode()) : PreferenceValues();
    m_useColours->SetValue(values.useColours);
    m_useCustomColours->SetValue(values.useCustomColours);
    m_enterRepeat->SetValue(values.enterRepeat);
    m_localEcho->SetValue(values.localEcho);
    m_separator->SetValue(values.separator);
    m_commandChar->SetValue(values.commandChar);
    m_quickConnectSave->SetValue(values.quickConnectSave);
    m_multipleCommands->SetValue(values.multipleCommands);
    m_keypadWalks->SetValue(values.keypadWalks);
    m_splitView->SetValue(values.splitView);
    m_ownVoice->SetValue(values.ownVoice);
    // Accessible mode is taken from the owner's present state, not from the values read; without
    // an owner it shows as off.
    m_accessibleMode->SetValue(owner && owner->AccessibleMode());
}

// Greys the separator and its label while multiple commands are off. The field keeps its text, so
// OK still stores the separator and it is there when the option is turned on again.
void Preferences::FollowMultipleCommands()
{
    const bool on = m_multipleCommands->GetValue();
    m_separatorLabel->Enable(on);
    m_separator->Enable(on);
}

void Preferences::OnMultipleCommandClick(wxCommandEvent&)
{
    FollowMultipleCommands();
}

void Preferences::OnSelectCustomColours(wxCommandEvent&)
{
    auto* colours = new CustomColours(this, 10046, _("Custom Colours"), wxDefaultPosition, wxSize(400, 300),
                                      wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
    colours->ShowModal();
    // The dialog is on the heap and closing a modal dialog only hides it, so it has to be
    // destroyed here.
    colours->Destroy();
}

// Moves the settings to the location chosen by the radio buttons and hands the new store to the
// owner. The caller must have checked that m_config is not null. False means that a message was
// shown and the dialog should stay open.
bool Preferences::MoveSettings()
{
    auto* owner = FindSettingsOwner(GetParent());
    wxString error;
    // The leading :: picks the free function; the member of the same name would hide it.
    std::unique_ptr<SettingsStore> moved = ::MoveSettings(*m_config, m_perUserConfig->GetValue(), &error);
    if (!moved || !owner) {
        wxMessageBox(error, "Message", wxOK | wxCENTRE);
        return false;
    }
    // Taken before std::move, which leaves moved empty. The owner holds the store from then on,
    // and m_config only points at it.
    m_config = moved.get();
    owner->ReplaceSettingsStore(std::move(moved));
    return true;
}

// Replaces the dialog's standard OK handling, as the event is not skipped, and so must end the
// modal loop itself. Each failure returns before EndModal, which leaves the dialog open with the
// player's choices still in it.
void Preferences::OnOkClick(wxCommandEvent&)
{
    if (m_config) {
        // Starts from the defaults, so a setting added to PreferenceValues also needs a line here
        // and in ReadSettings, or OK would write its default over the stored value.
        PreferenceValues values;
        values.useColours = m_useColours->GetValue();
        values.useCustomColours = m_useCustomColours->GetValue();
        values.enterRepeat = m_enterRepeat->GetValue();
        values.localEcho = m_localEcho->GetValue();
        values.separator = m_separator->GetValue();
        values.commandChar = m_commandChar->GetValue();
        values.quickConnectSave = m_quickConnectSave->GetValue();
        values.multipleCommands = m_multipleCommands->GetValue();
        values.keypadWalks = m_keypadWalks->GetValue();
        values.splitView = m_splitView->GetValue();
        values.ownVoice = m_ownVoice->GetValue();
        values.Write(m_config->Config());
        const SettingsOwner* owner = FindSettingsOwner(GetParent());
        // Accessible mode is stored apart from the other values, but before the save, so that one
        // save covers both.
        SetAccessibleMode(m_config->Config(), m_accessibleMode->GetValue(), owner && owner->ScreenReaderRunning());
        if (!SaveSettingsOrReport(*m_config)) return;   // stays open: the player may fix the folder and retry
        // Moves only when the choice differs from where the store is: per-user chosen with a
        // global store gives true != false and moves, while an unchanged choice skips it. The move
        // comes after the save, so if it fails the new values are already kept in the old
        // location.
        if (m_perUserConfig->GetValue() != IsPerUser(*m_config) && !MoveSettings()) return;
    }
    EndModal(wxID_OK);
}
