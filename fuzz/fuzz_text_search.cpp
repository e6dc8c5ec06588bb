// Properties of finding text in a pane's lines, for any text and any expression:
// - a text with case matched finds exactly the occurrences a plain left-to-right search finds, none
//   overlapping;
// - every match lies within its line, is not empty, and comes after the one before;
// - the count is the sum of the lines' matches, however the search is sliced, and lines dropped from the
//   start take their matches with them;
// - walking with Next goes through every match once and comes back round; Previous undoes Next.
// Text holds characters of every width, and characters no Unicode text holds (lone surrogates), as a
// game's bytes may become.
#include "filters/TextSearch.h"
#include "text/OutputBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

wchar_t Character(uint8_t byte)
{
    switch (byte) {
    case 0xF0: return L'\u4e2d';
    case 0xF1: return static_cast<wchar_t>(0xD800);   // a lone surrogate
    case 0xF2: return L'\u00c9';
    case 0xF3: return L'\u03a3';
    case 0xF4: return static_cast<wchar_t>(0x1F600);
    default: return static_cast<wchar_t>(byte);
    }
}

uint64_t Occurrences(const std::wstring& line, const std::wstring& text)
{
    uint64_t count = 0;
    for (size_t at = line.find(text); at != std::wstring::npos; at = line.find(text, at + text.size())) ++count;
    return count;
}

uint64_t CheckedSum(const TextSearch& search, const OutputBuffer& buffer)
{
    uint64_t sum = 0;
    std::vector<TextSpan> spans;
    for (size_t i = 0; i < buffer.LineCount(); ++i) {
        const OutputLine line = buffer.Line(i);
        search.MatchesIn(line, spans);
        uint64_t after = 0;
        for (const TextSpan& span : spans) {
            if (span.from < after || span.to <= span.from || span.to > line.length) std::abort();
            after = span.to;
        }
        sum += spans.size();
    }
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    // First byte: expression or text, case, slice size; second: the query's length (0-15).
    const bool regex = data[0] & 1;
    const bool matchCase = data[0] & 2;
    const size_t slice = 1 + (data[0] >> 2);
    const size_t queryLength = std::min<size_t>(data[1] & 15, size - 2);
    std::wstring query;
    for (size_t i = 0; i < queryLength; ++i) query += Character(data[2 + i]);
    std::wstring text;
    for (size_t i = 2 + queryLength; i < size; ++i) text += Character(data[i]);

    OutputBuffer buffer(8);   // few lines, so that lines are dropped too
    TextSearch search(buffer);
    // A query that is not Unicode text (a lone surrogate) is refused as an expression is, with a reason.
    if (!search.SetQuery(wxString(query), regex, matchCase)) {
        if (search.Error().empty()) std::abort();
        return 0;
    }
    // Half the text, searched in slices; then the rest.
    const size_t half = text.size() / 2;
    buffer.Append(text.data(), half, TextStyle());
    while (!search.Continue(slice)) {
    }
    buffer.Append(text.data() + half, text.size() - half, TextStyle());
    while (!search.Continue(slice)) {
    }
    const uint64_t count = search.Count();
    if (!search.TooComplex() && count != CheckedSum(search, buffer)) std::abort();
    if (!regex && matchCase && !query.empty()) {
        uint64_t expected = 0;
        for (size_t i = 0; i < buffer.LineCount(); ++i) {
            const OutputLine line = buffer.Line(i);
            std::wstring held;
            for (size_t k = 0; k < line.length; ++k) held += line.At(k);
            expected += Occurrences(held, query);
        }
        if (count != expected) std::abort();
    }

    if (count == 0 || count > 1000 || search.TooComplex()) return 0;
    if (!search.Next() || search.CurrentNumber() != 1) std::abort();
    for (uint64_t n = 2; n <= count + 1; ++n) {
        if (!search.Next()) std::abort();
        if (search.CurrentNumber() != (n - 1) % count + 1) std::abort();
        uint64_t from = 0, to = 0;
        if (!search.CurrentSpan(from, to) || to <= from || to > buffer.LastPosition()) std::abort();
    }
    const uint64_t here = search.CurrentNumber();
    search.Next();
    search.Previous();
    if (search.CurrentNumber() != here) std::abort();
    return 0;
}
