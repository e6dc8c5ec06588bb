/*
 * Matches a Lua pattern by recursive backtracking, with a limit on steps and on depth. Find tries
 * one start after another through MatchAt, which resets captures and depth and calls Match. Match
 * walks simple items in a loop; for captures and repeats it calls helpers that call Match again
 * for the rest of the pattern and return the end of the whole match, or null. Captures are shared
 * by the whole recursion, so a branch that fails undoes its own change. Faults and a spent limit
 * leave as a thrown Stop, which MatchAt turns into a Result. Subject and pattern are held by
 * pointer and must outlive the matcher.
 */
#include "scripting/LuaPatternMatcher.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kEscape = '%';
// This and kPosition stand in a capture's length. Both are negative, so neither can be mistaken
// for the length of a closed capture.
constexpr ptrdiff_t kUnfinished = -1;
constexpr ptrdiff_t kPosition = -2;
// As deep as Lua lets a match recurse before it calls the pattern too complex.
constexpr int kMaxDepth = 200;

// Goes through unsigned char because the <cctype> functions take no negative value other than EOF.
int Byte(const char* p) { return static_cast<unsigned char>(*p); }
bool IsRepeat(char c) { return c == '*' || c == '+' || c == '-' || c == '?'; }
// Whether an item starting with c is one plain character (not a capture, anchor, class, set or any).
bool IsPlain(char c) { return c != '(' && c != ')' && c != '$' && c != kEscape && c != '[' && c != '.'; }

} // namespace

LuaPatternMatcher::LuaPatternMatcher(std::string_view subject, std::string_view pattern, uint64_t steps)
    : m_subject(subject.data()),
      m_subjectEnd(subject.data() + subject.size()),
      m_pattern(pattern.data()),
      m_patternEnd(pattern.data() + pattern.size()),
      m_limit(steps)
{
}

void LuaPatternMatcher::Step()
{
    if (++m_steps > m_limit) throw Stop{Result::TooComplex};
}

void LuaPatternMatcher::Fail(const char* message, int number)
{
    // A negative number means the message stands alone. Messages are passed as arguments, not as
    // the format, because several contain '%'.
    if (number < 0)
        std::snprintf(m_error, sizeof m_error, "%s", message);
    else
        std::snprintf(m_error, sizeof m_error, "%s%d", message, number);
    throw Stop{Result::Malformed};
}

// The step count is not reset here, so one limit covers the starts that Find tries together.
LuaPatternMatcher::Result LuaPatternMatcher::MatchAt(size_t at, size_t from)
{
    m_level = 0;
    // Set afresh for each try, since a thrown Stop skips the increment at the end of Match.
    m_depth = kMaxDepth;
    try {
        const char* end = Match(m_subject + at, m_pattern + from);
        if (!end) return Result::NoMatch;
        m_begin = at;
        m_end = static_cast<size_t>(end - m_subject);
        return Result::Match;
    } catch (const Stop& stop) {
        m_level = 0;
        return stop.result;
    }
}

LuaPatternMatcher::Result LuaPatternMatcher::Find(size_t init)
{
    const size_t length = static_cast<size_t>(m_subjectEnd - m_subject);
    if (init > length) return Result::NoMatch;
    // A leading '^' allows a single try, at init, with the pattern read from its second character.
    const bool anchored = m_pattern < m_patternEnd && *m_pattern == '^';
    for (size_t at = init;; ++at) {
        const Result result = MatchAt(at, anchored ? 1 : 0);
        // The position just past the last character is tried too, because a pattern such as "$"
        // can match empty text there.
        if (result != Result::NoMatch || anchored || at >= length) return result;
    }
}

LuaPatternMatcher::Capture LuaPatternMatcher::GetCapture(int i) const
{
    const Slot& slot = m_capture[i];
    const size_t begin = static_cast<size_t>(slot.init - m_subject);
    // A position capture has no text: begin is its offset, counted from 0, and the last field
    // marks it.
    if (slot.length == kPosition) return {begin, 0, true};
    return {begin, static_cast<size_t>(slot.length), false};
}

