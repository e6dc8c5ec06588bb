#include "text/AnsiParser.h"

#include "text/AnsiPalette.h"

#include <algorithm>
#include <iterator>

namespace {

bool IsParameter(wxChar c) { return c >= 0x30 && c <= 0x3F; }
bool IsIntermediate(wxChar c) { return c >= 0x20 && c <= 0x2F; }
bool IsControlFinal(wxChar c) { return c >= 0x40 && c <= 0x7E; }
bool IsEscapeFinal(wxChar c) { return c >= 0x30 && c <= 0x7E; }
// Digits, ":" and ";" only; "<", "=", ">" and "?" mark private sequences that are not colours.
bool IsSgrParameter(wxChar c) { return c >= 0x30 && c <= 0x3B; }

enum class Outcome { Finished, Cancelled, Unfinished };

struct Scan
{
    Outcome outcome;
    const wxChar* next;            // where text resumes
    bool isSgr = false;            // a colour change whose parameters are [esc + 2, next - 1)
};

constexpr wxChar Bell = 0x07;
constexpr wxChar EscapeChar = 0x1B;

// ESC ] (OSC), ESC P (DCS), ESC X (SOS), ESC ^ (PM), ESC _ (APC).
bool OpensString(wxChar c) { return c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_'; }
bool CancelsString(wxChar c) { return c == '\r' || c == '\n' || c == 0x18 || c == 0x1A; }

Scan ScanString(const wxChar* esc, const wxChar* end)
{
    for (const wxChar* p = esc + 2; p < end; ++p) {
        const wxChar c = *p;
        if (c == Bell) return {Outcome::Finished, p + 1};
        if (CancelsString(c)) return {Outcome::Cancelled, p};
        if (c != EscapeChar) continue;
        if (p + 1 < end) return p[1] == '\\' ? Scan{Outcome::Finished, p + 2} : Scan{Outcome::Cancelled, p};
        break;   // an ESC at the end: the next text tells whether it is ST
    }
    return {Outcome::Unfinished, end};
}

Scan ScanSequence(const wxChar* esc, const wxChar* end)
{
    if (esc + 1 < end && OpensString(esc[1])) return ScanString(esc, end);
    const wxChar* p = esc + 1;
    if (p < end && *p == '[') {
        bool sgr = true, inIntermediates = false;
        for (++p; p < end; ++p) {
            const wxChar c = *p;
            if (IsParameter(c)) {
                // A parameter after an intermediate breaks the grammar: skipped to the final, no effect.
                if (inIntermediates || !IsSgrParameter(c)) sgr = false;
            } else if (IsIntermediate(c)) {
                inIntermediates = true;
                sgr = false;
            } else if (IsControlFinal(c)) {
                const bool withinLength = static_cast<std::size_t>(p + 1 - esc) <= AnsiParser::MaxSequenceLength;
                return {Outcome::Finished, p + 1, sgr && withinLength && c == 'm'};
            } else {
                return {Outcome::Cancelled, p};
            }
        }
    } else {
        for (; p < end; ++p) {
            const wxChar c = *p;
            if (IsIntermediate(c)) continue;
            if (IsEscapeFinal(c)) return {Outcome::Finished, p + 1};
            return {Outcome::Cancelled, p};
        }
    }
    return {Outcome::Unfinished, end};
}

// What stands for an unfinished sequence too long to carry: the same kind, with no effect whatever
// completes it (a "<" marks a private control sequence, never a colour).
constexpr wxChar kControlStandIn[] = {EscapeChar, '[', '<'};
constexpr wxChar kStringStandIn[] = {EscapeChar, ']'};
constexpr wxChar kEscapeStandIn[] = {EscapeChar, ' '};

// One ";"-separated field of an SGR list with its ":"-separated sub-values (ITU T.416 style).
struct SgrField
{
    static constexpr int Stored = 6;
    int values[Stored];
    int count;      // sub-values in the field, also those beyond Stored
};

// Reads the fields of a parameter list one at a time, skipping empty ones, in constant memory.
class SgrReader
{
public:
    SgrReader(const wxChar* begin, const wxChar* end) : m_p(begin), m_end(end) {}

    bool Next(SgrField& field)
    {
        while (m_p < m_end) {
            field.count = 0;
            bool hasDigits = false;
            int value = 0;
            for (;;) {
                const bool atEnd = m_p == m_end;
                const wxChar c = atEnd ? wxChar(';') : *m_p;
                if (c == ';' || c == ':') {
                    if (field.count < SgrField::Stored) field.values[field.count] = value;
                    ++field.count;
                    value = 0;
                    if (!atEnd) ++m_p;
                    if (c == ';') break;
                    continue;
                }
                hasDigits = true;
                // Anything this large selects nothing; clamping keeps the arithmetic defined.
                value = value < 100000000 ? value * 10 + (c - '0') : 1000000000;
                ++m_p;
            }
            if (hasDigits || field.count > 1) return true;
        }
        return false;
    }

private:
    const wxChar* m_p;
    const wxChar* m_end;
};

bool IsByte(int value) { return value >= 0 && value <= 255; }

Rgb MakeRgb(int r, int g, int b)
{
    return {static_cast<unsigned char>(r), static_cast<unsigned char>(g), static_cast<unsigned char>(b)};
}

enum class Extended { Colour, Invalid, UnknownKind };

// 38 / 48 written with ":" (38:5:n, 38:2:r:g:b, 38:2:space:r:g:b).
Extended ExtendedFromSubValues(const SgrField& field, const AnsiPalette& palette, Rgb& colour)
{
    const int* v = field.values;
    if (field.count == 3 && v[1] == 5 && IsByte(v[2])) {
        colour = palette.Indexed(v[2]);
        return Extended::Colour;
    }
    if (v[1] == 2 && (field.count == 5 || field.count == 6)) {
        const int* c = v + field.count - 3;
        if (IsByte(c[0]) && IsByte(c[1]) && IsByte(c[2])) {
            colour = MakeRgb(c[0], c[1], c[2]);
            return Extended::Colour;
        }
    }
    return Extended::Invalid;
}

bool NextPlainByte(SgrReader& reader, int& value)
{
    SgrField field;
    if (!reader.Next(field)) return false;
    value = field.values[0];
    return field.count == 1 && IsByte(value);
}

// 38 / 48 written with ";": the numbers that belong to it are taken even when they are out of range,
// so that they are never read as codes of their own.
Extended ExtendedFromFields(SgrReader& reader, const AnsiPalette& palette, Rgb& colour)
{
    SgrField kind;
    if (!reader.Next(kind)) return Extended::Invalid;
    if (kind.count != 1) return Extended::UnknownKind;
    if (kind.values[0] == 5) {
        int index;
        if (!NextPlainByte(reader, index)) return Extended::Invalid;
        colour = palette.Indexed(index);
        return Extended::Colour;
    }
    if (kind.values[0] == 2) {
        int rgb[3];
        bool valid = true;
        for (int& c : rgb) valid = NextPlainByte(reader, c) && valid;
        if (!valid) return Extended::Invalid;
        colour = MakeRgb(rgb[0], rgb[1], rgb[2]);
        return Extended::Colour;
    }
    return Extended::UnknownKind;
}

} // namespace

const wxChar* AnsiParser::ConsumeSequence(const wxChar* esc, const wxChar* end)
{
    const Scan scan = ScanSequence(esc, end);
    if (scan.isSgr) ApplyCheckedSgr(esc + 2, scan.next - 1);
    return scan.next;
}

void AnsiParser::ApplySgr(const wxChar* begin, const wxChar* end)
{
    if (std::all_of(begin, end, IsSgrParameter)) ApplyCheckedSgr(begin, end);
}

void AnsiParser::SetAttribute(TextStyle::Attribute attribute, bool on)
{
    m_colours.attributes = on ? (m_colours.attributes | attribute) : (m_colours.attributes & ~attribute);
}

void AnsiParser::SetBold(bool on)
{
    SetAttribute(TextStyle::Bold, on);
    if (m_colours.paletteEntry != TextStyle::NoPaletteEntry)
        m_colours.text = m_palette->Text(m_colours.paletteEntry, on);
}

void AnsiParser::DropColours()
{
    m_colours.text = ResetColours().text;
    m_colours.background = ResetColours().background;
}

void AnsiParser::PaletteChanged()
{
    if (!m_palette->ShowsColours())
        DropColours();
    else if (m_colours.paletteEntry != TextStyle::NoPaletteEntry)
        m_colours.text = m_palette->Text(m_colours.paletteEntry, m_colours.Has(TextStyle::Bold));
}

void AnsiParser::ApplyCheckedSgr(const wxChar* begin, const wxChar* end)
{
    ApplyFields(begin, end);
    // Dropped after the list rather than code by code: each of the many ways of writing a colour is
    // read (and its numbers taken) as usual, so that nothing it holds is read as a code of its own.
    if (!m_palette->ShowsColours()) DropColours();
}

void AnsiParser::ApplyFields(const wxChar* begin, const wxChar* end)
{
    if (begin == end) {
        m_colours = ResetColours();
        return;
    }
    SgrReader reader(begin, end);
    SgrField field;
    while (reader.Next(field)) {
        const int code = field.values[0];
        if (field.count > 1) {
            Rgb colour;
            if ((code == 38 || code == 48) && ExtendedFromSubValues(field, *m_palette, colour) == Extended::Colour) {
                if (code == 38) {
                    m_colours.text = colour;
                    m_colours.paletteEntry = TextStyle::NoPaletteEntry;
                } else {
                    m_colours.background = colour;
                }
            }
            continue;
        }
        switch (code) {
        case 0: m_colours = ResetColours(); break;
        case 1: SetBold(true); break;
        case 22: SetBold(false); break;
        case 3: case 23: SetAttribute(TextStyle::Italic, code == 3); break;
        case 4: case 24: SetAttribute(TextStyle::Underline, code == 4); break;
        case 7: case 27: SetAttribute(TextStyle::Inverse, code == 7); break;
        case 8: case 28: SetAttribute(TextStyle::Concealed, code == 8); break;
        case 9: case 29: SetAttribute(TextStyle::Strike, code == 9); break;
        case 39:
            m_colours.text = ResetColours().text;
            m_colours.paletteEntry = TextStyle::NoPaletteEntry;
            break;
        case 49: m_colours.background = ResetColours().background; break;
        default:
            if (code >= 30 && code <= 37) {
                m_colours.paletteEntry = static_cast<uint8_t>(code - 30);
                m_colours.text = m_palette->Text(code - 30, m_colours.Has(TextStyle::Bold));
            } else if (code >= 40 && code <= 47) {
                m_colours.background = m_palette->Background(code - 40);
            } else if (code >= 90 && code <= 97) {
                m_colours.text = m_palette->Bright(code - 90);
                m_colours.paletteEntry = TextStyle::NoPaletteEntry;
            } else if (code >= 100 && code <= 107) {
                m_colours.background = m_palette->Bright(code - 100);
            } else if (code == 38 || code == 48) {
                Rgb colour;
                const Extended result = ExtendedFromFields(reader, *m_palette, colour);
                if (result == Extended::Colour) {
                    if (code == 38) {
                        m_colours.text = colour;
                        m_colours.paletteEntry = TextStyle::NoPaletteEntry;
                    } else {
                        m_colours.background = colour;
                    }
                }
                // How many numbers an unknown kind takes is unknown: none of the rest can be trusted.
                if (result == Extended::UnknownKind) return;
            }
        }
    }
}

AnsiParser::Unfinished AnsiParser::UnfinishedEscape(const wxChar* begin, const wxChar* end)
{
    // A line end cancels every sequence, and an ESC within one either ends it (ST) or cancels it and
    // starts the next, so only the last ESC after the last line end can start one still open (or be
    // the first half of the ST of an open string, which the next text finishes with the same result).
    for (const wxChar* p = end; p != begin;) {
        const wxChar c = *--p;
        if (c == '\n' || c == '\r') break;
        if (c != Escape) continue;
        if (ScanSequence(p, end).outcome != Outcome::Unfinished) break;
        const auto length = static_cast<std::size_t>(end - p);
        if (length <= MaxSequenceLength) return {length, p, length};
        if (p[1] == '[') return {length, kControlStandIn, std::size(kControlStandIn)};
        if (OpensString(p[1])) return {length, kStringStandIn, std::size(kStringStandIn)};
        return {length, kEscapeStandIn, std::size(kEscapeStandIn)};
    }
    return {};
}
