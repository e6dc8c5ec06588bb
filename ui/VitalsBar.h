#pragma once

#include "session/Vitals.h"

#include <wx/panel.h>

#include <vector>

class wxStaticText;
class GaugeFill;

// The row of gauges below the output pane, one for each vital the game reports: a label with the value
// ("Health 350/400"), which a screen reader reads as it reads any label, and a bar in the vital's colour
// filled to its share. Hidden while the game reports none.
class VitalsBar : public wxPanel
{
public:
    explicit VitalsBar(wxWindow* parent, wxWindowID id = wxID_ANY);

    // Shows these gauges (none: the row hides); the parent is laid out again when the row comes or goes.
    void ShowGauges(const std::vector<VitalGauge>& gauges);

    // The colour a vital's bar is filled with.
    static wxColour FillColour(const std::string& label);

private:
    struct Slot
    {
        wxStaticText* label;
        GaugeFill* bar;
    };

    std::vector<Slot> m_slots;
};
