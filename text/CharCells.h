#pragma once

#include <cstdint>

// How many character cells a character takes in a fixed-width pane, as terminals count them: two for
// the wide characters of East Asian scripts and for emoji, none for combining marks and zero-width
// characters, one for the rest (box drawing included).
int CharCells(uint32_t c);
