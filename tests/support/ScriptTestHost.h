/*
 * Turns each host call into one tagged string in a single list, so that a test can check what
 * happened and in which order. The free functions build the Script and ScriptSet values such a
 * test loads.
 */
#pragma once

// What the script tests run scripts with: a host that writes down what the scripts did, and scripts
// made from text.
#include "scripting/ScriptEngine.h"

#include <vector>

namespace testsupport {

class RecordingHost : public ScriptHost
{
public:
    void SendCommand(const wxString& command) override { events.push_back("send:" + command); }
    void Echo(const wxString& text) override { events.push_back("echo:" + text); }
    void ToFilterWindow(const wxString& window, const wxString& text) override
    {
        events.push_back("filter:" + window + ":" + text);
    }
    void Speak(const wxString& text, bool interrupt) override
    {
        // The two tags differ before the colon, so Count("speak:") leaves out interrupting speech.
        events.push_back((interrupt ? "speak!:" : "speak:") + text);
    }
    void StopSpeech() override { events.push_back("stop_speech"); }
    // The cast matches %llu, since uint64_t is plain unsigned long on some platforms.
    void WakeTimersIn(uint64_t milliseconds) override { events.push_back(wxString::Format("wake:%llu", static_cast<unsigned long long>(milliseconds))); }
    std::vector<wxString> events;

    // The script errors told, without their "Script error: ".
    std::vector<wxString> Errors() const
    {
        std::vector<wxString> errors;
        // 19 is the length of the whole prefix: 5 for "echo:" and 14 for "Script error: ".
        for (const wxString& e : events)
            if (e.StartsWith("echo:Script error: ")) errors.push_back(e.Mid(19));
        return errors;
    }
    size_t Count(const wxString& prefix) const
    {
        size_t count = 0;
        // StartsWith gives a bool, which adds 1 for a match and 0 otherwise.
        for (const wxString& e : events) count += e.StartsWith(prefix);
        return count;
    }
};

inline Script Named(const wxString& name, const wxString& body, const wxString& group = wxString())
{
    Script script;
    script.name = name;
    script.group = group;
    script.body = body;
    return script;
}

inline ScriptSet OneScript(const wxString& name, const wxString& body)
{
    ScriptSet set;
    set.scripts.push_back(Named(name, body));
    return set;
}

} // namespace testsupport
