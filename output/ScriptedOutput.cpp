#include "output/ScriptedOutput.h"

#include "output/OutputView.h"
#include "output/OutputWriter.h"
#include "output/colourise.h"
#include "scripting/ScriptEngine.h"
#include "text/Utf8.h"

#include <wx/colour.h>

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <vector>

namespace {

// Highlights come in the few colours the scripts named: the style of each is made once, not per line.
const wxTextAttr& StyleOf(const LineHighlight& h)
{
    struct Made
    {
        LineHighlight colours;
        wxTextAttr style;
    };
    static std::vector<Made> made;
    auto same = [&h](const LineHighlight& m) {
        return m.hasText == h.hasText && m.hasBackground == h.hasBackground && (!h.hasText || m.text == h.text) &&
               (!h.hasBackground || m.background == h.background);
    };
    for (const Made& m : made) {
        if (same(m.colours)) return m.style;
    }
    if (made.size() >= 64) made.clear();   // scripts that make colours on the fly
    wxTextAttr style;
    if (h.hasText) style.SetTextColour(wxColour(h.text.r, h.text.g, h.text.b));
    if (h.hasBackground) style.SetBackgroundColour(wxColour(h.background.r, h.background.g, h.background.b));
    made.push_back({h, style});
    return made.back().style;
}

// The first CR or LF in [p, end), or end. One pass, eight characters at a time where there is SSE2: two
// library scans (one for each) cost more than the short lines they search.
const wxChar* FindLineEnd(const wxChar* p, const wxChar* const end)
{
#ifdef __SSE2__
    static_assert(sizeof(wxChar) == 4, "four characters to a vector");
    const __m128i cr = _mm_set1_epi32('\r'), lf = _mm_set1_epi32('\n');
    auto ends = [&](const wxChar* at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        return _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi32(v, cr), _mm_cmpeq_epi32(v, lf)));
    };
    for (; end - p >= 8; p += 8) {
        const int mask = ends(p) | (ends(p + 4) << 16);
        if (mask) return p + __builtin_ctz(static_cast<unsigned>(mask)) / 4;
    }
#endif
    for (; p < end; ++p) {
        if (*p == '\r' || *p == '\n') return p;
    }
    return end;
}

void Highlight(TextColours& colours, const LineHighlight& h)
{
    if (h.hasText) {
        colours.text = h.text;
        colours.paletteEntry = TextStyle::NoPaletteEntry;   // as the pane restyles a stretch
    }
    if (h.hasBackground) colours.background = h.background;
}

} // namespace

void ScriptedOutput::Hold(const StyledText& text)
{
    if (m_held.Empty() && !m_engine.WatchesLines()) {
        Write(text);
        m_held.SetEndColours(text.EndColours());
        return;
    }
    m_held.Append(text);
}

void ScriptedOutput::Flush()
{
    if (m_held.Empty()) return;
    // Swapped out first: a note the scripts write meanwhile flushes nothing.
    m_writing.Swap(m_held);
    m_held.Clear(m_writing.EndColours());
    Write(m_writing);
}

void ScriptedOutput::EndPrompt()
{
    if (!m_engine.WatchesLines()) return;
    m_writing.Swap(m_held);
    m_held.Clear(m_writing.EndColours());
    WriteText(m_writing, true);
}

void ScriptedOutput::Reset()
{
    Flush();
    m_textBytes = 0;
    m_lineLength = 0;
    m_runs.clear();
    m_ended.clear();
    m_lineInPane = false;
    m_afterPrompt = false;
    m_afterCR = false;
}

void ScriptedOutput::Write(const StyledText& text) { WriteText(text, false); }

void ScriptedOutput::WriteText(const StyledText& text, bool promptEnds)
{
    if (!m_engine.WatchesLines()) {
        Colourise(text, &m_pane);
        return;
    }
    // One notice of new text for the whole read, as without scripts, not one per line.
    OutputView::AppendBatch batch(m_pane);
    OutputWriter writer(m_pane);
    const wxChar* const begin = text.Text().wx_str();
    const wxChar* const end = begin + text.Length();
    // The run that holds the characters being written: they are written in order.
    auto run = text.Runs().begin();
    auto coloursAt = [&run, begin](const wxChar* at) -> const TextColours& {
        while (begin + run->end <= at) ++run;
        return run->colours;
    };
    // Shows [from, to), which holds no line end, a colour run at a time.
    auto show = [this, &writer, &run, &coloursAt, begin](const wxChar* from, const wxChar* to) {
        while (from < to) {
            const TextColours& colours = coloursAt(from);
            const wxChar* const stop = std::min(to, begin + run->end);
            Show(writer, from, static_cast<size_t>(stop - from), colours);
            from = stop;
        }
    };

    const wxChar* p = begin;
    // An LF right after a CR that ended the last read belongs to that line end.
    if (m_afterCR && p < end && *p == '\n') ++p;
    m_afterCR = false;
    while (p < end) {
        const wxChar* lineEnd = FindLineEnd(p, end);
        show(p, lineEnd);
        if (lineEnd == end) break;
        const TextColours lineEndColours = coloursAt(lineEnd);
        p = lineEnd + 1;
        if (*lineEnd == '\r') {
            if (p == end)
                m_afterCR = true;
            else if (*p == '\n')
                ++p;
        }
        if (m_afterPrompt && m_lineLength == 0 && m_ended.empty()) {
            // The line end that follows a go-ahead prompt is the pane's alone: the scripts saw the line
            // (and a gagged prompt has no line in the pane to end).
            writer.SetColours(lineEndColours);
            if (m_lineInPane) writer.Newline();
            m_lineInPane = m_afterPrompt = false;
        } else {
            LineEnded(lineEndColours);
        }
    }
    if (promptEnds && m_lineLength > 0) LineEnded(text.EndColours(), true);
    WriteLines(writer);
    // The open line's start is shown now; its runs point into this read.
    WritePending(writer);
    // A sequence after the last visible text still counts for the next call.
    writer.SetColours(text.EndColours());
}

