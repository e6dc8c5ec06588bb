/*
 * Finds the web address around a character of a line, and separately decides whether a link target
 * may be opened. The search widens from the offset to the nearest address-ending characters, picks
 * the scheme that governs the offset, then trims trailing punctuation. It keeps no state, so each
 * call scans the line afresh.
 */
#include "text/WebAddress.h"

#include <cwctype>

namespace {

bool EndsAddress(wchar_t c)
{
    return c <= ' ' || (c >= 0x7F && c < 0xA0) || c == '"' || c == '\'' || c == '<' || c == '>' || c == '`' ||
           c == 0x3000;
}

bool StartsWithAsciiNoCase(const OutputLine& line, size_t at, const char* text)
{
    for (size_t i = 0; text[i]; ++i) {
        if (at + i >= line.length) return false;
        const wchar_t c = line.At(at + i);
        // Only the line's character is lowered, so text must be lower case ASCII.
        if (c >= 0x80 || std::towlower(static_cast<wint_t>(c)) != static_cast<wint_t>(text[i])) return false;
    }
    return true;
}

// The length of the scheme and its slashes at at, or 0.
size_t SchemeAt(const OutputLine& line, size_t at)
{
    if (StartsWithAsciiNoCase(line, at, "https://")) return 8;
    if (StartsWithAsciiNoCase(line, at, "http://")) return 7;
    return 0;
}

} // namespace

bool WebAddressAt(const OutputLine& line, size_t offset, TextSpan& span)
{
    if (offset >= line.length || EndsAddress(line.At(offset))) return false;
    // The run of characters that could be an address, around offset.
    size_t from = offset, to = offset;
    while (from > 0 && !EndsAddress(line.At(from - 1))) --from;
    while (to < line.length && !EndsAddress(line.At(to))) ++to;
    // The last address that starts in the run at or before offset.
    size_t start = to;
    for (size_t i = from; i <= offset; ++i)
        if (SchemeAt(line, i) > 0) start = i;
    // A scheme found always starts before to, so to can stand for none.
    if (start == to) return false;
    // Another address written straight after this one ends it.
    size_t end = start + SchemeAt(line, start);
    while (end < to && SchemeAt(line, end) == 0) ++end;
    int open = 0;
    for (size_t i = start; i < end; ++i) open += line.At(i) == '(' ? 1 : line.At(i) == ')' ? -1 : 0;
    for (;;) {
        // The scheme's last slash is never trimmed, so end stays past start.
        const wchar_t last = line.At(end - 1);
        if (last == ')' && open < 0) {
            ++open;
            --end;
        } else if (last == '.' || last == ',' || last == ';' || last == ':' || last == '!' || last == '?' ||
                   last == ']' || last == '}') {
            --end;
        } else {
            break;
        }
    }
    // Rejects a bare scheme, and an offset on trimmed punctuation.
    if (end <= start + SchemeAt(line, start) || offset >= end) return false;
    span = {start, end};
    return true;
}

bool MayOpenLink(const wxString& target)
{
    for (wxUniChar c : target) {
        if (c.GetValue() <= ' ' || (c.GetValue() >= 0x7F && c.GetValue() < 0xA0)) return false;
    }
    const wxString lower = target.Lower();
    return (lower.StartsWith("https://") && target.length() > 8) || (lower.StartsWith("http://") && target.length() > 7) ||
           (lower.StartsWith("mailto:") && target.length() > 7);
}
