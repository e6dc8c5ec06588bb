#pragma once
// What benchmarks read about processes: CPU seconds of this one and of the X server that shows its
// windows, and the resident memory.

#include <wx/arrstr.h>
#include <wx/dir.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench {

inline long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
    return 0;
}

// CPU seconds (user and system) used so far by the process whose /proc stat file this is, so that paint
// figures do not depend on the machine's load.
inline double CpuSeconds(const std::string& statPath)
{
    std::ifstream stat(statPath);
    std::string field;
    double ticks = 0;
    for (int i = 1; i <= 15 && stat >> field; ++i)
        if (i == 14 || i == 15) ticks += std::atof(field.c_str());
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The /proc stat file of the X server showing this program's windows (found by the display number on
// its command line), or empty when there is none to be found.
inline std::string XServerStat()
{
    const char* display = std::getenv("DISPLAY");
    if (!display) return std::string();
    wxDir proc("/proc");
    wxString name;
    for (bool more = proc.GetFirst(&name, wxEmptyString, wxDIR_DIRS); more; more = proc.GetNext(&name)) {
        if (!name.IsNumber()) continue;
        std::ifstream cmdline(("/proc/" + name + "/cmdline").ToStdString());
        std::string all((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
        std::vector<std::string> args;
        for (size_t start = 0, end; start < all.size(); start = end + 1) {
            end = all.find('\0', start);
            if (end == std::string::npos) end = all.size();
            args.push_back(all.substr(start, end - start));
        }
        if (args.empty() || args[0].find("Xvfb") == std::string::npos) continue;
        for (const std::string& arg : args)
            if (arg == display) return ("/proc/" + name + "/stat").ToStdString();
    }
    return std::string();
}

} // namespace bench
