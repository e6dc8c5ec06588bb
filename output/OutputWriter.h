#pragma once

#include "text/TextColours.h"

#include <wx/chartype.h>

#include <cstddef>

class OutputView;

// Writes coloured runs into an output pane. The pane's text style carries the colours and attributes
// from one write (and one call) to the next; it is changed only when a run's differ from it, and it is
// read each time, so that whoever else sets it (a font choice) is never overruled by a stale copy.
class OutputWriter
{
public:
    explicit OutputWriter(OutputView& output);

    // The colours the pane writes in now.
    TextColours Colours() const;
    // Makes colours the pane's text style (colours and attributes only: the font stays).
    void SetColours(const TextColours& colours);

    void Write(const wxChar* text, std::size_t length, const TextColours& colours);
    // The same for text that holds no CR or LF.
    void WriteLinePart(const wxChar* text, std::size_t length, const TextColours& colours);
    void Newline();

private:
    OutputView& m_output;
};
