/*
 * Cuts received text into lines and hands a sink those that contain the filter text. Raw text goes
 * through the parser, which strips escape sequences, while styled text skips it; both meet in
 * TakeVisible, which gathers characters and colour runs. EndLine tests the line and resets all
 * per-line state, whereas Flush can show a matching part early and leaves the line open.
 */
#include "filters/LineFilter.h"

#include "text/OutputBuffer.h"

#include <algorithm>

LineFilter::LineFilter(const wxString& filter, LineFilterSink& sink, const TextColours& start,
                       const AnsiPalette& palette)
    : m_filter(filter.ToStdWstring()), m_sink(sink), m_parser(start, palette)
{
}

void LineFilter::Feed(const wxChar* begin, const wxChar* end)
{
    if (!m_held.empty()) {
        m_joined.assign(m_held);
        m_joined.append(begin, end);
        begin = m_joined.data();
        end = begin + m_joined.size();
    }
    const AnsiParser::Unfinished open = AnsiParser::UnfinishedEscape(begin, end);
    m_parser.Parse(begin, end - open.length, [this](const wxChar* text, std::size_t length, const TextColours& colours) {
        TakeVisible(text, length, colours);
    });
    m_held.assign(open.carry, open.carryLength);
}

void LineFilter::Feed(const StyledText& text)
{
    text.ForEachRun([this](const wxChar* run, std::size_t length, const TextColours& colours) {
        TakeVisible(run, length, colours);
    });
    // Styled text never went through the parser, so without this, raw text fed next would start in
    // outdated colours.
    m_parser.SetColours(text.EndColours());
}

void LineFilter::TakeVisible(const wxChar* text, std::size_t length, const TextColours& colours)
{
    const wxChar* p = text;
    const wxChar* end = text + length;
    while (p < end) {
        // A line is broken where the pane would break it, so that an endless one is never held whole.
        const wxChar* limit = p + std::min<std::size_t>(end - p, OutputBuffer::kMaxLineLength - m_lineLength);
        const wxChar* stop = p;
        while (stop < limit && *stop != '\r' && *stop != '\n') ++stop;
        if (stop != p) {
            m_line.append(p, stop);
            m_lineLength += stop - p;
            if (!m_runs.empty() && m_runs.back().colours == colours)
                m_runs.back().end = m_line.size();
            else
                m_runs.push_back({m_line.size(), colours});
        }
        if (stop == end) return;
        EndLine();
        // A forced break at the limit uses up no character: the one at stop begins the next line.
        // A CR or LF is skipped.
        p = stop == limit ? stop : stop + 1;
    }
}

bool LineFilter::LineMatches()
{
    if (!m_matched && m_line.size() >= m_filter.size()) {
        m_matched = m_line.find(m_filter, m_searchedTo) != std::wstring::npos;
        // A match may still begin in the last characters and end in text to come. With filter
        // "abc" and line "xxab" the next search starts at 2, and finds the match once "c" arrives.
        m_searchedTo = m_line.size() - m_filter.size() + 1;
    }
    return m_matched;
}

void LineFilter::ShowLine()
{
    std::size_t start = 0;
    for (const Run& run : m_runs) {
        m_sink.Run(m_line.data() + start, run.end - start, run.colours);
        start = run.end;
    }
    m_line.clear();
    m_runs.clear();
}

void LineFilter::EndLine()
{
    if (!m_line.empty() && LineMatches()) ShowLine();
    // The line may have been shown whole by Flush, leaving m_line empty, and still needs its end.
    // The LF of a CR LF finds m_matched false and adds nothing.
    if (m_matched) m_sink.LineEnd();
    m_line.clear();
    m_runs.clear();
    m_searchedTo = 0;
    m_lineLength = 0;
    m_matched = false;
}

void LineFilter::Flush()
{
    if (!m_line.empty() && LineMatches()) ShowLine();
}

void LineFilter::Finish()
{
    EndLine();
    m_held.clear();
}
