#pragma once

#include <string>

class wxKeyEvent;

// The name scripts give the key of a key press ("F5", "Keypad8", "Ctrl+K", "Alt+Shift+F1", "A"), as
// CanonicalKeyName spells it; empty for a key no script can bind (arrows, Tab, Escape...). The keypad's
// keys have their digit's name with Num Lock off too.
std::string KeyEventName(const wxKeyEvent& event);
