/*
 * Writes runs of coloured text into a pane whose default style is the only record of the current
 * colours. Colours reads them back from it, and Write sets them before it appends.
 */
#include "colour/OutputWriter.h"

#include "output/OutputView.h"

namespace {

Rgb ToRgb(const wxColour& colour, const Rgb& fallback)
{
    return colour.IsOk() ? Rgb{colour.Red(), colour.Green(), colour.Blue()} : fallback;
}

// A wxColour allocates shared data on GTK; a run's colours are nearly always among a handful, so the
// last ones made are kept (GUI thread only).
const wxColour& ToColour(const Rgb& rgb)
{
    struct Slot
    {
        Rgb rgb;
        wxColour colour;
    };
    static Slot slots[64];
    // Colours that share a slot replace each other, so the returned reference holds only until a
    // later call refills it.
    Slot& slot = slots[(rgb.r * 7 + rgb.g * 3 + rgb.b) & 63];
    // A fresh slot's rgb already equals black, so without the IsOk test black would return an
    // unset colour.
    if (!slot.colour.IsOk() || slot.rgb != rgb) {
        slot.rgb = rgb;
        slot.colour.Set(rgb.r, rgb.g, rgb.b);
    }
    return slot.colour;
}

} // namespace

OutputWriter::OutputWriter(OutputView& output) : m_output(output) {}

TextColours OutputWriter::Colours() const
{
    const wxTextAttr& style = m_output.GetDefaultStyle();
    const TextColours reset = ResetColours();
    return {style.HasTextColour() ? ToRgb(style.GetTextColour(), reset.text) : reset.text,
            style.HasBackgroundColour() ? ToRgb(style.GetBackgroundColour(), reset.background) : reset.background};
}

void OutputWriter::SetColours(const TextColours& colours)
{
    // Runs in unchanged colours skip the style update.
    if (colours == Colours()) return;
    m_style.SetTextColour(ToColour(colours.text));
    m_style.SetBackgroundColour(ToColour(colours.background));
    m_output.SetDefaultStyle(m_style);
}

void OutputWriter::Write(const wxChar* text, std::size_t length, const TextColours& colours)
{
    SetColours(colours);
    m_output.AppendText(text, length);
}

void OutputWriter::Newline() { m_output.Newline(); }
