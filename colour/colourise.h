#pragma once

#include <wx/string.h>

class OutputView;

// Writes received text into the pane in its ANSI colours. The pane's default style carries the
// colours from one call to the next. An escape sequence cut at the end of text is dropped: callers
// that read in pieces hold it back (AnsiParser::IncompleteEscapeLength) for the next piece.
void Colourise(const wxString& text, OutputView* output);

// Applies one SGR parameter list (what stands between "ESC [" and "m") to the pane's default style.
void parseAndSetColours(const wxString& parameters, OutputView* output);
