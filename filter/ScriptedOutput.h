#pragma once

#include "colour/AnsiPalette.h"

#include <wx/string.h>

class OutputView;
class ScriptEngine;
struct LineVerdict;

// Writes received text into the output pane and lets the scripts see each line as it ends: a line
// is complete at its line end (LF, CR LF or a lone CR, as the pane counts them, also when a read
// cuts between CR and LF), and triggers see its visible text, without escape sequences. A gagged
// line is taken out of the pane again and highlights colour stretches of it; the history, filter
// windows and captures are fed elsewhere and keep every line as it came.
//
// With no script watching lines, text goes to the pane exactly as it would without scripts.
class ScriptedOutput
{
public:
    // The palette colours the text; it must outlive this.
    ScriptedOutput(OutputView& pane, ScriptEngine& engine, const AnsiPalette& palette = AnsiPalette::Standard())
        : m_pane(pane), m_engine(engine), m_palette(palette)
    {
    }

    // Text of one read; escape sequences in it are complete (the receive path holds back a cut one).
    void Write(const wxString& text);
    // A new connection: nothing of the last line is carried over.
    void Reset();

    // A line longer than this is seen by triggers only up to here.
    static constexpr size_t MaxLineLength = 64 * 1024;

private:
    void LineEnded();
    void Apply(const LineVerdict& verdict);

    OutputView& m_pane;
    ScriptEngine& m_engine;
    const AnsiPalette& m_palette;
    wxString m_line;       // visible text of the line so far
    bool m_afterCR = false;
};
