#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Lua 5.4's patterns, matched here with a bound on the work a match may do: the matcher of Lua's string
// library runs without a look at the instruction limit, and a pattern such as ("a*"):rep(20).."b" takes
// time that grows with the 21st power of a subject's length. Matches, captures and the messages about
// malformed patterns are those of string.find, string.match, string.gmatch and string.gsub.
class LuaPatternMatcher
{
public:
    static constexpr int MaxCaptures = 32;

    enum class Result
    {
        NoMatch,
        Match,
        TooComplex,   // the step budget ran out
        Malformed     // Error() says how, in Lua's words
    };
    struct Capture
    {
        size_t begin;           // byte offset in the subject
        size_t length;
        bool position = false;  // "()": begin is the position, there is no text
    };

    // The subject and the pattern must outlive the matcher. At most `steps` steps over all matches.
    LuaPatternMatcher(std::string_view subject, std::string_view pattern, uint64_t steps);

    // A match of the pattern that starts exactly at byte `at`, the pattern read from byte `from` of it
    // (1 to pass over an anchoring '^'). On a match, End() is where it ends.
    Result MatchAt(size_t at, size_t from = 0);
    // The first match starting at or after `init` (only at `init` when the pattern starts with '^').
    Result Find(size_t init);

    size_t Begin() const { return m_begin; }
    size_t End() const { return m_end; }
    // Captures of the last match: none when the pattern has no parentheses.
    int Captures() const { return m_level; }
    Capture GetCapture(int i) const;
    // A capture, or the whole match when the pattern has no captures and i is 0; false (with Error()
    // set, in Lua's words) when there is no such capture.
    bool CaptureText(int i, Capture& capture);

    // Whether byte c is one that the single-character class from p to ep stands for: a character, '.',
    // "%a" and the like, or a set from its '[' to just after its ']'.
    static bool ClassMatches(int c, const char* p, const char* ep);

    const char* Error() const { return m_error; }
    uint64_t StepsUsed() const { return m_steps; }

private:
    struct Stop
    {
        Result result;
    };
    struct Slot
    {
        const char* init;
        ptrdiff_t length;
    };

    const char* Match(const char* s, const char* p);
    const char* ClassEnd(const char* p);
    bool SingleMatch(const char* s, const char* p, const char* ep) const;
    static bool MatchClass(int c, int cl);
    static bool MatchBracketClass(int c, const char* p, const char* ec);
    const char* MatchBalance(const char* s, const char* p);
    // What the rest of a pattern from p must start with: a plain character, after `steps - 1` closing
    // parentheses (a try that fails on that character takes `steps` steps); or not known.
    struct Lead
    {
        bool known = false;
        char c = 0;
        uint64_t steps = 1;
    };
    Lead LeadOf(const char* p) const;
    // Counts the steps of a try of the rest that was passed over.
    void Skipped(const Lead& lead);
    const char* MaxExpand(const char* s, const char* p, const char* ep);
    const char* MinExpand(const char* s, const char* p, const char* ep);
    const char* StartCapture(const char* s, const char* p, ptrdiff_t what);
    const char* EndCapture(const char* s, const char* p);
    const char* MatchCapture(const char* s, int l);
    int CheckCapture(int l);
    int CaptureToClose();
    char At(const char* p) const { return p < m_patternEnd ? *p : '\0'; }
    void Step();
    [[noreturn]] void Fail(const char* message, int number = -1);

    const char* m_subject;
    const char* m_subjectEnd;
    const char* m_pattern;
    const char* m_patternEnd;
    uint64_t m_steps = 0;
    uint64_t m_limit;
    int m_depth = 0;
    int m_level = 0;
    Slot m_capture[MaxCaptures];
    size_t m_begin = 0;
    size_t m_end = 0;
    char m_error[64] = "";
};
