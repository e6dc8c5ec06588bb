// Properties of the line filter on any history:
// - what it shows is exactly the lines of the unfiltered output (as the parser colours it, cut at CR
//   and LF, empty lines dropped) whose text contains the filter, each in its own colours, each ended;
// - cutting the history into other entries, with or without holding back open sequences, and
//   flushing the unfinished line at any point, never changes what is shown.
#include "filters/LineFilter.h"
#include "text/AnsiParser.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Shown
{
    wchar_t c;
    TextColours colours;
    bool operator==(const Shown& o) const { return c == o.c && (c == LineBreak || colours == o.colours); }
    static constexpr wchar_t LineBreak = 0xFFFF;   // never in the text: it is built from bytes
};

class RecordingSink : public LineFilterSink
{
public:
    void Run(const wxChar* text, std::size_t length, const TextColours& colours) override
    {
        if (length == 0) std::abort();
        for (std::size_t i = 0; i < length; ++i) shown.push_back({text[i], colours});
    }
    void LineEnd() override { shown.push_back({Shown::LineBreak, {}}); }
    std::vector<Shown> shown;
};

std::vector<Shown> Expected(const std::wstring& history, const std::wstring& filter)
{
    std::vector<Shown> all;
    AnsiParser parser;
    parser.Parse(history.data(), history.data() + history.size(),
                 [&all](const wxChar* run, std::size_t length, const TextColours& colours) {
                     for (std::size_t i = 0; i < length; ++i) all.push_back({run[i], colours});
                 });
    std::vector<Shown> expected;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i <= all.size(); ++i) {
        if (i < all.size() && all[i].c != '\r' && all[i].c != '\n') continue;
        std::wstring line;
        for (std::size_t j = lineStart; j < i; ++j) line += all[j].c;
        if (!line.empty() && line.find(filter) != std::wstring::npos) {
            expected.insert(expected.end(), all.begin() + lineStart, all.begin() + i);
            expected.push_back({Shown::LineBreak, {}});
        }
        lineStart = i + 1;
    }
    return expected;
}

std::vector<Shown> Filter(const std::wstring& history, const std::wstring& filterText, unsigned stride, bool holdBack,
                          bool flush)
{
    RecordingSink sink;
    LineFilter filter(wxString(filterText), sink);
    std::wstring pending;
    for (std::size_t at = 0, step = 1; at < history.size(); step = step % 5 + 1) {
        const std::size_t length = stride * step;
        pending.append(history, at, length);
        at += length;
        AnsiParser::Unfinished open;
        if (holdBack) open = AnsiParser::UnfinishedEscape(pending.data(), pending.data() + pending.size());
        filter.Feed(pending.data(), pending.data() + pending.size() - open.length);
        pending.assign(open.carry, open.carryLength);
        if (flush && step % 2) filter.Flush();
    }
    filter.Feed(pending.data(), pending.data() + pending.size());
    filter.Finish();
    return sink.shown;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    // First byte: the filter's length (0-3) and the entry size; then the filter, then the history.
    const std::size_t filterLength = std::min<std::size_t>(data[0] & 3, size - 1);
    const unsigned stride = 1 + (data[0] >> 2);
    std::wstring filterText(data + 1, data + 1 + filterLength);
    std::wstring history(data + 1 + filterLength, data + size);

    const std::vector<Shown> expected = Expected(history, filterText);
    RecordingSink whole;
    LineFilter filter(wxString(filterText), whole);
    filter.Feed(history.data(), history.data() + history.size());
    filter.Finish();
    if (whole.shown != expected) std::abort();
    if (Filter(history, filterText, stride, true, false) != expected) std::abort();
    if (Filter(history, filterText, stride, false, true) != expected) std::abort();
    return 0;
}
