#pragma once

#include "text/AnsiPalette.h"
#include "text/TextColours.h"

#include <wx/chartype.h>

#include <cstddef>
#include <cwchar>
#include <type_traits>

static_assert(std::is_same<wxChar, wchar_t>::value, "the parser scans wxString's own buffer");

// Turns server text into runs of visible text with their colours, following ECMA-48:
// - ESC [ parameters (0x30-0x3F), intermediates (0x20-0x2F), one final (0x40-0x7E) is a control
//   sequence; only the final "m" with a plain numeric list (digits, ";", ":") changes colours and
//   attributes, every other one is removed with no effect, as is one that breaks the grammar.
// - ESC ], ESC P, ESC X, ESC ^ and ESC _ open a control string (an OSC such as a hyperlink or a
//   window title, a DCS ...) that ends at ST (ESC \) or BEL; the whole string is removed. A line
//   end or CAN or SUB cancels it; an ESC that does not start ST cancels it and starts a sequence.
// - ESC, intermediates, one final (0x30-0x7E) is removed (ESC ( B, ESC 7, ESC M ...).
// - Any other character inside a sequence (a line end, another ESC, Latin-1 text) cancels it: the
//   sequence so far is removed and that character is read as usual, so no text is swallowed.
// - A sequence is removed whole however long it is: one longer than MaxSequenceLength characters has
//   no effect (its parameters are not read), and its rest is never shown as text.
// A sequence unfinished at the end of the text is removed: a reader of text in pieces (the receive
// path) holds it back with UnfinishedEscape and puts its carry in front of the next piece, so that
// splitting never matters, in bounded memory however long the sequence grows.
//
// SGR follows what terminals do: bold (1, off with 22 or 0) lasts from list to list and, while on,
// shows codes 30-37 in the palette's bold colours whichever comes first; italic (3/23), underline
// (4/24), inverse (7/27), concealed (8/28) and strike-through (9/29) are attributes of the text.
// With a palette that shows no colours, the colours are put back to the reset ones after each list.
//
// The parser keeps a pointer to its palette, which must outlive it; a palette changed in place is
// followed from the next colour code on (and at once after PaletteChanged).
class AnsiParser
{
public:
    static constexpr std::size_t MaxSequenceLength = 256;

    explicit AnsiParser(const TextColours& start = ResetColours(), const AnsiPalette& palette = AnsiPalette::Standard())
        : m_colours(start), m_palette(&palette)
    {
    }

    const TextColours& Colours() const { return m_colours; }
    void SetColours(const TextColours& colours) { m_colours = colours; }

    // The palette changed in place (the player's settings): the colours carried into the next text
    // follow it as far as they can be known. A text colour from codes 30-37 is picked again; with
    // colours off both colours are the reset ones; other colours stay until the server's next code.
    void PaletteChanged();

    // Calls sink(const wxChar* text, std::size_t length, const TextColours& colours) for each run of
    // visible text in [begin, end), in order, and leaves Colours() as they are after the last sequence.
    template <typename Sink>
    void Parse(const wxChar* begin, const wxChar* end, Sink&& sink)
    {
        const wxChar* p = begin;
        while (p < end) {
            const wxChar* esc = std::wmemchr(p, Escape, static_cast<std::size_t>(end - p));
            if (!esc) esc = end;
            if (esc != p) sink(p, static_cast<std::size_t>(esc - p), static_cast<const TextColours&>(m_colours));
            if (esc == end) return;
            p = ConsumeSequence(esc, end);
        }
    }

    // Applies one SGR parameter list (the text between "ESC [" and "m"). A list holding anything but
    // digits, ";" and ":" is not SGR and changes nothing.
    void ApplySgr(const wxChar* begin, const wxChar* end);

    // The escape sequence that is not finished yet at the end of a text: `length` characters at its end
    // (0 when none), and the carry that takes their place in front of the next text, at most
    // MaxSequenceLength characters: the sequence itself, or once it is longer than that (and so to be
    // removed with no effect whatever follows) a short one of its kind that the rest goes on.
    struct Unfinished
    {
        std::size_t length = 0;
        const wxChar* carry = nullptr;   // into the text, or a stand-in of the parser's own
        std::size_t carryLength = 0;
    };
    static Unfinished UnfinishedEscape(const wxChar* begin, const wxChar* end);

private:
    static constexpr wxChar Escape = 0x1B;

    // esc points at an ESC; applies the sequence there and returns where text resumes.
    const wxChar* ConsumeSequence(const wxChar* esc, const wxChar* end);
    // ApplySgr for a list known to hold only digits, ";" and ":".
    void ApplyCheckedSgr(const wxChar* begin, const wxChar* end);
    void ApplyFields(const wxChar* begin, const wxChar* end);
    void DropColours();
    void SetAttribute(TextStyle::Attribute attribute, bool on);
    void SetBold(bool on);

    TextColours m_colours;
    const AnsiPalette* m_palette;
};