void ScriptedOutput::Show(OutputWriter& writer, const wxChar* text, size_t length, const TextColours& colours)
{
    m_afterPrompt = false;
    if (m_lineInPane)
        writer.WriteLinePart(text, length, colours);
    else
        m_runs.push_back({text, length, colours});
    if (m_lineLength < MaxLineLength) {
        const size_t seen = std::min(length, MaxLineLength - m_lineLength);
        // Written into room kept from read to read, without a resize (and its zeroing) per run.
        if (m_text.size() < m_textBytes + seen * 4) m_text.resize(std::max(m_text.size() * 2, m_textBytes + seen * 4));
        m_textBytes = static_cast<size_t>(PutUtf8(&m_text[m_textBytes], text, seen) - m_text.data());
        m_lineLength += seen;
    }
    // Beyond what the scripts see, a line is not held back: it is written as it comes.
    if (m_lineLength >= MaxLineLength && !m_lineInPane) {
        WriteLines(writer);
        WritePending(writer);
    }
}

void ScriptedOutput::WritePending(OutputWriter& writer)
{
    if (m_runs.empty()) return;
    for (const Run& run : m_runs) writer.WriteLinePart(run.text, run.length, run.colours);
    m_runs.clear();
    m_lineInPane = true;
}

void ScriptedOutput::LineEnded(const TextColours& lineEnd, bool prompt)
{
    m_afterPrompt = prompt;
    m_ended.push_back({m_runs.size(), m_textBytes, m_lineLength, lineEnd, m_lineInPane, prompt});
    m_lineLength = 0;
    m_lineInPane = false;
}

void ScriptedOutput::WriteLines(OutputWriter& writer)
{
    if (m_ended.empty()) return;
    m_scriptLines.clear();
    size_t textBegin = 0;
    for (const EndedLine& line : m_ended) {
        m_scriptLines.push_back({std::string_view(m_text.data() + textBegin, line.textEnd - textBegin), line.characters});
        textBegin = line.textEnd;
    }
    const std::vector<LineVerdict>& verdicts = m_engine.OnLines(m_scriptLines);
    size_t runsBegin = 0;
    for (size_t i = 0; i < m_ended.size(); ++i) {
        const EndedLine& line = m_ended[i];
        const LineVerdict& verdict = verdicts[i];
        if (!line.inPane && !verdict.gag) WriteHighlighted(writer, m_runs.data() + runsBegin, line.runsEnd - runsBegin, verdict);
        // Every line end reaches the pane as one: a CR left pending there would join an LF that comes
        // after a note the scripts wrote in between.
        writer.SetColours(line.lineEnd);
        if (line.prompt) {
            // What the game sends next goes on the prompt's line, written as it comes.
            m_lineInPane = line.inPane || !verdict.gag;
        } else if (line.inPane) {
            writer.Newline();
            if (verdict.gag || !verdict.highlights.empty()) Apply(verdict, line.characters);
        } else if (!verdict.gag) {
            writer.Newline();
        }
        runsBegin = line.runsEnd;
        m_engine.DeliverQueued(i);
    }
    // What is left is the open line's.
    m_runs.erase(m_runs.begin(), m_runs.begin() + static_cast<std::ptrdiff_t>(runsBegin));
    std::memmove(&m_text[0], m_text.data() + textBegin, m_textBytes - textBegin);
    m_textBytes -= textBegin;
    m_ended.clear();
}

void ScriptedOutput::WriteHighlighted(OutputWriter& writer, const Run* runs, size_t count, const LineVerdict& verdict)
{
    size_t at = 0;   // where the run starts in the line
    for (const Run* run = runs; run != runs + count; ++run) {
        // Each run is cut where a highlight starts or ends; highlights later in the list win where
        // they overlap, each changing only the colours it names.
        for (size_t from = 0; from < run->length;) {
            size_t to = run->length;
            TextColours colours = run->colours;
            for (const LineHighlight& h : verdict.highlights) {
                if (h.from > at + from) {
                    to = std::min(to, h.from - at);
                } else if (h.to > at + from) {
                    to = std::min(to, h.to - at);
                    Highlight(colours, h);
                }
            }
            writer.WriteLinePart(run->text + from, to - from, colours);
            from = to;
        }
        at += run->length;
    }
}

void ScriptedOutput::Apply(const LineVerdict& verdict, size_t characters)
{
    // The pane's last ended line is this one, unless the pane cut it (lines of a million characters).
    const long lineNo = m_pane.GetNumberOfLines() - 2;
    const long start = lineNo >= 0 ? m_pane.XYToPosition(0, lineNo) : -1;
    if (start < 0 || characters >= MaxLineLength ||
        m_pane.XYToPosition(0, lineNo + 1) - start - 1 != static_cast<long>(characters))
        return;
    if (verdict.gag) {
        m_pane.RemoveLastLine();
        return;
    }
    for (const LineHighlight& h : verdict.highlights)
        m_pane.SetStyle(start + static_cast<long>(h.from), start + static_cast<long>(h.to), StyleOf(h));
}