bool LuaPatternMatcher::CaptureText(int i, Capture& capture)
{
    if (i >= m_level) {
        // Index 0 of a pattern without captures stands for the whole match, taken from the last
        // successful MatchAt.
        if (i != 0) {
            std::snprintf(m_error, sizeof m_error, "invalid capture index %%%d", i + 1);
            return false;
        }
        capture = {m_begin, m_end - m_begin, false};
        return true;
    }
    if (m_capture[i].length == kUnfinished) {
        std::snprintf(m_error, sizeof m_error, "unfinished capture");
        return false;
    }
    capture = GetCapture(i);
    return true;
}

// Returns the place just after one item, where a repeat sign may stand: for "%a+" that is the '+'.
const char* LuaPatternMatcher::ClassEnd(const char* p)
{
    if (*p++ == kEscape) {
        if (p >= m_patternEnd) Fail("malformed pattern (ends with '%')");
        return p + 1;
    }
    if (p[-1] == '[') {
        if (At(p) == '^') ++p;
        // The body runs before the first test, which is what makes "[]]" a set holding ']'.
        do {   // a set ends at the first ']' that is not its first character nor escaped
            if (p >= m_patternEnd) Fail("malformed pattern (missing ']')");
            if (*(p++) == kEscape && p < m_patternEnd) ++p;
        } while (At(p) != ']');
        return p + 1;
    }
    return p;
}

// An upper-case letter inverts its class: 'D' is looked up as 'd' and matches what is not a digit.
// A character that names no class returns before the inversion and stands for itself, so "%."
// matches a dot.
bool LuaPatternMatcher::MatchClass(int c, int cl)
{
    // Only ASCII letters name classes, so they are lowered here without a call into the locale.
    const bool upper = cl >= 'A' && cl <= 'Z';
    bool result;
    switch (upper ? cl + ('a' - 'A') : cl) {
    case 'a': result = std::isalpha(c); break;
    case 'c': result = std::iscntrl(c); break;
    case 'd': result = std::isdigit(c); break;
    case 'g': result = std::isgraph(c); break;
    case 'l': result = std::islower(c); break;
    case 'p': result = std::ispunct(c); break;
    case 's': result = std::isspace(c); break;
    case 'u': result = std::isupper(c); break;
    case 'w': result = std::isalnum(c); break;
    case 'x': result = std::isxdigit(c); break;
    case 'z': result = c == 0; break;   // deprecated, but Lua 5.4 still knows it
    default: return cl == c;
    }
    return upper ? !result : result;
}

// p is at the set's '[' and ec at its closing ']'.
bool LuaPatternMatcher::MatchBracketClass(int c, const char* p, const char* ec)
{
    bool in = true;
    if (*(p + 1) == '^') {
        in = false;
        ++p;
    }
    // A '-' makes a range only with a member after it: in "[a-z]" p moves on to 'z' and c is
    // compared with both ends, while in "[a-]" the '-' is the last member and is compared as
    // itself.
    while (++p < ec) {
        if (*p == kEscape) {
            ++p;
            if (MatchClass(c, Byte(p))) return in;
        } else if (*(p + 1) == '-' && p + 2 < ec) {
            p += 2;
            if (Byte(p - 2) <= c && c <= Byte(p)) return in;
        } else if (Byte(p) == c) {
            return in;
        }
    }
    return !in;
}

// At the end of the subject nothing matches, not even '.', which also ends the loops of the
// repeats.
bool LuaPatternMatcher::SingleMatch(const char* s, const char* p, const char* ep) const
{
    return s < m_subjectEnd && ClassMatches(Byte(s), p, ep);
}

bool LuaPatternMatcher::ClassMatches(int c, const char* p, const char* ep)
{
    switch (*p) {
    case '.': return true;
    case kEscape: return MatchClass(c, Byte(p + 1));
    case '[': return MatchBracketClass(c, p, ep - 1);
    default: return Byte(p) == c;
    }
}

// p is at the two delimiters. "%b()" on "(a(b)c)d" takes the depth through 1, 2, 1 and 0 and
// returns the place of 'd'.
const char* LuaPatternMatcher::MatchBalance(const char* s, const char* p)
{
    if (p + 1 >= m_patternEnd) Fail("malformed pattern (missing arguments to '%b')");
    if (s >= m_subjectEnd || *s != *p) return nullptr;
    const char open = *p, close = *(p + 1);
    int depth = 1;
    while (++s < m_subjectEnd) {
        Step();
        // The closing delimiter is tested first, so when both are the same character the next one
        // ends the match.
        if (*s == close) {
            if (--depth == 0) return s + 1;
        } else if (*s == open) {
            ++depth;
        }
    }
    return nullptr;
}

