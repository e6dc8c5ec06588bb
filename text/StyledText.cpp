/*
 * Holds text in one string beside runs that store only where they end, each beginning where the
 * one before ended. The end colours are kept apart from the runs: appending plain characters
 * leaves them alone, while parsing or appending another StyledText replaces them.
 */
#include "text/StyledText.h"

#include <utility>

void StyledText::Clear(const TextColours& start)
{
    m_text.clear();
    m_runs.clear();
    m_endColours = start;
}

void StyledText::Parse(AnsiParser& parser, const wxChar* begin, const wxChar* end)
{
    parser.Parse(begin, end, [this](const wxChar* run, std::size_t length, const TextColours& colours) {
        Append(run, length, colours);
    });
    m_endColours = parser.Colours();
}

void StyledText::Append(const wxChar* text, std::size_t length, const TextColours& colours)
{
    // Stops an empty run from being stored.
    if (length == 0) return;
    m_text.append(text, length);
    if (!m_runs.empty() && m_runs.back().colours == colours)
        m_runs.back().end = m_text.length();
    else
        m_runs.push_back({m_text.length(), colours});
}

void StyledText::Append(const StyledText& other)
{
    const std::size_t base = m_text.length();
    auto run = other.m_runs.begin();
    // The first run of the other goes on from this one's last when their colours are the same.
    if (run != other.m_runs.end() && !m_runs.empty() && m_runs.back().colours == run->colours) {
        m_runs.back().end = base + run->end;
        ++run;
    }
    // Ends move up by the length held before: with 5 characters here, runs ending at 3 and 7 end
    // at 8 and 12.
    for (; run != other.m_runs.end(); ++run) m_runs.push_back({base + run->end, run->colours});
    m_text += other.m_text;
    m_endColours = other.m_endColours;
}

void StyledText::Swap(StyledText& other)
{
    m_text.swap(other.m_text);
    m_runs.swap(other.m_runs);
    std::swap(m_endColours, other.m_endColours);
}
