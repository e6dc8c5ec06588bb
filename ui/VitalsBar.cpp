/*
 * Draws a row of labelled gauges and keeps it in step with the list it is given. ShowGauges builds
 * one label and one GaugeFill for each gauge, and reuses them by position until the number of
 * gauges changes. The label carries the text, while GaugeFill paints only the share and the colour
 * it was last given. Repeated equal values cause no repaint and no layout.
 */
#include "ui/VitalsBar.h"

#include <wx/dcbuffer.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

// A bar filled to a share, drawn by hand: a native progress bar takes the theme's one colour, where each
// vital has its own.
class GaugeFill : public wxWindow
{
public:
    GaugeFill(wxWindow* parent, const wxColour& colour)
        : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(kWidth, kHeight)), m_colour(colour)
    {
        // wxAutoBufferedPaintDC requires this style; it also stops the background being erased
        // before each paint, which would flicker.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        SetMinSize(wxSize(kWidth, kHeight));
        Bind(wxEVT_PAINT, &GaugeFill::OnPaint, this);
    }

    void SetShare(double share, const wxColour& colour)
    {
        // A value above its maximum fills the bar and no more: 450 of 400 gives 1.125, drawn as 1.
        share = std::clamp(share, 0.0, 1.0);
        if (share == m_share && colour == m_colour) return;
        m_share = share;
        m_colour = colour;
        Refresh();
    }

    static constexpr int kWidth = 120;
    static constexpr int kHeight = 12;

private:
    void OnPaint(wxPaintEvent&)
    {
        wxAutoBufferedPaintDC dc(this);
        const wxSize size = GetClientSize();
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxColour(48, 48, 48)));
        dc.DrawRectangle(0, 0, size.x, size.y);
        dc.SetBrush(wxBrush(m_colour));
        // Rounds to the nearest pixel: at a width of 120, a share of 0.33 is 39.6 and fills 40.
        dc.DrawRectangle(0, 0, static_cast<int>(size.x * m_share + 0.5), size.y);
    }

    wxColour m_colour;
    double m_share = 0;
};

VitalsBar::VitalsBar(wxWindow* parent, wxWindowID id) : wxPanel(parent, id)
{
    SetSizer(new wxBoxSizer(wxHORIZONTAL));
    Hide();
}

wxColour VitalsBar::FillColour(const std::string& label)
{
    if (label == "Health") return wxColour(200, 40, 40);
    if (label == "Mana") return wxColour(50, 90, 220);
    if (label == "Moves") return wxColour(40, 170, 60);
    if (label == "Endurance") return wxColour(210, 170, 30);
    if (label == "Willpower") return wxColour(150, 70, 200);
    return wxColour(40, 170, 170);
}

void VitalsBar::ShowGauges(const std::vector<VitalGauge>& gauges)
{
    if (gauges.size() != m_slots.size()) {
        // Clear(true) destroys the labels and bars too, so the pointers in m_slots must go with
        // them.
        GetSizer()->Clear(true);
        m_slots.clear();
        for (const VitalGauge& gauge : gauges) {
            Slot slot{new wxStaticText(this, wxID_ANY, wxString()), new GaugeFill(this, FillColour(gauge.label))};
            GetSizer()->Add(slot.label, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
            GetSizer()->Add(slot.bar, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
            m_slots.push_back(slot);
        }
    }
    bool resized = false;
    for (size_t i = 0; i < gauges.size(); ++i) {
        const wxString text = wxString::FromUTF8(gauges[i].Text());
        if (m_slots[i].label->GetLabel() != text) {
            m_slots[i].label->SetLabel(text);
            resized = true;
        }
        // The colour is passed each time because a slot may now stand for another vital, though
        // the count stayed the same.
        m_slots[i].bar->SetShare(gauges[i].value / gauges[i].maximum, FillColour(gauges[i].label));
    }
    const bool shown = !gauges.empty();
    if (shown != IsShown()) {
        Show(shown);
        // Showing or hiding the row changes the room left for its neighbours, so the parent is
        // laid out; a longer or shorter label only moves things within the row.
        GetParent()->Layout();
    } else if (resized) {
        Layout();
    }
}
