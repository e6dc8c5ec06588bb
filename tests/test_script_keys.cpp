// Keys scripts bind with key(), and the names the window and the scripts give keys.
#include "scripting/KeyNames.h"
#include "scripting/ScriptEngine.h"
#include "tests/support/ScriptTestHost.h"
#include "ui/KeyEventName.h"

#include <gtest/gtest.h>
#include <wx/event.h>

#include <string>
#include <vector>

namespace {

using testsupport::Named;
using testsupport::OneScript;
using testsupport::RecordingHost;

// A canonical name lists its modifiers in the order Ctrl, Alt, Shift, then the key with its
// letters in fixed case, so "shift+ALT+control+f5" and "Ctrl+Alt+Shift+F5" name one binding. An
// empty result means the text names no key.
TEST(KeyNames, EachKeyHasOneSpelling)
{
    // The edge cases sit around "+" and "F". "Ctrl++" is Ctrl with the plus key, while "Ctrl+" has
    // a modifier and no key and gives "". "F" alone is the letter; F1 to F12 are function keys,
    // but F0, F13 and the zero-padded F01 are refused.
    const std::pair<const char*, const char*> cases[] = {
        {"F1", "F1"}, {"f12", "F12"}, {"F13", ""}, {"F0", ""}, {"F01", ""}, {"F", "F"},
        {"ctrl+alt+f5", "Ctrl+Alt+F5"}, {"Alt+Ctrl+F5", "Ctrl+Alt+F5"}, {"shift+ALT+control+f5", "Ctrl+Alt+Shift+F5"},
        {"Control+k", "Ctrl+K"}, {"Alt+x", "Alt+X"}, {"a", "A"}, {"Shift+1", "Shift+1"}, {"Ctrl++", "Ctrl++"},
        {"Ctrl+-", "Ctrl+-"}, {"space", "Space"}, {"Alt+Space", "Alt+Space"},
        {"keypad8", "Keypad8"}, {"KP+", "Keypad+"}, {"Shift+Keypad+", "Shift+Keypad+"}, {"kpenter", "KeypadEnter"},
        {"Keypad.", "Keypad."}, {"Keypad10", ""}, {"Keypad", ""}, {"Keypad=", ""},
        {"", ""}, {"Ctrl", ""}, {"Ctrl+", ""}, {"+", "+"}, {"Hyper+A", ""}, {"Alt+\xc3\xa9", ""}, {"Ctrl+\t", ""},
        {"Ctrl+Alt", ""}, {" F1", ""},
    };
    for (const auto& [name, canonical] : cases) EXPECT_EQ(CanonicalKeyName(name), canonical) << '"' << name << '"';

    // Walking needs the bare keypad key: a modifier, the 8 of the main row, Keypad0 and
    // KeypadEnter all give no command.
    const std::pair<const char*, const char*> walks[] = {
        {"Keypad8", "north"},     {"Keypad2", "south"},     {"Keypad4", "west"},      {"Keypad6", "east"},
        {"Keypad7", "northwest"}, {"Keypad9", "northeast"}, {"Keypad1", "southwest"}, {"Keypad3", "southeast"},
        {"Keypad+", "up"},        {"Keypad-", "down"},      {"Keypad5", "look"},      {"Keypad0", ""},
        {"Ctrl+Keypad8", ""},     {"8", ""},                {"KeypadEnter", ""},
    };
    for (const auto& [key, command] : walks) EXPECT_EQ(KeypadWalk(key), command) << key;
}

// What the window names a key press is the name scripts give the key.
TEST(KeyEventName, NamesKeyPressesAsScriptsSpellThem)
{
    struct Case
    {
        int code;
        // Zero where the press types no character, as for function keys.
        wxChar typed;
        int modifiers;
        const char* name;
    };
    // Two codes can reach one name: WXK_NUMPAD8 and WXK_NUMPAD_UP both give "Keypad8", so a
    // binding holds whether Num Lock is on or off. The plain arrow WXK_UP stays unnamed, as do
    // Tab, Escape, Return, Backspace and the non-ASCII 0xE9.
    const Case cases[] = {
        {WXK_F5, 0, 0, "F5"}, {WXK_F12, 0, wxMOD_CONTROL | wxMOD_ALT, "Ctrl+Alt+F12"},
        {WXK_NUMPAD8, '8', 0, "Keypad8"}, {WXK_NUMPAD_UP, 0, 0, "Keypad8"}, {WXK_NUMPAD_BEGIN, 0, 0, "Keypad5"},
        {WXK_NUMPAD_INSERT, 0, 0, "Keypad0"}, {WXK_NUMPAD_ADD, '+', 0, "Keypad+"}, {WXK_NUMPAD_DELETE, 0, 0, "Keypad."},
        {WXK_NUMPAD_ENTER, 0, 0, "KeypadEnter"}, {WXK_NUMPAD_HOME, 0, wxMOD_SHIFT, "Shift+Keypad7"},
        {'K', 'K', wxMOD_CONTROL, "Ctrl+K"}, {'A', 'A', 0, "A"}, {'A', 'A', wxMOD_SHIFT, "Shift+A"}, {'1', '1', 0, "1"},
        {WXK_SPACE, ' ', 0, "Space"}, {WXK_UP, 0, 0, ""}, {WXK_TAB, 0, 0, ""}, {WXK_ESCAPE, 0, 0, ""},
        {WXK_RETURN, 0, 0, ""}, {WXK_BACK, 0, 0, ""}, {0xE9, 0xE9, 0, ""},
    };
    for (const Case& c : cases) {
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.m_keyCode = c.code;
        event.m_uniChar = c.typed;
        event.SetControlDown(c.modifiers & wxMOD_CONTROL);
        event.SetAltDown(c.modifiers & wxMOD_ALT);
        event.SetShiftDown(c.modifiers & wxMOD_SHIFT);
        const std::string name = KeyEventName(event);
        EXPECT_EQ(name, c.name) << c.code;
        // A name must already be canonical, or a press would look for a spelling that differs from
        // the one a script's key() settled on.
        if (!name.empty()) {
            EXPECT_EQ(CanonicalKeyName(name), name);
        }
    }
}

TEST(ScriptKeys, AKeyRunsItsFunctionOrGivesItsCommand)
{
    RecordingHost host;
    ScriptEngine engine(host);
    ScriptSet set;
    set.scripts.push_back(Named("Keys", R"lua(
key('F1', 'kill orc')
key('ctrl+k', function() echo('kick!') send('kick') end)
key('F2', 'first') key('f2', 'second')
key('F3', 'gone') key('F3', nil)
key('Keypad8', function() error('no way north') end)
n = 0
key('Alt+R', function() n = n + 1 key('Alt+R', 'rebound ' .. n) end)
)lua"));
    set.scripts.push_back(Named("Broken", "key('F4', 'never')\nkey('F5')\n"));
    engine.Load(set);
    ASSERT_EQ(host.Errors().size(), 1u);
    EXPECT_EQ(host.Errors()[0], "Broken:2: bad argument #2 to 'key' (function, command or nil expected, got no value)");
    host.events.clear();

    // A key bound to a string hands it back in command and records no event; one bound to a
    // function runs it, so its effects show in events and command stays empty.
    struct Press
    {
        const char* key;
        bool bound;
        const char* command;
        std::vector<wxString> events;
    };
    // The order of rows matters, as they share one engine. The first Alt+R sets n to 1 and rebinds
    // the key from inside its own function, so the second gives "rebound 1".
    const Press presses[] = {
        {"F1", true, "kill orc", {}},
        {"Ctrl+K", true, "", {"echo:kick!", "send:kick"}},
        {"K", false, "", {}},
        {"F2", true, "second", {}},
        {"F3", false, "", {}},
        {"F4", false, "", {}},   // its script failed at load
        {"Keypad8", true, "", {"echo:Script error: Keys:6: no way north"}},
        {"Keypad8", true, "", {}},   // told once
        {"Alt+R", true, "", {}},
        {"Alt+R", true, "rebound 1", {}},
    };
    for (const Press& press : presses) {
        SCOPED_TRACE(press.key);
        host.events.clear();
        // Filled beforehand to prove that OnKey empties it even when the key is unbound or runs a
        // function.
        wxString command = "left over";
        EXPECT_EQ(engine.OnKey(press.key, command), press.bound);
        EXPECT_EQ(command, press.command);
        EXPECT_EQ(host.events, press.events);
    }
    // Loaded again, the scripts bind afresh.
    engine.Load(OneScript("Other", "key('F9', 'north')"));
    wxString command;
    EXPECT_FALSE(engine.OnKey("F1", command));
    EXPECT_TRUE(engine.OnKey("F9", command));
    EXPECT_EQ(command, "north");
}

TEST(ScriptKeys, NamesOfNoKeyAreRefused)
{
    // The last two bodies fail on type: the number 5 is not taken as a command, although Lua often
    // converts numbers to strings.
    for (const char* body : {"key('Hyper+Q', 'x')", "key('F13', 'x')", "key('', 'x')", "key('F1', 5)", "key(nil, 'x')"}) {
        SCOPED_TRACE(body);
        // A new host and engine for each body keep the error count at exactly one.
        RecordingHost host;
        ScriptEngine engine(host);
        engine.Load(OneScript("Bad", body));
        ASSERT_EQ(host.Errors().size(), 1u);
        EXPECT_TRUE(host.Errors()[0].StartsWith("Bad:1: bad argument #")) << host.Errors()[0];
    }
    RecordingHost host;
    ScriptEngine engine(host);
    engine.Load(OneScript("Bad", "key('Hyper+Q', 'x')"));
    // The loop accepts either argument number; this pins the whole text, which quotes the name as
    // the script wrote it.
    EXPECT_EQ(host.Errors()[0], "Bad:1: bad argument #1 to 'key' (no key is called \"Hyper+Q\"; try \"F1\", "
                                "\"Keypad8\", \"Ctrl+K\" or \"Alt+Shift+F5\")");
}

} // namespace
