#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// How many character cells a character takes in a fixed-width pane, as terminals count them: two for
// the wide characters of East Asian scripts and for emoji, none for combining marks and zero-width
// characters, one for the rest (box drawing included).
int CharCells(uint32_t c);

// Whether a character takes no cells: it sits on the one before it (a combining mark) or takes no room
// (a joiner, a variation selector).
bool TakesNoCells(uint32_t c);

// A character carries at most this many characters that take no cells in a pane: more than any script
// stacks on a letter, while a letter under a million marks (a hostile game's) then costs no more to lay
// out, draw or read out than a letter under eight. The received history and logs keep them all.
constexpr unsigned kMaxMarksPerCharacter = 8;

// Appends text to out, leaving out each character that takes no cells beyond kMaxMarksPerCharacter after
// the one it sits on. `marks` counts those that end what out already holds, and is kept up to date.
// Returns how many characters were appended.
size_t AppendWithinMarkLimit(const wchar_t* text, size_t length, std::vector<wchar_t>& out, unsigned& marks);
