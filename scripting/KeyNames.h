#pragma once

#include <string>
#include <string_view>

// Names of keys as scripts write them for key(): modifiers and a key joined by "+", in any case and any
// order of the modifiers ("ctrl+alt+f5", "Alt+X", "Keypad8", "Shift+Keypad+"). The keys are F1-F12, the
// keypad's (Keypad0-Keypad9, Keypad+, Keypad-, Keypad*, Keypad/, Keypad., KeypadEnter) and the
// printable ASCII characters and Space.
//
// The one spelling of a name that the window and the scripts compare: modifiers as "Ctrl+Alt+Shift+",
// letters upper case ("Ctrl+Alt+F5", "Alt+X", "Keypad8"). Empty for a name of no key that can be bound.
std::string CanonicalKeyName(std::string_view name);

// The command a keypad key sends when the keypad walks (by default): the eight directions on
// 8 2 4 6 7 9 1 3, up and down on + and -, look on 5. Empty for every other key.
std::string_view KeypadWalk(std::string_view canonical);
