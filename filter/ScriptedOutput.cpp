#include "filter/ScriptedOutput.h"

#include "colour/AnsiParser.h"
#include "colour/OutputWriter.h"
#include "colour/colourise.h"
#include "filter/ScriptEngine.h"
#include "output/OutputView.h"

#include <wx/colour.h>

#include <algorithm>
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

} // namespace

void ScriptedOutput::Reset()
{
    m_line.clear();
    m_afterCR = false;
}

void ScriptedOutput::Write(const wxString& text)
{
    if (!m_engine.WatchesLines()) {
        Colourise(text, &m_pane, m_palette);
        return;
    }
    // One notice of new text for the whole read, as without scripts, not one per line.
    OutputView::AppendBatch batch(m_pane);
    // Written as Colourise writes, line by line, with each line's visible text gathered on the way.
    OutputWriter writer(m_pane);
    AnsiParser parser(writer.Colours(), m_palette);
    auto show = [this, &writer](const wxChar* run, size_t length, const TextColours& colours) {
        writer.Write(run, length, colours);
        if (m_line.length() < MaxLineLength) m_line.append(run, std::min(length, MaxLineLength - m_line.length()));
    };

    const wxChar* p = text.wx_str();
    const wxChar* const end = p + text.length();
    // An LF right after a CR that ended the last read belongs to that line end.
    if (m_afterCR && p < end && *p == '\n') ++p;
    m_afterCR = false;
    while (p < end) {
        const wxChar* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\n' && *lineEnd != '\r') ++lineEnd;
        parser.Parse(p, lineEnd, show);
        if (lineEnd == end) break;
        p = lineEnd + 1;
        if (*lineEnd == '\r') {
            if (p == end)
                m_afterCR = true;
            else if (*p == '\n')
                ++p;
        }
        // Every line end reaches the pane as one: a CR left pending there would join an LF that comes
        // after a note the scripts wrote in between.
        writer.SetColours(parser.Colours());
        writer.Newline();
        LineEnded();
    }
    // A sequence after the last visible text still counts for the next call.
    writer.SetColours(parser.Colours());
}

void ScriptedOutput::LineEnded()
{
    const LineVerdict& verdict = m_engine.OnLine(m_line);
    if (verdict.gag || !verdict.highlights.empty()) Apply(verdict);
    m_line.clear();
    m_engine.DeliverQueued();
}

void ScriptedOutput::Apply(const LineVerdict& verdict)
{
    // The pane's last ended line is this one, unless the pane cut it (lines of a million characters).
    const long lineNo = m_pane.GetNumberOfLines() - 2;
    const long start = lineNo >= 0 ? m_pane.XYToPosition(0, lineNo) : -1;
    if (start < 0 || m_line.length() >= MaxLineLength ||
        m_pane.XYToPosition(0, lineNo + 1) - start - 1 != static_cast<long>(m_line.length()))
        return;
    if (verdict.gag) {
        m_pane.RemoveLastLine();
        return;
    }
    for (const LineHighlight& h : verdict.highlights)
        m_pane.SetStyle(start + static_cast<long>(h.from), start + static_cast<long>(h.to), StyleOf(h));
}
