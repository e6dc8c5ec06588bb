#pragma once

#include "scripting/ScriptEngine.h"
#include "text/StyledText.h"
#include "text/TextColours.h"

#include <wx/string.h>

#include <string>
#include <vector>

class OutputView;
class OutputWriter;

// Writes received text into the output pane and lets the scripts see each line as it ends: a line
// is complete at its line end (LF, CR LF or a lone CR, as the pane counts them, also when a read
// cuts between CR and LF), and triggers see its visible text, without escape sequences. A gagged
// line never reaches the pane and highlights colour stretches of it; the history, filter windows and
// captures are fed elsewhere and keep every line as it came.
//
// The scripts see the lines of a write (a read, or the reads held for Flush) together, once it is
// read, and the pane then gets them, each followed by what its scripts did; a line that ends there
// is written once, in its highlights' colours. The start of a line still open at the end of a write is
// shown at once (a prompt must not wait for its line end); such a line, and one longer than
// MaxLineLength, is gagged or highlighted in the pane afterwards.
//
// With no script watching lines, text goes to the pane exactly as it would without scripts.
class ScriptedOutput
{
public:
    ScriptedOutput(OutputView& pane, ScriptEngine& engine) : m_pane(pane), m_engine(engine) {}

    // Text of one read, in its colours.
    void Write(const StyledText& text);
    // The same, but while scripts watch lines the text may wait for Flush: the reads of one turn go to
    // the scripts and the pane together, in far fewer and larger pieces, and a line that a read cut
    // is written whole, not shown in part and coloured again afterwards. Without scripts watching
    // lines it is written at once.
    void Hold(const StyledText& text);
    void Flush();
    // The game marked the end of a prompt (a telnet go-ahead) after the text written or held so far:
    // what is held is written, and the open line is a line for the scripts, while in the pane it goes
    // on with whatever the game sends next.
    void EndPrompt();
    // A new connection: what is held is written, and nothing of the last line is carried over.
    void Reset();

    // A line longer than this is seen by triggers only up to here.
    static constexpr size_t MaxLineLength = 64 * 1024;

private:
    // A stretch of visible text of the line, pointing into the read being written.
    struct Run
    {
        const wxChar* text;
        size_t length;
        TextColours colours;
    };

    // A line that ended and waits for the scripts.
    struct EndedLine
    {
        size_t runsEnd;        // in m_runs, from the line before's end
        size_t textEnd;        // in m_text, likewise
        size_t characters;     // of its text
        TextColours lineEnd;   // in force at its line end
        bool inPane;           // some of it was written already
        bool prompt;           // ended by a go-ahead: the pane's line goes on
    };

    void Show(OutputWriter& writer, const wxChar* text, size_t length, const TextColours& colours);
    // The open line's runs, once no ended line waits before them.
    void WritePending(OutputWriter& writer);
    void WriteText(const StyledText& text, bool promptEnds);
    void LineEnded(const TextColours& lineEnd, bool prompt = false);
    // The ended lines go to the scripts and then to the pane.
    void WriteLines(OutputWriter& writer);
    void WriteHighlighted(OutputWriter& writer, const Run* runs, size_t count, const LineVerdict& verdict);
    void Apply(const LineVerdict& verdict, size_t characters);

    OutputView& m_pane;
    ScriptEngine& m_engine;
    // Visible text of the ended lines and then of the open one, in UTF-8 as the scripts see it, in its
    // first bytes.
    std::string m_text;
    size_t m_textBytes = 0;
    size_t m_lineLength = 0;      // characters of the open line
    std::vector<Run> m_runs;      // of the ended lines, then of the open line, not written yet
    std::vector<EndedLine> m_ended;
    std::vector<ScriptLine> m_scriptLines;   // scratch
    // Reads waiting for Flush; their end colours are those of the last read, also when none waits.
    StyledText m_held;
    StyledText m_writing;         // the held reads being written (room kept from turn to turn)
    bool m_lineInPane = false;    // some of the open line was written already
    bool m_afterPrompt = false;   // a go-ahead ended the open line for the scripts, and nothing came since
    bool m_afterCR = false;
};
