#pragma once

#include <string>
#include <vector>

// Stretches of plain text (two bytes or more) that every match of a PCRE2 expression (compiled with
// UTF and UCP, and well formed) holds, in this order, so that a line without them is turned down
// without running the expression. Only what is sure counts: the items outside groups of an expression
// without alternatives at its top, each present at least once. Whatever is not followed for certain (an
// option that changes how the rest matches, a verb, a comment) gives no stretches at all: a stretch too
// few costs time, a stretch too many loses a match.
std::vector<std::string> RequiredRegexStretches(const std::string& expression);
