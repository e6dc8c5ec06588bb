#pragma once

#include "filters/LineFilter.h"
#include "output/OutputWriter.h"

// Writes the lines a LineFilter lets through into an output pane, each ended by a line break.
// (PaneFilter puts the two together for a replay of the history and a live capture.)
class OutputLineSink : public LineFilterSink
{
public:
    explicit OutputLineSink(OutputView& output) : m_writer(output) {}

    // The pane's colours now: the start for a filter that continues what the pane shows.
    TextColours Colours() const { return m_writer.Colours(); }
    // Leaves colours in the pane's default style for what is written next.
    void SetColours(const TextColours& colours) { m_writer.SetColours(colours); }

    void Run(const wxChar* text, std::size_t length, const TextColours& colours) override
    {
        m_writer.Write(text, length, colours);
    }
    void LineEnd() override { m_writer.Newline(); }

private:
    OutputWriter m_writer;
};
