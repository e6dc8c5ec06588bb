/*
 * Walks a string one code point at a time, copying what can be shown and writing escapes for the
 * rest. Decode judges the bytes, BreaksOrReorders the code point they make, and PrintableText
 * chooses between copy and escape.
 */
#include "text/PrintableText.h"

#include <cstdio>

namespace {

// The length of the UTF-8 sequence at text[at] and its code point; 0 when it is not well-formed (overlong,
// a surrogate, past U+10FFFF, cut short).
std::size_t Decode(const std::string& text, std::size_t at, char32_t& point)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length;
    char32_t minimum;
    if (lead < 0x80) {
        point = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80, point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800, point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000, point = lead & 0x07;
    } else {
        return 0;
    }
    // Checked before the loop, which would otherwise read past the end of a sequence cut short.
    if (text.size() - at < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        // Each further byte adds six bits: E2 80 AE goes from 2 to 0x80 to 0x202E.
        point = (point << 6) | (byte(at + i) & 0x3F);
    }
    // The minimum catches overlong forms the lead lets through: E0 80 80 gives 0, below 0x800.
    if (point < minimum || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
    return length;
}

bool BreaksOrReorders(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

std::string PrintableText(const std::string& utf8)
{
    std::string shown;
    shown.reserve(utf8.size());
    char escape[12];
    for (std::size_t at = 0; at < utf8.size();) {
        char32_t point = 0;
        const std::size_t length = Decode(utf8, at, point);
        if (length == 0 || (length == 1 && BreaksOrReorders(point))) {
            std::snprintf(escape, sizeof escape, "\\%02X", static_cast<unsigned char>(utf8[at]));
            shown += escape;
            // Only one byte is passed over, so a well-formed character right after a bad byte is
            // still found.
            ++at;
        } else if (BreaksOrReorders(point)) {
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(point));
            shown += escape;
            at += length;
        } else {
            shown.append(utf8, at, length);
            at += length;
        }
    }
    return shown;
}
