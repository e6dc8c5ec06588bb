#pragma once
// Where a benchmark finds its corpus. The argument names a file, or a size such as 20M or 2G; a corpus
// of that size is made on demand by tools/make-corpus.sh in the temporary folder and kept there for the
// next run. No argument: 20M. A variant names one of the generator's other kinds of text: "truecolour"
// (a 24-bit colour on every character, the worst case for memory), "utf8" (text heavy in UTF-8) or
// "gmcp" (a GMCP message after every 20th line).

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace bench {

inline bool IsFile(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

inline bool IsSize(const std::string& text)
{
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
    std::size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    return digits == text.size() || (digits + 1 == text.size() && std::string("KMG").find(text.back()) != std::string::npos);
}

// The corpus file for `argument` (nullptr: the default), made first when needed; empty when it could
// not be had, after saying why.
inline std::string CorpusFile(const char* argument, const std::string& variant = std::string())
{
    const std::string wanted = argument ? argument : "20M";
    if (IsFile(wanted)) return wanted;
    if (!IsSize(wanted)) {
        std::fprintf(stderr, "no corpus file %s (give a file, or a size such as 20M to make one)\n", wanted.c_str());
        return {};
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/ombrel-corpus/mud-" + wanted +
                             (variant.empty() ? "" : "-" + variant) + ".bin";
    if (IsFile(path)) return path;
    std::fprintf(stderr, "making the %s corpus %s\n", wanted.c_str(), path.c_str());
    const std::string command = std::string("'") + OMBREL_SOURCE_DIR + "/tools/make-corpus.sh' " + wanted + " '" +
                                path + "'" + (variant.empty() ? "" : " --" + variant);
    if (std::system(command.c_str()) != 0 || !IsFile(path)) {
        std::fprintf(stderr, "could not make the corpus: %s\n", command.c_str());
        return {};
    }
    return path;
}

} // namespace bench
