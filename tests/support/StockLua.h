#pragma once

// The scripts measured against stock Lua: the library functions the client replaces (pattern matching,
// the checked loops) must give what Lua's own give.
#include <string>

namespace testsupport {

// Lua that defines show(...): what a call returned, with types ("number:3,string:x").
extern const char* const kShow;

// What a chunk that returns a string gives in stock Lua (empty when it fails).
std::string StockLua(const std::string& chunk);

// Runs a chunk that returns a string in stock Lua and in the scripts; they must give the same text,
// which is compared line by line so that a difference names its case.
void ExpectSameAsStockLua(const std::string& chunk);

} // namespace testsupport
