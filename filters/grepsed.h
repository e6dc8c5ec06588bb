#pragma once

#include <wx/string.h>

// Appends to *result, with no separator, each line of text that contains search (case-sensitive;
// an empty search matches every line). Lines end at any run of CR and LF; empty lines are skipped.
void grep(const wxString& text, const wxString& search, wxString* result);

// Applies one substitution written as "s/old/new": every occurrence of old in *text becomes new.
// A pattern that does not split into exactly three fields at "/" is reported to the player and
// changes nothing; an empty old text changes nothing. The third argument is kept for callers
// written against the older declaration and is not used.
void sed(wxString* text, const wxString& pattern, wxString* reserved);
