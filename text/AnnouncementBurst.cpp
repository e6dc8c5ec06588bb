/*
 * Gathers arriving text into lines and hands them out as one string to speak. Text may be split
 * anywhere between calls to Add(), because m_open carries the unfinished line over. EndLine()
 * stores or counts each finished line, and Take() first ends the open one.
 */
#include "text/AnnouncementBurst.h"

#include <wx/intl.h>

namespace {

bool IsBlank(const wxString& line)
{
    for (wxUniChar c : line)
        if (!wxIsspace(c)) return false;
    return true;
}

} // namespace

void AnnouncementBurst::Add(const wxString& text)
{
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        const size_t stop = end == wxString::npos ? text.length() : end;
        // Only the spoken part of a line is kept, however long it grows.
        if (m_open.length() < kMaxLineLength)
            m_open += text.substr(start, std::min(stop - start, kMaxLineLength - m_open.length()));
        if (end == wxString::npos) return;
        EndLine(m_open);
        m_open.clear();
        start = end + 1;
    }
}

void AnnouncementBurst::EndLine(const wxString& line)
{
    if (IsBlank(line)) return;
    if (m_lines.size() < m_maxLines)
        m_lines.push_back(line);
    else
        ++m_more;
}

wxString AnnouncementBurst::Take()
{
    if (!m_open.empty()) {
        EndLine(m_open);
        m_open.clear();
    }
    wxString said;
    for (const wxString& line : m_lines) {
        if (!said.empty()) said += '\n';
        said += line;
    }
    // At least one line is stored before m_more grows, so the text never starts with this break.
    // With a limit of 2, four lines end in "(2 more lines)".
    if (m_more > 0)
        said += '\n' + wxString::Format(wxPLURAL("(%zu more line)", "(%zu more lines)", m_more), m_more);
    m_lines.clear();
    m_more = 0;
    return said;
}
