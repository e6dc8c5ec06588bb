#pragma once

#include <wx/string.h>

class OutputView;
class wxTextCtrl;

// Writes received text into the pane in its ANSI colours. The pane's default style carries the
// colours from one call to the next. An escape sequence cut at the end of text is dropped: callers
// that read in pieces hold it back (AnsiParser::IncompleteEscapeLength) for the next piece.
void Colourise(const wxString& text, OutputView* output);

// The same, writing only the lines of text whose visible text contains the filter field's current
// value (every line when it is empty), each followed by a line break. Colour changes in lines that
// are left out still take effect. The end of text ends a line: to filter a stream whose lines cross
// pieces, feed the pieces to one LineFilter.
void Colourise(const wxString& text, OutputView* output, wxTextCtrl* filterField);

// Applies one SGR parameter list (what stands between "ESC [" and "m") to the pane's default style.
void parseAndSetColours(const wxString& parameters, OutputView* output);
