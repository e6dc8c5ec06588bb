#include "scripting/RegexStretches.h"

#include <cctype>
#include <cstring>

namespace {

constexpr size_t kNone = std::string::npos;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

size_t Utf8Length(char lead)
{
    const auto c = static_cast<unsigned char>(lead);
    return c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
}

// One item of an expression: where it ends, and the text it matches when that is plain text (one
// character); empty for anything else (a class, a group, an assertion...).
struct Item
{
    size_t end = kNone;
    std::string literal;
};

// Just past the first `close` from `from`, or kNone.
size_t PastClose(const std::string& p, size_t from, char close)
{
    const size_t at = p.find(close, from);
    return at == kNone ? kNone : at + 1;
}

// The escape at p[i] (a backslash; \Q is read elsewhere). Taking in more than PCRE2 does is safe (what
// is taken in is no plain text); taking in less is not. False for what is not followed here.
bool ReadEscape(const std::string& p, size_t i, Item& item)
{
    if (i + 1 >= p.size()) return false;
    const char d = p[i + 1];
    const size_t after = i + 2;
    const bool opens = after < p.size() && (p[after] == '{' || p[after] == '<' || p[after] == '\'');
    auto closing = [&] { return PastClose(p, after + 1, p[after] == '{' ? '}' : p[after] == '<' ? '>' : '\''); };
    if (static_cast<unsigned char>(d) >= 0x80) {   // a character: itself
        item.literal = p.substr(i + 1, Utf8Length(d));
        item.end = i + 1 + item.literal.size();
    } else if (!std::isalnum(static_cast<unsigned char>(d))) {
        item.literal = std::string(1, d);
        item.end = after;
    } else if (std::strchr("dDwWsShHvVRXbBAzZGKtnrfea", d)) {   // a class, an assertion, a control character
        item.end = after;
    } else if (d == 'N' || d == 'x' || d == 'o' || d == 'p' || d == 'P' || d == 'g' || d == 'k') {
        if (opens) {
            item.end = closing();
        } else {
            item.end = after;
            if (d == 'g' && item.end < p.size() && (p[item.end] == '-' || p[item.end] == '+')) ++item.end;
            const size_t most = d == 'x' ? 2 : d == 'p' || d == 'P' ? 1 : d == 'g' ? kNone : 0;
            for (size_t k = 0; k < most && item.end < p.size() && std::isalnum(static_cast<unsigned char>(p[item.end])); ++k)
                ++item.end;
        }
    } else if (d == 'c') {
        item.end = i + 3;
    } else if (IsDigit(d)) {   // a back reference or an octal code
        for (item.end = after; item.end < p.size() && IsDigit(p[item.end]);) ++item.end;
    } else {
        return false;   // \E without \Q (ignored, so what follows it would apply to the item before), and the rest
    }
    return item.end != kNone && item.end <= p.size();
}

// Just past the class that opens at p[i], or kNone.
size_t SkipClass(const std::string& p, size_t i)
{
    size_t j = i + 1;
    if (j < p.size() && p[j] == '^') ++j;
    if (j < p.size() && p[j] == ']') ++j;   // a ']' first is a member
    while (j < p.size()) {
        const char c = p[j];
        if (c == '\\' && j + 1 < p.size() && p[j + 1] == 'Q') {
            const size_t close = p.find("\\E", j + 2);
            if (close == kNone) return kNone;
            j = close + 2;
        } else if (c == '\\') {
            j += 2;
        } else if (c == '[' && j + 1 < p.size() && std::strchr(":.=", p[j + 1])) {   // [:digit:] and the like
            const size_t close = p.find(std::string{p[j + 1], ']'}, j + 2);
            j = close == kNone ? j + 1 : close + 2;
        } else if (c == ']') {
            return j + 1;
        } else {
            ++j;
        }
    }
    return kNone;
}

// Just past the group that opens at p[i], or kNone.
size_t SkipGroup(const std::string& p, size_t i)
{
    int depth = 0;
    for (size_t j = i; j < p.size();) {
        const char c = p[j];
        if (c == '\\' && j + 1 < p.size() && p[j + 1] == 'Q') {
            const size_t close = p.find("\\E", j + 2);
            if (close == kNone) return kNone;
            j = close + 2;
        } else if (c == '\\') {
            j += 2;
        } else if (c == '[') {
            j = SkipClass(p, j);
            if (j == kNone) return kNone;
        } else {
            if (c == '(') ++depth;
            if (c == ')' && --depth == 0) return j + 1;
            ++j;
        }
    }
    return kNone;
}

// An option setting at p[i]: "(?i)" (which changes the rest of its group) or "(?i:" (a group of its own).
// Its letters are written to `letters`.
enum class Options
{
    None,
    Group,
    Rest
};
Options OptionsAt(const std::string& p, size_t i, std::string& letters)
{
    if (p.compare(i, 2, "(?") != 0) return Options::None;
    size_t j = i + 2;
    while (j < p.size() && (std::isalpha(static_cast<unsigned char>(p[j])) || p[j] == '-' || p[j] == '^')) ++j;
    if (j >= p.size() || (p[j] != ')' && p[j] != ':')) return Options::None;
    letters = p.substr(i + 2, j - i - 2);
    if (letters.find_first_not_of("imnsxJUa^-") != kNone) return Options::None;   // (?R) and the like
    return p[j] == ')' ? Options::Rest : Options::Group;
}

// The quantifier at p[q], if there is one: the fewest times it lets its item come, and where it ends
// (with a lazy or possessive mark). Braces hold digits, a comma and, for newer PCRE2, spaces; taken as
// a quantifier where an older one reads plain text, an item is only required less.
bool ReadQuantifier(const std::string& p, size_t q, size_t& least, size_t& end)
{
    if (q >= p.size()) return false;
    const char c = p[q];
    if (c == '?' || c == '*' || c == '+') {
        least = c == '+' ? 1 : 0;
        end = q + 1;
    } else if (c == '{') {
        size_t j = q + 1;
        while (j < p.size() && p[j] == ' ') ++j;
        least = 0;
        bool digits = false;
        for (; j < p.size() && IsDigit(p[j]); ++j) {
            digits = true;
            if (least < 100000) least = least * 10 + static_cast<size_t>(p[j] - '0');
        }
        for (; j < p.size() && (IsDigit(p[j]) || p[j] == ',' || p[j] == ' '); ++j) digits = digits || IsDigit(p[j]);
        if (!digits || j >= p.size() || p[j] != '}') return false;
        end = j + 1;
    } else {
        return false;
    }
    if (end < p.size() && (p[end] == '?' || p[end] == '+')) ++end;
    return true;
}

// An expression whose matching this does not follow for certain: verbs ((*ACCEPT) ends a match where it
// stands, in a group or not), comments, and extended mode (where '#' starts a comment that may hold
// anything). Found anywhere in the text, even where it is none, which only costs the stretches.
bool NotFollowed(const std::string& p)
{
    if (p.find("(*") != kNone || p.find("(?#") != kNone) return true;
    std::string letters;
    for (size_t at = p.find("(?"); at != kNone; at = p.find("(?", at + 1)) {
        if (OptionsAt(p, at, letters) != Options::None && letters.find('x') != kNone) return true;
    }
    return false;
}

} // namespace

