#pragma once

#include <wx/string.h>

#include <deque>
#include <vector>

// The commands sent before, walked with Up and Down in the command field as in a shell: Up goes to
// older commands, Down back to newer ones and finally to the text that was being typed.
class CommandHistory
{
public:
    explicit CommandHistory(size_t capacity = 500) : m_capacity(capacity) {}

    // Remembers a sent command (not an empty one, nor a repeat of the newest) and ends any walk. A command
    // that is not to outlive the session (a login shown with its password masked) is walked but never kept.
    void Add(const wxString& command, bool keepAcrossRestarts = true);

    // The older or newer command to show instead of current (the field's text); false at either end.
    bool Older(const wxString& current, wxString& shown);
    bool Newer(wxString& shown);
    // The same walk, stopping only at commands that start with what was typed before it began, and are
    // neither that text nor current: Ctrl+Up and Ctrl+Down. Newer ends at the text that was typed.
    bool OlderStartingWith(const wxString& current, wxString& shown);
    bool NewerStartingWith(const wxString& current, wxString& shown);

    size_t Size() const { return m_commands.size(); }
    // The command sent last, or empty.
    wxString Newest() const { return m_commands.empty() ? wxString() : m_commands.back().text; }

    // The commands to keep across restarts, oldest first; and a history made of such commands again.
    std::vector<wxString> CommandsToKeep() const;
    void Restore(const std::vector<wxString>& commands);

private:
    struct Entry
    {
        wxString text;
        bool kept;
    };
    size_t m_capacity;
    std::deque<Entry> m_commands;   // oldest first
    size_t m_walk = 0;              // commands.size() while not walking
    wxString m_draft;               // what was typed before the walk began
};
