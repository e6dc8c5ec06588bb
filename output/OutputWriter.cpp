/*
 * Puts a run's colours into the pane's own text style, then appends the run, so the colours last
 * between calls in the pane and not here.
 */
#include "output/OutputWriter.h"

#include "output/OutputView.h"

namespace {

uint32_t Pack(const Rgb& rgb) { return (uint32_t(rgb.r) << 16) | (uint32_t(rgb.g) << 8) | rgb.b; }

Rgb Unpack(uint32_t rgb)
{
    // Each cast keeps the low eight bits, so no mask is needed: 0xFF8000 >> 8 is 0xFF80, which
    // leaves 0x80 for green.
    return {static_cast<unsigned char>(rgb >> 16), static_cast<unsigned char>(rgb >> 8), static_cast<unsigned char>(rgb)};
}

} // namespace

OutputWriter::OutputWriter(OutputView& output) : m_output(output) {}

TextColours OutputWriter::Colours() const
{
    const TextStyle& style = m_output.GetTextStyle();
    return {Unpack(style.text), Unpack(style.background), static_cast<uint8_t>(style.attributes),
            static_cast<uint8_t>(style.paletteEntry)};
}

void OutputWriter::SetColours(const TextColours& colours)
{
    m_output.SetTextStyle(TextStyle(Pack(colours.text), Pack(colours.background), colours.attributes, colours.paletteEntry));
}

void OutputWriter::Write(const wxChar* text, std::size_t length, const TextColours& colours)
{
    // Must come before the append, which takes no colours itself.
    SetColours(colours);
    m_output.AppendText(text, length);
}

void OutputWriter::WriteLinePart(const wxChar* text, std::size_t length, const TextColours& colours)
{
    SetColours(colours);
    m_output.AppendLinePart(text, length);
}

// Sets no colours: callers that care which are in force at the line end call SetColours first.
void OutputWriter::Newline() { m_output.Newline(); }
