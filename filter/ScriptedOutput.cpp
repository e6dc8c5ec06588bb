#include "filter/ScriptedOutput.h"

#include "colour/colourise.h"
#include "filter/ScriptEngine.h"
#include "output/OutputView.h"

#include <wx/colour.h>

void ScriptedOutput::Reset()
{
    m_line.clear();
    m_afterCR = false;
}

void ScriptedOutput::Write(const wxString& text)
{
    if (!m_engine.WatchesLines()) {
        Colourise(text, &m_pane);
        return;
    }
    const wxChar* p = text.wx_str();
    const wxChar* const end = p + text.length();
    // An LF right after a CR that ended the last read belongs to that line end.
    if (m_afterCR && p < end && *p == '\n') ++p;
    m_afterCR = false;
    while (p < end) {
        const wxChar* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\n' && *lineEnd != '\r') ++lineEnd;
        if (lineEnd == end) {
            Show(p, end, false);
            break;
        }
        const wxChar* next = lineEnd + 1;
        if (*lineEnd == '\r') {
            if (next == end)
                m_afterCR = true;
            else if (*next == '\n')
                ++next;
        }
        Show(p, next, true);
        p = next;
    }
}

void ScriptedOutput::Show(const wxChar* begin, const wxChar* end, bool endsLine)
{
    if (endsLine) {
        while (end > begin && (end[-1] == '\n' || end[-1] == '\r')) --end;
    }
    m_piece.assign(begin, end);
    // Every line end reaches the pane as an LF: a CR left pending there would join an LF that comes
    // after a note the scripts wrote in between.
    if (endsLine) m_piece += '\n';
    Colourise(m_piece, &m_pane);
    m_parser.Parse(begin, end, [this](const wxChar* run, size_t length, const TextColours&) {
        if (m_line.length() < MaxLineLength) m_line.append(run, std::min(length, MaxLineLength - m_line.length()));
    });
    if (endsLine) LineEnded();
}

void ScriptedOutput::LineEnded()
{
    const LineVerdict& verdict = m_engine.OnLine(m_line);
    // The pane's last ended line is this one, unless the pane cut it (lines of a million characters).
    const long lineNo = m_pane.GetNumberOfLines() - 2;
    const long start = lineNo >= 0 ? m_pane.XYToPosition(0, lineNo) : -1;
    const bool same = start >= 0 && m_line.length() < MaxLineLength &&
                      m_pane.XYToPosition(0, lineNo + 1) - start - 1 == static_cast<long>(m_line.length());
    if (same && verdict.gag) {
        m_pane.RemoveLastLine();
    } else if (same) {
        for (const LineHighlight& h : verdict.highlights) {
            wxTextAttr style;
            if (h.hasText) style.SetTextColour(wxColour(h.text.r, h.text.g, h.text.b));
            if (h.hasBackground) style.SetBackgroundColour(wxColour(h.background.r, h.background.g, h.background.b));
            m_pane.SetStyle(start + static_cast<long>(h.from), start + static_cast<long>(h.to), style);
        }
    }
    m_line.clear();
    m_engine.DeliverQueued();
}
