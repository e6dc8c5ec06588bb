#include "dialogs/customcolours.h"

#include <wx/button.h>
#include <wx/clrpicker.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(CustomColours, wxDialog);

const CustomColours::Entry CustomColours::Palette[16] = {
    {wxTRANSLATE("Black"), 10047, 0, 0, 0},          {wxTRANSLATE("Dark Gray"), 10048, 85, 85, 85},
    {wxTRANSLATE("Blue"), 10049, 0, 0, 187},         {wxTRANSLATE("Light Blue"), 10050, 100, 150, 250},
    {wxTRANSLATE("Green"), 10051, 0, 187, 0},        {wxTRANSLATE("Light Green"), 10052, 150, 220, 140},
    {wxTRANSLATE("Cyan"), 10053, 0, 187, 187},       {wxTRANSLATE("Light Cyan"), 10054, 0, 255, 255},
    {wxTRANSLATE("Red"), 10055, 187, 0, 0},          {wxTRANSLATE("Light Red"), 10056, 255, 100, 100},
    {wxTRANSLATE("Purple"), 10057, 159, 0, 159},     {wxTRANSLATE("Light Purple"), 10058, 255, 21, 255},
    {wxTRANSLATE("Brown"), 10059, 128, 64, 0},       {wxTRANSLATE("Yellow"), 10060, 221, 221, 0},
    {wxTRANSLATE("Gray"), 10061, 187, 187, 187},     {wxTRANSLATE("White"), 10062, 232, 232, 232},
};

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

void CustomColours::Init() {}

void CustomColours::CreateControls()
{
    auto* top = new wxFlexGridSizer(1, 0, 0);
    SetSizer(top);

    auto* upper = new wxBoxSizer(wxHORIZONTAL);
    top->Add(upper, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* colours = new wxFlexGridSizer(4, 0, 0);
    colours->AddGrowableCol(1);
    colours->AddGrowableCol(2);
    colours->AddGrowableCol(3);
    upper->Add(colours, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    for (const Entry& entry : Palette) {
        colours->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation(entry.label)), 0,
                     wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
        colours->Add(new wxColourPickerCtrl(this, entry.pickerId, wxColour(entry.red, entry.green, entry.blue)), 0,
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
}
