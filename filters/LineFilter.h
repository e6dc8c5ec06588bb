#pragma once

#include "text/AnsiParser.h"
#include "text/StyledText.h"
#include "text/TextColours.h"

#include <wx/string.h>

#include <cstddef>
#include <string>
#include <vector>

// Receives the lines a LineFilter lets through, as coloured runs.
class LineFilterSink
{
public:
    virtual ~LineFilterSink() = default;
    virtual void Run(const wxChar* text, std::size_t length, const TextColours& colours) = 0;
    virtual void LineEnd() = 0;
};

// Picks the lines of received text whose visible text (escape sequences removed) contains the
// filter text, case-sensitively; an empty filter picks every line. Text is fed piece by piece as it
// was received: a line may cross pieces, and so may an escape sequence. Lines end at any run of CR
// and LF; lines with no visible text are dropped. Picked lines come out in the colours they had in the
// output pane: colour changes in lines that are left out still count for the lines after them.
// Work is linear in the text fed; memory holds one line, and a line is ended by force where the output
// pane would break it.
class LineFilter
{
public:
    // The palette must outlive the filter; when it changes in place, call PaletteChanged.
    LineFilter(const wxString& filter, LineFilterSink& sink, const TextColours& start = ResetColours(),
               const AnsiPalette& palette = AnsiPalette::Standard());

    void Feed(const wxChar* begin, const wxChar* end);
    void Feed(const wxString& text) { Feed(text.wx_str(), text.wx_str() + text.length()); }
    // Text already read into its colours (where it was received): its colours stand, and those at its
    // end are carried on to what is fed next.
    void Feed(const StyledText& text);

    // Shows what there is of the unfinished last line if it matches, without ending it: text fed
    // later continues the same line (for a pane that follows the game live).
    void Flush();
    // The end of the text: the unfinished last line counts as a line of its own.
    void Finish();

    // The colours after all text fed so far.
    const TextColours& Colours() const { return m_parser.Colours(); }
    // Text fed from now on follows the palette (the colours of a line already read keep theirs).
    void PaletteChanged() { m_parser.PaletteChanged(); }

private:
    struct Run
    {
        std::size_t end;    // in m_line
        TextColours colours;
    };

    void TakeVisible(const wxChar* text, std::size_t length, const TextColours& colours);
    void EndLine();
    bool LineMatches();
    void ShowLine();

    const std::wstring m_filter;
    LineFilterSink& m_sink;
    AnsiParser m_parser;
    std::wstring m_held;         // an escape sequence left open by the last piece
    std::wstring m_joined;       // scratch: m_held followed by the next piece
    // The current line: all of its visible text while it does not match yet; once it matched and was
    // partly shown by Flush, only what is not shown yet.
    std::wstring m_line;
    std::vector<Run> m_runs;
    std::size_t m_searchedTo = 0;   // no match starts before this in m_line
    std::size_t m_lineLength = 0;   // visible characters of the current line, shown or not
    bool m_matched = false;
};
