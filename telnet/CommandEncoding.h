#pragma once

#include <wx/string.h>

#include <string>

// The bytes of one command line for the server: the command as UTF-8 when utf8 is set or when a
// character does not fit ISO-8859-1, else as ISO-8859-1; a byte 255 doubled (IAC IAC) so that the
// server reads it as text; then the line end.
std::string EncodeCommandLine(const wxString& command, bool utf8);
