/*
 * Edits the custom palette with one colour picker for each entry. The pickers themselves hold the
 * colours being edited: ShowPalette fills them from the settings, the defaults or a preset file,
 * and Shown reads them back for a preset or for OK. The picker with id FirstPickerId + i belongs
 * to entry i, and all three loops depend on this. The settings change only on OK, while a preset
 * is written to its file at once.
 */
#include "dialogs/customcolours.h"

#include "dialogs/SettingsOwner.h"
#include "text/CustomPalette.h"

#include <wx/button.h>
#include <wx/clrpicker.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(CustomColours, wxDialog);

wxBEGIN_EVENT_TABLE(CustomColours, wxDialog)
    EVT_BUTTON(10068, CustomColours::OnSavePresetClick)
    EVT_BUTTON(10072, CustomColours::OnLoadPresetClick)
    EVT_BUTTON(10070, CustomColours::OnDefaultsClick)
    EVT_BUTTON(wxID_OK, CustomColours::OnOkClick)
wxEND_EVENT_TABLE()

namespace {

// Descriptions and patterns alternate between the bars, and a translation must keep that form. The
// text is only marked here; PresetFileDialog looks it up when a chooser is made.
const char* const kPresetWildcard = wxTRANSLATE("Colour presets (*.colours)|*.colours|All files (*)|*");

// GTK's chooser reports a path that the program set only after it was shown; a path set without
// showing it (an answer given by a modal dialog hook) is remembered here.
class PresetFileDialog : public wxFileDialog
{
public:
    PresetFileDialog(wxWindow* parent, const wxString& title, const wxString& name, long style)
        : wxFileDialog(parent, title, wxEmptyString, name, wxGetTranslation(kPresetWildcard), style)
    {
    }
    void SetPath(const wxString& path) override
    {
        // The base class still gets the path, so a chooser that is shown starts from it.
        wxFileDialog::SetPath(path);
        m_setPath = path;
    }
    wxString GetPath() const override
    {
        // The chooser's own answer comes first; the remembered path is used only when that is
        // empty.
        const wxString chosen = wxFileDialog::GetPath();
        return chosen.empty() ? m_setPath : chosen;
    }

private:
    wxString m_setPath;
};

} // namespace

CustomColours::CustomColours()
{
    Init();
}

CustomColours::CustomColours(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                             const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, size, style);
}

bool CustomColours::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                           const wxSize& size, long style)
{
    return CreateFitted(parent, id, caption, pos, size, style);
}

void CustomColours::Init() { m_config = nullptr; }

void CustomColours::CreateControls()
{
    auto* top = new wxFlexGridSizer(1, 0, 0);
    SetSizer(top);

    auto* upper = new wxBoxSizer(wxHORIZONTAL);
    top->Add(upper, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 5);

    // Two entries share a row, each a label and its picker: entry 5, counted from 0, is the
    // right-hand pair of the third row.
    auto* colours = new wxFlexGridSizer(4, 0, 0);
    colours->AddGrowableCol(1);
    colours->AddGrowableCol(2);
    colours->AddGrowableCol(3);
    upper->Add(colours, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    for (int i = 0; i < CustomPalette::Size; ++i) {
        colours->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation(CustomPalette::Entries[i].label)), 0,
                     wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
        colours->Add(new wxColourPickerCtrl(this, FirstPickerId + i), 0,
                     wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    }

    auto* presets = new wxFlexGridSizer(1, 0, 0);
    upper->Add(presets, 0, wxEXPAND | wxALL, 5);
    presets->Add(new wxButton(this, 10068, _("Save Colour Preset")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    presets->Add(new wxButton(this, 10072, _("Load Colour Preset")), 0,
                 wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* lower = new wxFlexGridSizer(2, 0, 0);
    lower->AddGrowableCol(0);
    top->Add(lower, 0, wxEXPAND | wxALL, 5);
    lower->Add(new wxButton(this, 10070, _("Defaults")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* buttons = new wxStdDialogButtonSizer;
    lower->Add(buttons, 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->Realize();

    m_config = FindSettingsStore(GetParent());
    // Without a store the dialog opens with the default colours, and OK then closes it without
    // saving.
    ShowPalette(m_config ? CustomPalette::Read(m_config->Config()) : CustomPalette());
}

// Needs every picker to exist, so it can be called only after CreateControls: the result of
// FindWindow is used unchecked. Only red, green and blue are taken over.
CustomPalette CustomColours::Shown() const
{
    CustomPalette palette;
    for (int i = 0; i < CustomPalette::Size; ++i) {
        const wxColour colour = static_cast<wxColourPickerCtrl*>(FindWindow(FirstPickerId + i))->GetColour();
        palette[i] = {colour.Red(), colour.Green(), colour.Blue()};
    }
    return palette;
}

void CustomColours::ShowPalette(const CustomPalette& palette)
{
    for (int i = 0; i < CustomPalette::Size; ++i) {
        static_cast<wxColourPickerCtrl*>(FindWindow(FirstPickerId + i))
            ->SetColour(wxColour(palette[i].r, palette[i].g, palette[i].b));
    }
}

// Changes the pickers alone, so Cancel still keeps the colours in the settings.
void CustomColours::OnDefaultsClick(wxCommandEvent&) { ShowPalette(CustomPalette()); }

void CustomColours::OnSavePresetClick(wxCommandEvent&)
{
    PresetFileDialog chooser(this, _("Save Colour Preset"), "ombrel.colours", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (chooser.ShowModal() != wxID_OK) return;
    wxString error;
    // Saves what the pickers show now, including changes not yet confirmed with OK.
    if (!Shown().SavePreset(chooser.GetPath(), &error)) wxMessageBox(error, "Message", wxOK | wxCENTRE);
}

void CustomColours::OnLoadPresetClick(wxCommandEvent&)
{
    PresetFileDialog chooser(this, _("Load Colour Preset"), wxEmptyString, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (chooser.ShowModal() != wxID_OK) return;
    // Loaded into a local palette, so that the pickers keep their colours when the file cannot be
    // read.
    CustomPalette loaded;
    wxString error;
    if (CustomPalette::LoadPreset(chooser.GetPath(), &loaded, &error)) {
        ShowPalette(loaded);
    } else {
        wxMessageBox(error, "Message", wxOK | wxCENTRE);
    }
}

void CustomColours::OnOkClick(wxCommandEvent&)
{
    if (m_config) {
        // Write puts the colours into the store's configuration, and the save then takes that to
        // the file, so the order matters. The owner is told only after a successful save.
        Shown().Write(m_config->Config());
        if (!SaveSettingsOrReport(*m_config)) return;   // stays open: the player may fix the folder and retry
        // Opened from Preferences, whose Cancel does not take back these colours: they show at once.
        if (SettingsOwner* owner = FindSettingsOwner(GetParent())) owner->SettingsSaved();
    }
    EndModal(wxID_OK);
}
