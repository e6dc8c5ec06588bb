// Prints how long finding takes over a full scroll-back: 200,000 lines of about 75 characters (a tenth
// of them wider than ISO-8859-1), for texts and expressions that match rarely and often, with and without
// case. The find bar searches in slices of 20 ms between events; the figures are the whole search, as
// time passed and as processor time (which a loaded machine does not inflate).
//   bench_find [LINES]
#include "filters/TextSearch.h"
#include "text/OutputBuffer.h"

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

void Fill(OutputBuffer& buffer, size_t lines)
{
    static const wchar_t* const words[] = {
        L"the", L"goblin", L"hits", L"you", L"misses", L"north", L"gold", L"coins", L"a", L"dark", L"room",
        L"sword", L"says", L"Dagny", L"you", L"see", L"here", L"exits", L"east", L"\u00e9p\u00e9e", L"of",
        L"fire", L"HP:", L"120/140", L"the", L"guard", L"tells", L"hello", L"and", L"then"};
    std::mt19937 random(7);
    wxString line;
    for (size_t i = 0; i < lines; ++i) {
        line.clear();
        while (line.length() < 70) {
            line += words[random() % (sizeof words / sizeof *words)];
            line += ' ';
        }
        if (i % 10 == 0) line += L"\u2694 \u5263";   // a line held wide
        if (i % 97 == 0) line += "Dagny says, 'well met'";
        line += '\n';
        buffer.Append(line.wx_str(), line.length(), TextStyle());
    }
}

void Measure(const OutputBuffer& buffer, const wxString& query, bool regex, bool matchCase)
{
    TextSearch search(buffer);
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    if (!search.SetQuery(query, regex, matchCase)) {
        std::printf("%-28s invalid: %s\n", static_cast<const char*>(query.utf8_str()),
                    static_cast<const char*>(search.Error().utf8_str()));
        return;
    }
    search.Continue(SIZE_MAX);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    std::printf("%-22s %-6s %-11s %7llu matches %7.1f ms (%.1f ms of processor time)\n",
                static_cast<const char*>(query.utf8_str()), regex ? "regex" : "text",
                matchCase ? "match case" : "any case", static_cast<unsigned long long>(search.Count()), ms, cpuMs);
}

} // namespace

int main(int argc, char** argv)
{
    const size_t lines = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200000;
    OutputBuffer buffer(lines + 1);
    Fill(buffer, lines);
    std::printf("%zu lines, %llu characters\n", buffer.LineCount() - 1,
                static_cast<unsigned long long>(buffer.LastPosition()));
    Measure(buffer, "Dagny says", false, true);
    Measure(buffer, "dagny SAYS", false, false);
    Measure(buffer, "goblin", false, false);
    Measure(buffer, L"\u00c9P\u00c9E", false, false);
    Measure(buffer, "\\bD\\w+ says\\b", true, true);
    Measure(buffer, "hits (you|the guard)", true, false);
    Measure(buffer, "[0-9]+/[0-9]+", true, false);
    return 0;
}
