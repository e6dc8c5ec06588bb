// Properties of the escape-sequence parser on any input:
// - the visible text is the input with its sequences removed, checked against a plain state machine;
// - cutting the input into reads, carrying what UnfinishedEscape names as the receive path does,
//   never changes the characters shown nor their colours;
// - what is carried starts with an ESC and is at most MaxSequenceLength characters;
// - the reads, each parsed into a StyledText and put together, are the text parsed whole into one: the
//   same characters in the same colours as the parser shows them, runs never empty and never two in a
//   row in the same colours, the same colours at the end;
// - work stays linear: an input starting with 0xA5 is repeated to 30,000 characters
//   (long parameter lists, thousands of sequences in a row) and libFuzzer's -timeout bounds it.
#include "text/AnsiParser.h"
#include "text/StyledText.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Shown
{
    wchar_t c;
    TextColours colours;
    bool operator==(const Shown& o) const { return c == o.c && colours == o.colours; }
};

// The grammar as a plain character-at-a-time machine, independent of the parser's scanning.
std::wstring StripSequences(const std::wstring& text)
{
    enum { Text, Escape, EscapeIntermediate, Control, String, StringEscape } state = Text;
    std::wstring out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        switch (state) {
        case Text:
            break;
        case Escape:
            if (c == '[') { state = Control; continue; }
            if (c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_') { state = String; continue; }
            if (c >= 0x20 && c <= 0x2F) { state = EscapeIntermediate; continue; }
            state = Text;
            if (c >= 0x30 && c <= 0x7E) continue;
            break;
        case EscapeIntermediate:
            if (c >= 0x20 && c <= 0x2F) continue;
            state = Text;
            if (c >= 0x30 && c <= 0x7E) continue;
            break;
        case Control:
            if (c >= 0x20 && c <= 0x3F) continue;
            state = Text;
            if (c >= 0x40 && c <= 0x7E) continue;
            break;
        case String:
            if (c == 0x07) { state = Text; continue; }
            if (c == 0x1B) { state = StringEscape; continue; }
            if (c == '\r' || c == '\n' || c == 0x18 || c == 0x1A) { state = Text; break; }
            continue;
        case StringEscape:
            if (c == '\\') { state = Text; continue; }
            // That ESC cancelled the string and starts a sequence of its own.
            state = Escape;
            --i;
            continue;
        }
        if (c == 0x1B) {
            state = Escape;
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<Shown> Parse(const std::wstring& text, const std::vector<std::size_t>& cuts)
{
    std::vector<Shown> shown;
    shown.reserve(text.size());
    AnsiParser parser;
    auto sink = [&shown](const wxChar* run, std::size_t length, const TextColours& colours) {
        if (length == 0) std::abort();
        for (std::size_t i = 0; i < length; ++i) shown.push_back({run[i], colours});
    };
    std::wstring pending;
    std::size_t from = 0;
    for (std::size_t to : cuts) {
        pending.append(text, from, to - from);
        from = to;
        const AnsiParser::Unfinished open = AnsiParser::UnfinishedEscape(pending.data(), pending.data() + pending.size());
        if (open.carryLength > AnsiParser::MaxSequenceLength || (open.length > 0) != (open.carryLength > 0) ||
            (open.length > 0 && (pending[pending.size() - open.length] != 0x1B || open.carry[0] != 0x1B)))
            std::abort();
        parser.Parse(pending.data(), pending.data() + pending.size() - open.length, sink);
        pending.assign(open.carry, open.carryLength);
    }
    pending.append(text, from, std::wstring::npos);
    parser.Parse(pending.data(), pending.data() + pending.size(), sink);
    return shown;
}

// The reads cut as Parse cuts them, each parsed into a StyledText of its own, then put together.
StyledText Styled(const std::wstring& text, const std::vector<std::size_t>& cuts)
{
    AnsiParser parser;
    StyledText joined, read;
    std::wstring pending;
    std::size_t from = 0;
    auto parseRead = [&](std::size_t length) {
        read.Clear(parser.Colours());
        read.Parse(parser, pending.data(), pending.data() + length);
        joined.Append(read);
    };
    for (std::size_t to : cuts) {
        pending.append(text, from, to - from);
        from = to;
        const AnsiParser::Unfinished open = AnsiParser::UnfinishedEscape(pending.data(), pending.data() + pending.size());
        parseRead(pending.size() - open.length);
        pending.assign(open.carry, open.carryLength);
    }
    pending.append(text, from, std::wstring::npos);
    parseRead(pending.size());
    return joined;
}

bool SameStyledText(const StyledText& a, const StyledText& b)
{
    if (a.Text() != b.Text() || a.EndColours() != b.EndColours() || a.Runs().size() != b.Runs().size()) return false;
    for (std::size_t i = 0; i < a.Runs().size(); ++i) {
        if (a.Runs()[i].end != b.Runs()[i].end || a.Runs()[i].colours != b.Runs()[i].colours) return false;
    }
    return true;
}

// The styled text shows what the parser's sink was given, run for run.
void CheckStyledText(const StyledText& styled, const std::vector<Shown>& shown)
{
    if (styled.Length() != shown.size()) std::abort();
    std::size_t begin = 0;
    for (std::size_t i = 0; i < styled.Runs().size(); ++i) {
        const StyledText::Run& run = styled.Runs()[i];
        if (run.end <= begin || (i > 0 && run.colours == styled.Runs()[i - 1].colours)) std::abort();
        for (std::size_t at = begin; at < run.end; ++at) {
            if (styled.Text()[at] != shown[at].c || run.colours != shown[at].colours) std::abort();
        }
        begin = run.end;
    }
    if (begin != styled.Length()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    // The first byte chooses where reads end (a stride pattern); the rest is the received text, as the
    // receive path decodes it (ISO-8859-1), with 0xFF standing for a character beyond Latin-1.
    const unsigned stride = 1 + data[0] % 61;
    std::wstring text;
    for (size_t i = 1; i < size; ++i) text += data[i] == 0xFF ? wchar_t(0x2603) : wchar_t(data[i]);
    const bool amplified = data[0] == 0xA5;
    if (amplified) {
        const std::wstring unit = text;
        while (text.size() < 30000) text += unit;
    }

    const std::vector<Shown> whole = Parse(text, {});
    std::wstring visible;
    for (const Shown& s : whole) visible += s.c;
    if (visible != StripSequences(text)) std::abort();
    // A parameter list of any length and content is applied in bounded time and memory.
    AnsiParser parser;
    parser.ApplySgr(text.data(), text.data() + text.size());
    // With colours off, nothing the server sends colours the text.
    static const AnsiPalette plain = AnsiPalette::Plain();
    AnsiParser uncoloured(ResetColours(), plain);
    uncoloured.Parse(text.data(), text.data() + text.size(), [](const wxChar*, std::size_t, const TextColours& colours) {
        if (colours.text != ResetColours().text || colours.background != ResetColours().background) std::abort();
    });

    if (amplified) return 0;   // splitting is checked on the short form, which is as good and much faster
    std::vector<std::size_t> cuts;
    for (std::size_t at = stride, step = stride; at < text.size(); step = step % 7 + 1, at += step * stride / 2 + 1)
        cuts.push_back(at);
    if (Parse(text, cuts) != whole) std::abort();
    const StyledText styled = Styled(text, {});
    CheckStyledText(styled, whole);
    if (!SameStyledText(Styled(text, cuts), styled)) std::abort();
    return 0;
}
