#pragma once

#include "text/OutputBuffer.h"

#include <cstdint>

// Characters, words and lines of the text an OutputBuffer holds, found by position, for a screen reader
// that reads the text a piece at a time and for the keys that move a caret through it. A line end is
// never part of a word, so words never cross lines, and a search for the next word looks at one line
// after another only as far as the next word.

// Letters and digits of any script, the marks on them, and what joins words ("don't", "well-known",
// "snake_case").
bool IsWordCharacter(wchar_t c);

struct TextSpan
{
    uint64_t from = 0;
    uint64_t to = 0;   // the position after the last character
};

// How text is cut into pieces, as assistive technologies name the ways:
//  WordStart: from the start of a word to the start of the next (the spaces after a word go with it);
//  WordEnd:   from the end of a word to the end of the next (the spaces before a word go with it);
//  LineStart: a line with its line end; LineEnd: a line with the line end before it.
enum class TextUnit { Character, WordStart, WordEnd, LineStart, LineEnd };

// The piece that holds the character at position; at the end of the text, the last piece (empty when
// the text is). Positions are those of the buffer, each line end counting as one character.
TextSpan UnitAt(const OutputBuffer& buffer, uint64_t position, TextUnit unit);
// The piece before / after the one UnitAt gives; empty (from == to) when there is none.
TextSpan UnitBefore(const OutputBuffer& buffer, uint64_t position, TextUnit unit);
TextSpan UnitAfter(const OutputBuffer& buffer, uint64_t position, TextUnit unit);

// The start of the word that holds or precedes position (0 when none does), and the start of the first
// word after position (the end of the text when none follows): where Ctrl+Left and Ctrl+Right go.
uint64_t PreviousWordStart(const OutputBuffer& buffer, uint64_t position);
uint64_t NextWordStart(const OutputBuffer& buffer, uint64_t position);
