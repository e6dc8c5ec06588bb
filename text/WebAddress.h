#pragma once

#include "text/OutputBuffer.h"
#include "text/TextUnits.h"

#include <wx/string.h>

// Web addresses written out in a game's text (http://... and https://..., the scheme in any case), for
// the pane to show as links. An address runs to the next space, quote or angle bracket; punctuation that
// ends a sentence after it (".", ",", ")" without its "(") is not part of it.

// The address that holds the character at offset of a line, as characters of the line; false when none.
bool WebAddressAt(const OutputLine& line, size_t offset, TextSpan& span);

// Whether a link's target may be handed to the desktop to open: web and mail addresses only, without
// spaces or control characters. Anything else a game could name (a file, a program's own scheme) is
// shown but never opened.
bool MayOpenLink(const wxString& target);