// Finds the character the rest of a pattern must start with, if that is certain. A rest of ")x+"
// gives 'x', as '+' needs at least one; "x*y" gives nothing, as the 'x' may be absent.
LuaPatternMatcher::Lead LuaPatternMatcher::LeadOf(const char* p) const
{
    Lead lead;
    // A ')' consumes no text, so it is passed over; it adds a step because matching it would have
    // called Match once more.
    for (; p < m_patternEnd && *p == ')'; ++p) ++lead.steps;
    if (p == m_patternEnd || !IsPlain(*p) || *p == '^' || IsRepeat(*p)) return {};
    const char next = At(p + 1);
    if (next == '*' || next == '?' || next == '-') return {};
    lead.known = true;
    lead.c = *p;
    return lead;
}

void LuaPatternMatcher::Skipped(const Lead& lead)
{
    m_steps += lead.steps;
    // Steps are added in one sum here, so the limit is tested again as in Step.
    if (m_steps > m_limit) throw Stop{Result::TooComplex};
}

// s is where the repeated part begins. For "a*ab" on "aaab", three are taken and "ab" fails at
// 'b'; with two taken the rest matches and the end is 4.
const char* LuaPatternMatcher::MaxExpand(const char* s, const char* p, const char* ep)
{
    ptrdiff_t i = 0;
    while (SingleMatch(s + i, p, ep)) {
        Step();
        ++i;
    }
    // The longest run first, then shorter ones until the rest of the pattern matches.
    const Lead lead = LeadOf(ep + 1);
    for (bool first = true; i >= 0; --i, first = false) {
        // The first try shows any fault of the rest; after it, a rest that must start with a character
        // the subject does not hold there is not tried, though counted as tried.
        if (!first && lead.known && (s + i == m_subjectEnd || s[i] != lead.c)) {
            Skipped(lead);
            continue;
        }
        if (const char* end = Match(s + i, ep + 1)) return end;
    }
    return nullptr;
}

// Tries the rest before taking another character, so ".->" on "a>b>" ends at the first '>'.
const char* LuaPatternMatcher::MinExpand(const char* s, const char* p, const char* ep)
{
    const Lead lead = LeadOf(ep + 1);
    for (;;) {
        if (const char* end = Match(s, ep + 1)) return end;
        if (!SingleMatch(s, p, ep)) return nullptr;
        ++s;
        // As in MaxExpand: after the first try, places where the rest cannot start are passed over.
        if (!lead.known) continue;
        // If this runs to the end of the subject, the outer loop still tries the rest there, then
        // stops because SingleMatch fails.
        while (s < m_subjectEnd && *s != lead.c) {
            Skipped(lead);
            if (!SingleMatch(s, p, ep)) return nullptr;
            ++s;
        }
    }
}

const char* LuaPatternMatcher::StartCapture(const char* s, const char* p, ptrdiff_t what)
{
    if (m_level >= MaxCaptures) Fail("too many captures");
    m_capture[m_level].init = s;
    m_capture[m_level].length = what;
    ++m_level;
    const char* end = Match(s, p);
    // Gives the slot back, so that another branch can use it for its own capture.
    if (!end) --m_level;
    return end;
}

// The innermost open capture closes first: in "((a)b)" the first ')' ends slot 1 and the second
// slot 0. Position captures are passed over, since their length is kPosition.
int LuaPatternMatcher::CaptureToClose()
{
    for (int level = m_level - 1; level >= 0; --level) {
        if (m_capture[level].length == kUnfinished) return level;
    }
    Fail("invalid pattern capture");
}

const char* LuaPatternMatcher::EndCapture(const char* s, const char* p)
{
    const int l = CaptureToClose();
    m_capture[l].length = s - m_capture[l].init;
    const char* end = Match(s, p);
    // Opened again so that a caller trying a shorter or longer repeat can close it elsewhere.
    if (!end) m_capture[l].length = kUnfinished;
    return end;
}

int LuaPatternMatcher::CheckCapture(int l)
{
    // Turns the digit into a slot, '1' into 0. A '0' becomes -1 and is refused, as is a capture
    // still open, as in "(a%1)".
    l -= '1';
    if (l < 0 || l >= m_level || m_capture[l].length == kUnfinished)
        Fail("invalid capture index %", l + 1);
    return l;
}

