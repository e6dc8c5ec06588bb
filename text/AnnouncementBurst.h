#pragma once

#include <wx/string.h>

#include <cstddef>
#include <vector>

// The words one announcement of new text says to a screen reader: the lines of a burst, or, for a burst
// longer than a screenful, its first lines and how many more came (they all stay in the pane to be read).
// What it holds is bounded whatever a flood brings: a few lines, each cut to a few sentences.
class AnnouncementBurst
{
public:
    static constexpr size_t kMaxLineLength = 500;   // characters of one line that are spoken

    explicit AnnouncementBurst(size_t maxLines) : m_maxLines(maxLines < 1 ? 1 : maxLines) {}

    void SetMaxLines(size_t maxLines) { m_maxLines = maxLines < 1 ? 1 : maxLines; }
    // Adds text as the pane received it: lines ended by LF, the last one perhaps open (a prompt). Lines
    // of nothing but spaces are not spoken.
    void Add(const wxString& text);
    bool IsEmpty() const { return m_lines.empty() && m_more == 0 && m_open.empty(); }
    // What to say, and the burst starts again empty.
    wxString Take();

private:
    void EndLine(const wxString& line);

    size_t m_maxLines;
    std::vector<wxString> m_lines;
    wxString m_open;        // the text of a line not ended yet, as far as it is kept
    size_t m_more = 0;      // lines beyond m_maxLines
};
