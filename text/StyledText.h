#pragma once

#include "text/AnsiParser.h"
#include "text/TextColours.h"

#include <wx/string.h>

#include <cstddef>
#include <vector>

// Received text as its escape sequences describe it: the characters to show, with the sequences taken
// out (line ends and other control characters stay as they came), and the colours of each stretch.
// Each read is parsed into it once, and the pane, the scripts' triggers and the session log all take
// it, so that they never disagree on a colour and none of them parses the text again.
class StyledText
{
public:
    // Characters from the end of the run before up to `end`, in `colours`; never empty.
    struct Run
    {
        std::size_t end;
        TextColours colours;
    };

    explicit StyledText(const TextColours& start = ResetColours()) : m_endColours(start) {}

    // Makes it empty, with colours in force at its end.
    void Clear(const TextColours& start);
    // Appends what the parser finds in [begin, end): its visible runs, and the colours it leaves in
    // force at the end. The parser carries its colours on to the next text.
    void Parse(AnsiParser& parser, const wxChar* begin, const wxChar* end);
    void Parse(AnsiParser& parser, const wxString& text) { Parse(parser, text.wx_str(), text.wx_str() + text.length()); }
    // Appends another text, as if both had been parsed as one.
    void Append(const StyledText& other);
    // Appends characters in colours; a run that goes on in the same colours stays one run.
    void Append(const wxChar* text, std::size_t length, const TextColours& colours);
    void SetEndColours(const TextColours& colours) { m_endColours = colours; }
    void Swap(StyledText& other);

    const wxString& Text() const { return m_text; }
    std::size_t Length() const { return m_text.length(); }
    bool Empty() const { return m_text.empty(); }
    const std::vector<Run>& Runs() const { return m_runs; }
    // The colours in force after the text: a sequence after its last character still counts for what
    // comes next.
    const TextColours& EndColours() const { return m_endColours; }

    // Calls sink(const wxChar* text, std::size_t length, const TextColours& colours) for each run, in order.
    template <typename Sink>
    void ForEachRun(Sink&& sink) const
    {
        const wxChar* text = m_text.wx_str();
        std::size_t begin = 0;
        for (const Run& run : m_runs) {
            sink(text + begin, run.end - begin, static_cast<const TextColours&>(run.colours));
            begin = run.end;
        }
    }

private:
    wxString m_text;
    std::vector<Run> m_runs;
    TextColours m_endColours;
};
