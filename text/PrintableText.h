#pragma once

#include <string>

// Text from outside (what a certificate names) made safe to show in one line of a label: characters that
// would break or reorder the line (line ends and other controls, line and paragraph separators, direction
// marks and overrides) and bytes that are not UTF-8 are written as escapes: "\0A" for a byte or a control
// below 128, "\u202E" for a character above. A backslash stays as it is.
std::string PrintableText(const std::string& utf8);
