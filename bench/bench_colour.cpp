// Prints the speed of the escape-sequence parser alone (with the standard colours, with colours off and
// with the player's own), and of Colourise into a shown output pane fed in reads of 512 characters, for
// 1, 5 and 20 MB, with the cost of the first and the last MB.
//   bench_colour [CORPUS|SIZE]   (under xvfb-run; a SIZE such as 20M makes that corpus on demand)
#include "bench/bench_colour_support.h"
#include "output/colourise.h"
#include "text/CustomPalette.h"

#include <algorithm>

namespace {

// Keeps the fastest of ten passes over the whole text, as other work on the machine can only slow
// a pass down. The callback just adds up lengths, so the figure is nearly all parsing.
void ParserAlone(const std::wstring& text, const char* colours, const AnsiPalette& palette)
{
    double best = 1e9;
    std::size_t visible = 0;
    for (int round = 0; round < 10; ++round) {
        // A new parser each round keeps colours still set at the end of the text out of the next
        // pass.
        AnsiParser parser(ResetColours(), palette);
        visible = 0;
        const auto start = std::chrono::steady_clock::now();
        parser.Parse(text.data(), text.data() + text.size(),
                     [&visible](const wxChar*, std::size_t length, const TextColours&) { visible += length; });
        best = std::min(best, bench::Seconds(start));
    }
    std::printf("parser alone, %s: %.1f MB in %.3f s = %.0f MB/s (%zu visible characters)\n", colours,
                text.size() / bench::Megabyte, best, text.size() / bench::Megabyte / best, visible);
}

// Cuts the text into reads before the clock starts and uses a new pane for each call, so text from
// an earlier size does not weigh on this one.
void ColouriseIntoPane(const std::wstring& corpus, std::size_t megabytes)
{
    const std::wstring text = corpus.substr(0, megabytes * static_cast<std::size_t>(bench::Megabyte));
    const std::vector<std::wstring> reads = bench::Reads(text);
    bench::ShownPane shown;
    OutputView* pane = &shown.Pane();

    std::vector<double> perMegabyte;
    std::size_t fed = 0, nextMark = static_cast<std::size_t>(bench::Megabyte);
    const auto start = std::chrono::steady_clock::now();
    auto markStart = start;
    double pumping = 0;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        Colourise(wxString(reads[i].data(), reads[i].size()), pane);
        fed += reads[i].size();
        // Pumps after every 16 reads, about 8,192 characters. The time is summed in pumping but
        // also stays within the current megabyte's figure.
        if (i % 16 == 15) {
            const auto pumpStart = std::chrono::steady_clock::now();
            bench::Pump();
            pumping += bench::Seconds(pumpStart);
        }
        // Reads do not end on the marks: 1,953 of 512 characters make 999,936, so the first mark
        // is usually passed by the 1,954th. The last read closes the final stretch, even a shorter
        // one.
        if (fed >= nextMark || i + 1 == reads.size()) {
            perMegabyte.push_back(bench::Seconds(markStart));
            markStart = std::chrono::steady_clock::now();
            nextMark += static_cast<std::size_t>(bench::Megabyte);
        }
    }
    // Paints what came after the last pump, so that the total includes it.
    bench::Pump();
    const double total = bench::Seconds(start);
    std::printf("Colourise %2zu MB into a shown pane: %.2f s = %.1f MB/s (event loop and painting %.2f s of it); "
                "first MB %.3f s, last MB %.3f s\n",
                megabytes, total, text.size() / bench::Megabyte / total, pumping, perMegabyte.front(), perMegabyte.back());
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(bench::BenchApp);

int main(int argc, char** argv)
{
    const std::wstring corpus = bench::CorpusFromArguments(argc, argv, "[MB...]");
    if (corpus.empty()) return 1;
    ParserAlone(corpus, "standard colours", AnsiPalette::Standard());
    ParserAlone(corpus, "colours off", AnsiPalette::Plain());
    ParserAlone(corpus, "custom colours", AnsiPalette::Custom(CustomPalette()));

    // Started only now because the parser runs need no display; their figures are printed even
    // when wx cannot start.
    bench::WxSession wx(argc, argv);
    if (!wx.Ok()) return 1;
    std::vector<std::size_t> sizes;
    // The corpus takes the first argument, so sizes begin at the second: "20M 2 10" measures 2 and
    // 10 MB. stoul throws on text that is not a number.
    for (int i = 2; i < argc; ++i) sizes.push_back(std::stoul(argv[i]));
    if (sizes.empty()) sizes = {1, 5, 20};
    for (std::size_t megabytes : sizes) ColouriseIntoPane(corpus, megabytes);
    return 0;
}
