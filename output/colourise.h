#pragma once

#include "text/AnsiPalette.h"
#include "text/StyledText.h"

#include <wx/string.h>

class OutputView;
class wxTextCtrl;

// Writes received text into the pane in its ANSI colours. The pane's default style carries the
// colours from one call to the next. An escape sequence cut at the end of text is dropped: callers
// that read in pieces hold it back (AnsiParser::UnfinishedEscape) for the next piece.
void Colourise(const wxString& text, OutputView* output, const AnsiPalette& palette = AnsiPalette::Standard());

// The same, writing only the lines of text whose visible text contains the filter field's current
// value (every line when it is empty), each followed by a line break. Colour changes in lines that
// are left out still take effect. The end of text ends a line: to filter a stream whose lines cross
// pieces, feed the pieces to one LineFilter.
void Colourise(const wxString& text, OutputView* output, wxTextCtrl* filterField);

// Writes text, read once into its colours (the game's, as the session reads it), into the pane; the
// pane's style is left in the colours in force at its end.
void Colourise(const StyledText& text, OutputView* output);

// The palette that colours text for the pane changed in place: the colours the pane carries into its
// next text follow it (AnsiParser::PaletteChanged).
void PaletteChanged(OutputView* output, const AnsiPalette& palette);

// Applies one SGR parameter list (what stands between "ESC [" and "m") to the pane's default style.
void parseAndSetColours(const wxString& parameters, OutputView* output);
