/*
 * Brings the names scripts give to keys into one spelling, so that names can be compared as plain
 * strings. CanonicalKeyName takes modifiers off the front, has CanonicalKey spell what remains,
 * and puts the modifiers back in a fixed order. KeypadWalk compares exactly, so it needs a
 * canonical name and finds nothing for one with a modifier.
 */
#include "scripting/KeyNames.h"

#include <cctype>

namespace {

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

// The key without its modifiers, spelt as its canonical name spells it; empty when it names none.
std::string CanonicalKey(std::string_view key)
{
    if (key.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(key[0]);
        // A space character is refused here; that key is written "Space".
        if (c <= ' ' || c > '~') return {};
        return std::string(1, static_cast<char>(std::toupper(c)));
    }
    if (EqualNoCase(key, "Space")) return "Space";
    for (std::string_view prefix : {"Keypad", "KP"}) {
        if (!StartsWithNoCase(key, prefix)) continue;
        // After a keypad prefix the rest decides alone: "kp8" gives "Keypad8", while "Keypad" by
        // itself gives an empty name.
        const std::string_view rest = key.substr(prefix.size());
        if (EqualNoCase(rest, "Enter")) return "KeypadEnter";
        if (rest.size() == 1 && (std::isdigit(static_cast<unsigned char>(rest[0])) ||
                                 std::string_view("+-*/.").find(rest[0]) != std::string_view::npos))
            return "Keypad" + std::string(rest);
        return {};
    }
    if ((key[0] == 'F' || key[0] == 'f') && key.size() <= 3) {
        int number = 0;
        for (char c : key.substr(1)) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return {};
            number = number * 10 + (c - '0');
        }
        // Turns away a leading zero as in "F01", and numbers outside 1 to 12 such as "F13".
        if (key[1] != '0' && number >= 1 && number <= 12) return "F" + std::to_string(number);
    }
    return {};
}

} // namespace

std::string CanonicalKeyName(std::string_view name)
{
    static constexpr std::string_view kModifiers[] = {"Ctrl", "Alt", "Shift"};
    bool held[3] = {false, false, false};
    // Passes repeat until one removes nothing, which allows any order: "Shift+ctrl+x" loses Shift
    // in the first pass and Ctrl in the second, and comes out as "Ctrl+Shift+X".
    for (bool more = true; more;) {
        more = false;
        for (int m = 0; m < 3; ++m) {
            // "Control" as well as "Ctrl"; the "+" after a modifier is part of it, so that "Ctrl++" is Ctrl and +.
            for (std::string_view spelling : {kModifiers[m], m == 0 ? std::string_view("Control") : kModifiers[m]}) {
                // Something must follow the "+", so "Ctrl+" alone keeps its text and then names no
                // key.
                if (name.size() > spelling.size() + 1 && StartsWithNoCase(name, spelling) && name[spelling.size()] == '+') {
                    held[m] = more = true;
                    name.remove_prefix(spelling.size() + 1);
                    break;
                }
            }
        }
    }
    const std::string key = CanonicalKey(name);
    if (key.empty()) return {};
    std::string canonical;
    for (int m = 0; m < 3; ++m)
        if (held[m]) canonical.append(kModifiers[m]).append("+");
    return canonical + key;
}

// The view returned points at a string literal, so it stays valid after the call.
std::string_view KeypadWalk(std::string_view canonical)
{
    static constexpr std::pair<std::string_view, std::string_view> kWalk[] = {
        {"Keypad8", "north"},     {"Keypad2", "south"},     {"Keypad4", "west"},      {"Keypad6", "east"},
        {"Keypad7", "northwest"}, {"Keypad9", "northeast"}, {"Keypad1", "southwest"}, {"Keypad3", "southeast"},
        {"Keypad+", "up"},        {"Keypad-", "down"},      {"Keypad5", "look"}};
    for (const auto& [key, command] : kWalk)
        if (key == canonical) return command;
    return {};
}