const char* LuaPatternMatcher::MatchCapture(const char* s, int l)
{
    l = CheckCapture(l);
    const ptrdiff_t length = m_capture[l].length;
    if (length < 0) return nullptr;   // a position holds no text to match again
    const size_t n = static_cast<size_t>(length);
    // The remaining length is checked first so that memcmp stays inside the subject; it also
    // compares zero bytes, at which a string comparison would stop.
    if (static_cast<size_t>(m_subjectEnd - s) >= n && std::memcmp(m_capture[l].init, s, n) == 0) return s + n;
    return nullptr;
}

const char* LuaPatternMatcher::Match(const char* s, const char* p)
{
    // Calls 1 to 200 of a nest pass and the next one fails, as m_depth starts at kMaxDepth.
    if (m_depth-- == 0) Fail("pattern too complex");
    Step();
    for (;;) {   // each "continue" matches the rest of the pattern without a deeper call
        // The pattern is used up, so s is the end of the match.
        if (p == m_patternEnd) break;
        // A plain character that must come once, the commonest item, is compared here at once.
        if (IsPlain(*p) && !IsRepeat(At(p + 1))) {
            if (s < m_subjectEnd && *s == *p) {
                ++s;
                ++p;
                continue;
            }
            s = nullptr;
            break;
        }
        bool single = false;
        switch (*p) {
        case '(':
            s = At(p + 1) == ')' ? StartCapture(s, p + 2, kPosition) : StartCapture(s, p + 1, kUnfinished);
            break;
        case ')':
            s = EndCapture(s, p + 1);
            break;
        case '$':
            // A '$' is an anchor only as the last character; elsewhere it is matched as a plain
            // one.
            if (p + 1 != m_patternEnd) {
                single = true;
                break;
            }
            s = s == m_subjectEnd ? s : nullptr;
            break;
        case kEscape:
            switch (At(p + 1)) {
            case 'b':
                s = MatchBalance(s, p + 2);
                if (s) {
                    // Passes '%', 'b' and the two delimiters.
                    p += 4;
                    continue;
                }
                break;
            case 'f': {
                p += 2;
                if (At(p) != '[') Fail("missing '[' after '%f' in pattern");
                const char* ep = ClassEnd(p);
                // A frontier takes no text: the character before must be outside the set and the
                // current one inside, with both ends of the subject read as zero. On " ab",
                // "%f[%a]" holds at 1, between the space and 'a'.
                const int previous = s == m_subject ? 0 : Byte(s - 1);
                const int current = s < m_subjectEnd ? Byte(s) : 0;
                if (!MatchBracketClass(previous, p, ep - 1) && MatchBracketClass(current, p, ep - 1)) {
                    p = ep;
                    continue;
                }
                s = nullptr;
                break;
            }
            case '0': case '1': case '2': case '3': case '4':
            case '5': case '6': case '7': case '8': case '9':
                s = MatchCapture(s, Byte(p + 1));
                if (s) {
                    p += 2;
                    continue;
                }
                break;
            default:
                single = true;
                break;
            }
            break;
        default:
            single = true;
            break;
        }
        if (!single) break;
        // From here the item is one that matches a single character, and ep is where its repeat
        // sign would be.
        const char* ep = ClassEnd(p);
        const char next = At(ep);
        if (!SingleMatch(s, p, ep)) {
            if (next == '*' || next == '?' || next == '-') {   // may match nothing
                p = ep + 1;
                continue;
            }
            s = nullptr;
            break;
        }
        // Tries with the character first, then goes on without it: "ab?b" on "ab" first gives the
        // 'b' to "b?", finds nothing left for the last 'b', and matches on the second way.
        if (next == '?') {
            if (const char* end = Match(s + 1, ep + 1)) {
                s = end;
                break;
            }
            p = ep + 1;
            continue;
        }
        // One occurrence has just matched, so the expansion starts after it and may add none.
        if (next == '+') {
            s = MaxExpand(s + 1, p, ep);
        } else if (next == '*') {
            s = MaxExpand(s, p, ep);
        } else if (next == '-') {
            s = MinExpand(s, p, ep);
        } else {
            ++s;
            p = ep;
            continue;
        }
        break;
    }
    // The exits from the loop are breaks that end here, so each call that returns gives back its
    // level.
    ++m_depth;
    return s;
}
