/*
 * Splits a login text into filled-in lines and hands them out one at a time. A single line leaves
 * through OnConnected, several through OnPrompt, and both draw on TakeNext. After the last line,
 * or on Cancel, the list is empty, which Finished reads as done.
 */
#include "session/LoginScript.h"

#include <wx/tokenzr.h>

namespace {

wxString OneLine(wxString value)
{
    value.Replace("\r", "");
    value.Replace("\n", "");
    return value;
}

// Fills in the placeholders in one pass, so a value that itself reads "{password}" stays text.
wxString Fill(const wxString& line, const wxString& name, const wxString& password)
{
    wxString filled;
    size_t i = 0;
    while (i < line.length()) {
        if (line[i] == '{') {
            const wxString rest = line.Mid(i);
            if (rest.StartsWith("{name}")) {
                filled += name;
                i += 6;
                continue;
            }
            if (rest.StartsWith("{password}")) {
                filled += password;
                i += 10;
                continue;
            }
        }
        filled += line[i++];
    }
    return filled;
}

} // namespace

LoginScript::LoginScript(const wxString& login, const wxString& name, const wxString& password)
{
    wxString text = login;
    // Must precede the lone "\r" replacement, or each "\r\n" would become two line ends with an
    // empty line between.
    text.Replace("\r\n", "\n");
    text.Replace("\r", "\n");
    // A line end typed after the last line is no empty line to send.
    while (text.EndsWith("\n")) text.RemoveLast();
    if (text.empty()) return;
    const wxString safeName = OneLine(name), safePassword = OneLine(password);
    // The '\0' turns off wxSplit's escape character, so a backslash before a line end stays text.
    for (const wxString& line : wxSplit(text, '\n', '\0')) m_lines.push_back(Fill(line, safeName, safePassword));
}

bool LoginScript::UsesPassword(const wxString& login) { return login.Contains("{password}"); }

std::vector<wxString> LoginScript::OnConnected()
{
    if (m_lines.size() == 1 && m_next == 0) return TakeNext();
    return {};
}

std::vector<wxString> LoginScript::OnPrompt()
{
    if (m_lines.size() > 1) return TakeNext();
    return {};
}

std::vector<wxString> LoginScript::TakeNext()
{
    if (Finished()) return {};
    std::vector<wxString> lines{m_lines[m_next]};
    // Cleared but not erased: OnPrompt tests the list's size, so shrinking a two-line login to one
    // would hold back its second line.
    m_lines[m_next].clear();
    ++m_next;
    if (Finished()) Cancel();
    return lines;
}

void LoginScript::Cancel()
{
    for (wxString& line : m_lines) line.clear();
    m_lines.clear();
    m_next = 0;
}
