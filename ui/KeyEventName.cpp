#include "ui/KeyEventName.h"

#include <wx/event.h>

namespace {

// The keypad's keys as Num Lock off gives them, by the digit or sign they have with it on.
std::string KeypadKey(int code)
{
    if (code >= WXK_NUMPAD0 && code <= WXK_NUMPAD9) return std::string(1, static_cast<char>('0' + code - WXK_NUMPAD0));
    switch (code) {
    case WXK_NUMPAD_INSERT: return "0";
    case WXK_NUMPAD_END: return "1";
    case WXK_NUMPAD_DOWN: return "2";
    case WXK_NUMPAD_PAGEDOWN: return "3";
    case WXK_NUMPAD_LEFT: return "4";
    case WXK_NUMPAD_BEGIN: return "5";
    case WXK_NUMPAD_RIGHT: return "6";
    case WXK_NUMPAD_HOME: return "7";
    case WXK_NUMPAD_UP: return "8";
    case WXK_NUMPAD_PAGEUP: return "9";
    case WXK_NUMPAD_DELETE: case WXK_NUMPAD_DECIMAL: case WXK_NUMPAD_SEPARATOR: return ".";
    case WXK_NUMPAD_ADD: return "+";
    case WXK_NUMPAD_SUBTRACT: return "-";
    case WXK_NUMPAD_MULTIPLY: return "*";
    case WXK_NUMPAD_DIVIDE: return "/";
    case WXK_NUMPAD_ENTER: return "Enter";
    default: return {};
    }
}

char Upper(int c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); }

} // namespace

std::string KeyEventName(const wxKeyEvent& event)
{
    const int code = event.GetKeyCode();
    const bool control = event.ControlDown(), alt = event.AltDown(), shift = event.ShiftDown();
    std::string key;
    if (code >= WXK_F1 && code <= WXK_F12) {
        key = "F" + std::to_string(code - WXK_F1 + 1);
    } else if (const std::string keypad = KeypadKey(code); !keypad.empty()) {
        key = "Keypad" + keypad;
    } else if (code == WXK_SPACE) {
        key = "Space";
    } else if (control || alt) {
        // The key's own character: Ctrl+K whatever the layout shifts it to.
        if (code > ' ' && code < 127) key = std::string(1, Upper(code));
    } else {
        // The character of the key: a key that types text is named by it.
        const int typed = static_cast<int>(event.GetUnicodeKey());
        if (typed > ' ' && typed < 127) key = std::string(1, Upper(typed));
    }
    if (key.empty()) return {};
    std::string name;
    if (control) name += "Ctrl+";
    if (alt) name += "Alt+";
    if (shift) name += "Shift+";
    return name + key;
}