std::vector<std::string> RequiredRegexStretches(const std::string& p)
{
    if (NotFollowed(p)) return {};
    std::vector<std::string> stretches;
    std::string run;
    auto endRun = [&] {
        if (run.size() >= 2) stretches.push_back(run);
        run.clear();
    };
    std::string letters;
    for (size_t i = 0; i < p.size();) {
        Item item;
        const char c = p[i];
        if (c == '\\' && i + 1 < p.size() && p[i + 1] == 'Q') {
            // Plain text to \E; a quantifier after it takes its last character only.
            const size_t close = p.find("\\E", i + 2);
            const std::string text = p.substr(i + 2, (close == kNone ? p.size() : close) - (i + 2));
            if (text.empty()) return {};   // ignored: a quantifier after it would take the item before
            size_t last = text.size() - 1;
            while (last > 0 && (static_cast<unsigned char>(text[last]) & 0xC0) == 0x80) --last;
            run += text.substr(0, last);
            item.literal = text.substr(last);
            item.end = close == kNone ? p.size() : close + 2;
        } else if (c == '\\') {
            if (!ReadEscape(p, i, item)) return {};
        } else if (c == '[') {
            item.end = SkipClass(p, i);
        } else if (c == '(') {
            if (OptionsAt(p, i, letters) == Options::Rest) return {};   // (?i) would make the rest caseless
            item.end = SkipGroup(p, i);
        } else if (c == '|' || c == ')' || c == '*' || c == '+' || c == '?') {
            return {};   // alternatives at the top; what a well-formed expression has nowhere else
        } else if (c == '^' || c == '$' || c == '.') {
            item.end = i + 1;
        } else {
            size_t least = 0, end = 0;
            if (c == '{' && ReadQuantifier(p, i, least, end)) return {};   // a quantifier of nothing
            item.literal = p.substr(i, Utf8Length(c));
            item.end = i + item.literal.size();
        }
        if (item.end == kNone || item.end > p.size()) return {};
        size_t least = 1, end = item.end;
        const bool quantified = ReadQuantifier(p, item.end, least, end);
        if (item.literal.empty() || least == 0) {
            endRun();
        } else {
            run += item.literal;
            if (quantified) endRun();   // it may come again: what follows need not come right after it
        }
        i = end;
    }
    endRun();
    return stretches;
}
