/*
 * Keeps sent commands in a bounded deque and walks them with one index, m_walk. The plain walk and
 * the one by prefix share that index and m_draft, so a player can switch between them midway. Add
 * and Restore put the index back at the end, which ends a walk.
 */
#include "session/CommandHistory.h"

void CommandHistory::Add(const wxString& command, bool keepAcrossRestarts)
{
    // Only the newest entry is compared: "n", "s", "n" stays three entries. A dropped repeat
    // leaves the earlier entry's kept flag as it was.
    if (!command.empty() && (m_commands.empty() || m_commands.back().text != command)) {
        m_commands.push_back({command, keepAcrossRestarts});
        if (m_commands.size() > m_capacity) m_commands.pop_front();
    }
    m_walk = m_commands.size();
    m_draft.clear();
}

bool CommandHistory::Older(const wxString& current, wxString& shown)
{
    if (m_walk > m_commands.size()) m_walk = m_commands.size();
    if (m_walk == 0) return false;
    // Saved on the first step only; later the field shows a history command, which would overwrite
    // the draft.
    if (m_walk == m_commands.size()) m_draft = current;
    shown = m_commands[--m_walk].text;
    return true;
}

bool CommandHistory::Newer(wxString& shown)
{
    if (m_walk >= m_commands.size()) return false;
    ++m_walk;
    shown = m_walk == m_commands.size() ? m_draft : m_commands[m_walk].text;
    return true;
}

bool CommandHistory::OlderStartingWith(const wxString& current, wxString& shown)
{
    if (m_walk > m_commands.size()) m_walk = m_commands.size();
    const bool starting = m_walk == m_commands.size();
    // During a walk the field holds a found command, so the prefix has to come from the draft.
    const wxString& typed = starting ? current : m_draft;
    for (size_t i = m_walk; i-- > 0;) {
        const wxString& command = m_commands[i].text;
        if (!command.StartsWith(typed) || command == typed || command == current) continue;
        if (starting) m_draft = current;
        m_walk = i;
        shown = command;
        return true;
    }
    return false;
}

bool CommandHistory::NewerStartingWith(const wxString& current, wxString& shown)
{
    if (m_walk >= m_commands.size()) return false;
    for (size_t i = m_walk + 1; i < m_commands.size(); ++i) {
        const wxString& command = m_commands[i].text;
        if (!command.StartsWith(m_draft) || command == m_draft || command == current) continue;
        m_walk = i;
        shown = command;
        return true;
    }
    // With no newer match the walk ends on the draft and still returns true, since the field
    // changes.
    m_walk = m_commands.size();
    shown = m_draft;
    return true;
}

std::vector<wxString> CommandHistory::CommandsToKeep() const
{
    std::vector<wxString> kept;
    for (const Entry& entry : m_commands) {
        if (entry.kept) kept.push_back(entry.text);
    }
    return kept;
}

void CommandHistory::Restore(const std::vector<wxString>& commands)
{
    m_commands.clear();
    // Going through Add applies the capacity again and marks the commands as kept.
    for (const wxString& command : commands) Add(command);
}
