#pragma once

#include <wx/string.h>

#include <functional>

// Hands a link's target to the desktop (its browser, or mail program for mailto:); tests put a function
// of their own in its place. Only targets MayOpenLink allows are ever handed on.
using LinkOpener = std::function<bool(const wxString& target)>;
// An empty function puts the desktop's back.
void SetLinkOpener(LinkOpener opener);
// False, with nothing opened, when the target may not be opened or the desktop could not open it.
bool OpenLink(const wxString& target);
