/*
 * Makes the game's bytes valid UTF-8 and compares its package and variable names, with both
 * comparisons resting on the same ASCII folding.
 */
#include "telnet/GameDataMessage.h"

#include "text/Utf8Decoder.h"
#include "text/Utf8.h"

#include <algorithm>

std::string GameDataText(std::string_view bytes)
{
    // Pure ASCII is already valid UTF-8 and skips the decoder.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return std::string(bytes);
    }
    Utf8Decoder decoder;
    wxString text;
    decoder.Decode(bytes.data(), bytes.size(), text);
    decoder.Flush(text);
    std::string out;
    AppendUtf8(out, text.wc_str(), text.length());
    return out;
}

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

bool SameGameDataName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool GameDataNameCovers(std::string_view parent, std::string_view name)
{
    if (name.size() < parent.size() || !SameGameDataName(parent, name.substr(0, parent.size()))) return false;
    // The dot keeps "Char" from covering "Charm": name[4] is 'm'. Equal lengths return before the
    // index is used.
    return name.size() == parent.size() || name[parent.size()] == '.';
}
