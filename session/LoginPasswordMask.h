#pragma once

#include <wx/string.h>

// A login line typed by hand, as MUSH and MUX games take it at their login screen ("connect NAME PASSWORD",
// and "create", "ch" and "cd" alike; a name with spaces in double quotes), with its password shown as
// asterisks, for the echo, the command history and logs. Any other command comes back as it is. The mask
// has the same length whatever the password's, so that it tells nothing of it.
wxString MaskLoginPassword(const wxString& command);

// The same for a typed line that may hold several commands split at separator (see SplitCommands): the line
// as it was typed when no command in it is a login, else its commands, masked, joined again.
wxString MaskLoginPasswords(const wxString& line, const wxString& separator);
