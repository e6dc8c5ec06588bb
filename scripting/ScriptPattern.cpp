#include "scripting/ScriptPattern.h"

#include "scripting/LuaPatternMatcher.h"
#include "scripting/RegexStretches.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace {

constexpr std::string_view kRegexPrefix = "re:";
// A pattern that backtracks this often on one line is stopped, so that nested repeats (or, in a Lua
// pattern, many repeats in a row) cannot hang the client on a long line.
constexpr uint32_t kMatchLimit = 1000000;

bool IsMagic(char c) { return std::strchr("^$*+?.([%-])", c) != nullptr && c != 0; }

// Where the set starting at p[i] == '[' ends (just after its ']'), as Lua reads sets.
size_t SkipSet(const std::string& p, size_t i)
{
    ++i;
    if (i < p.size() && p[i] == '^') ++i;
    bool first = true;
    while (i < p.size() && (first || p[i] != ']')) {
        if (p[i] == '%') ++i;
        ++i;
        first = false;
    }
    return i + 1;
}

// Stretches of plain characters that every match of a Lua pattern holds, in order, and whether every
// match starts with the first of them.
void RequiredStretches(const std::string& p, std::vector<std::string>& stretches, bool& anchored)
{
    stretches.clear();
    anchored = false;
    std::string run;
    size_t i = 0;
    bool runAnchored = false;
    if (!p.empty() && p[0] == '^') {
        i = 1;
        runAnchored = true;
    }
    auto endRun = [&] {
        if (run.size() >= 2) {
            if (stretches.empty()) anchored = runAnchored;
            stretches.push_back(run);
        }
        run.clear();
        runAnchored = false;
    };
    while (i < p.size()) {
        const char c = p[i];
        bool literal = true;
        char ch = c;
        size_t next = i + 1;
        if (c == '%') {
            if (i + 1 >= p.size()) break;
            const char d = p[i + 1];
            if (d == 'b') {   // %bxy: a balanced stretch
                endRun();
                i += 4;
                continue;
            }
            if (d == 'f') {   // %f[set]: a frontier, zero wide
                endRun();
                i = i + 2 < p.size() && p[i + 2] == '[' ? SkipSet(p, i + 2) : i + 2;
                continue;
            }
            literal = !std::isalnum(static_cast<unsigned char>(d));
            ch = d;
            next = i + 2;
        } else if (c == '[') {
            literal = false;
            next = SkipSet(p, i);
        } else if (c == '(' || c == ')') {
            endRun();
            ++i;
            continue;
        } else if (c == '.') {
            literal = false;
        } else if (c == '$' && i + 1 == p.size()) {
            break;
        }
        const char q = next < p.size() ? p[next] : 0;
        if (q == '*' || q == '-' || q == '?') {   // may be absent
            endRun();
            i = next + 1;
            continue;
        }
        if (!literal) {
            endRun();
            i = next + (q == '+');
            continue;
        }
        run += ch;
        i = next;
        if (q == '+') {   // present, but what follows need not come right after it
            endRun();
            ++i;
        }
    }
    endRun();
}

// What Lua would say about a malformed pattern, or empty. Lua itself says so only when a match gets
// as far as the fault, which may be never for the lines seen so far.
std::string LuaPatternFault(const std::string& p)
{
    int open = 0, closed = 0;
    std::vector<bool> stack;
    for (size_t i = p[0] == '^' ? 1 : 0; i < p.size(); ++i) {
        const char c = p[i];
        if (c == '%') {
            if (i + 1 >= p.size()) return "malformed pattern (ends with '%')";
            const char d = p[++i];
            if (d == 'b') {
                if (i + 2 >= p.size()) return "malformed pattern (missing arguments to '%b')";
                i += 2;
            } else if (d == 'f') {
                if (i + 1 >= p.size() || p[i + 1] != '[') return "missing '[' after '%f' in pattern";
                const size_t end = SkipSet(p, i + 1);
                if (end > p.size()) return "malformed pattern (missing ']')";
                i = end - 1;
            } else if (d >= '0' && d <= '9') {
                if (d == '0' || d - '0' > closed) return std::string("invalid capture index %") + d;
            }
        } else if (c == '[') {
            const size_t end = SkipSet(p, i);
            if (end > p.size()) return "malformed pattern (missing ']')";
            i = end - 1;
        } else if (c == '(') {
            if (++open > 32) return "too many captures";
            stack.push_back(true);
        } else if (c == ')') {
            if (stack.empty()) return "invalid pattern capture";
            stack.pop_back();
            ++closed;
        }
    }
    return stack.empty() ? std::string() : "unfinished capture";
}

// A set of bytes as a PCRE2 item over bytes, each byte written as \xHH so that none is taken as syntax.
std::string ByteClass(const bool (&in)[256])
{
    auto hex = [](int c) {
        static const char digits[] = "0123456789abcdef";
        return std::string{'\\', 'x', digits[c >> 4], digits[c & 15]};
    };
    std::string ranges;
    int count = 0;
    for (int c = 0; c < 256;) {
        if (!in[c]) {
            ++c;
            continue;
        }
        int last = c;
        while (last + 1 < 256 && in[last + 1]) ++last;
        count += last - c + 1;
        ranges += last == c ? hex(c) : hex(c) + "-" + hex(last);
        c = last + 1;
    }
    if (count == 1) return ranges;
    return count == 0 ? "[^\\x00-\\xff]" : "[" + ranges + "]";
}

// A well-formed Lua pattern (without its anchoring '^') as a PCRE2 expression over bytes that finds the
// same matches and captures, so that it runs as compiled code: Lua's matcher backtracks as PCRE2 does,
// a greedy repeat trying its longest stretch first and '-' its shortest. positions tells, for each
// capture, whether it is a position capture "()". Empty for what has no plain counterpart here: %b,
// %f and back references.
std::string LuaAsRegex(const std::string& p, size_t from, std::vector<bool>& positions)
{
    std::string out;
    for (size_t i = from; i < p.size();) {
        const char c = p[i];
        if (c == '(') {
            const bool position = i + 1 < p.size() && p[i + 1] == ')';
            positions.push_back(position);
            out += position ? "()" : "(";
            i += position ? 2 : 1;
            continue;
        }
        if (c == ')') {
            out += ')';
            ++i;
            continue;
        }
        if (c == '$' && i + 1 == p.size()) {
            out += "\\z";
            ++i;
            continue;
        }
        if (c == '%' && (i + 1 >= p.size() || p[i + 1] == 'b' || p[i + 1] == 'f' ||
                         std::isdigit(static_cast<unsigned char>(p[i + 1]))))
            return {};
        // Anything else is one character class, as Lua reads it: a '*' or '^' out of place stands for itself.
        const size_t end = c == '%' ? i + 2 : c == '[' ? SkipSet(p, i) : i + 1;
        if (end > p.size()) return {};
        bool in[256];
        for (int b = 0; b < 256; ++b) in[b] = LuaPatternMatcher::ClassMatches(b, p.data() + i, p.data() + end);
        out += ByteClass(in);
        i = end;
        if (i < p.size()) {
            const char q = p[i];
            if (q == '*' || q == '+' || q == '?') out += q;
            if (q == '-') out += "*?";
            if (q == '*' || q == '+' || q == '?' || q == '-') ++i;
        }
    }
    return out;
}

} // namespace

struct ScriptPattern::Regex
{
    pcre2_code* code = nullptr;
    pcre2_match_data* data = nullptr;
    pcre2_match_context* context = nullptr;
    bool jit = false;
    ~Regex()
    {
        pcre2_match_context_free(context);
        pcre2_match_data_free(data);
        pcre2_code_free(code);
    }
};

ScriptPattern::ScriptPattern(const std::string& pattern)
{
    if (pattern.compare(0, kRegexPrefix.size(), kRegexPrefix) == 0) {
        m_kind = Kind::Regex;
        m_text = pattern.substr(kRegexPrefix.size());
        m_error = Compile(m_text, PCRE2_UTF | PCRE2_UCP);
        if (!m_error.empty()) return;
        m_stretches = RequiredRegexStretches(m_text);
        ChoosePairs();
        return;
    }
    m_text = pattern;
    const bool anchored = !pattern.empty() && pattern[0] == '^';
    bool plain = true;
    for (size_t i = anchored ? 1 : 0; i < pattern.size(); ++i) plain = plain && !IsMagic(pattern[i]);
    if (plain) {
        m_kind = Kind::Plain;
        m_literal = pattern.substr(anchored ? 1 : 0);
        m_anchored = anchored;
        if (!m_literal.empty()) m_stretches.push_back(m_literal);
        ChoosePairs();
        return;
    }
    m_kind = Kind::Lua;
    m_error = LuaPatternFault(pattern);
    if (m_error.empty()) {   // what only shows when matching, such as a set that is never closed
        LuaPatternMatcher matcher("", pattern, kMatchLimit);
        if (matcher.Find(0) == LuaPatternMatcher::Result::Malformed) m_error = matcher.Error();
    }
    RequiredStretches(pattern, m_stretches, m_anchored);
    ChoosePairs();
    if (!m_error.empty()) return;
    // Compiled, the pattern matches several times faster than Lua's matcher walks it; what cannot be
    // compiled (or does not compile) is left to that matcher.
    const std::string regex = LuaAsRegex(pattern, anchored ? 1 : 0, m_positions);
    if (regex.empty() || !Compile(regex, anchored ? PCRE2_ANCHORED : 0).empty()) m_positions.clear();
}

std::string ScriptPattern::Compile(const std::string& expression, uint32_t options)
{
    int code = 0;
    PCRE2_SIZE offset = 0;
    m_regex = std::make_unique<Regex>();
    m_regex->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.data()), expression.size(), options, &code,
                                  &offset, nullptr);
    if (!m_regex->code) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(code, message, sizeof message);
        m_regex.reset();
        return "bad regular expression at offset " + std::to_string(offset) + ": " +
               reinterpret_cast<const char*>(message);
    }
    // When JIT is unavailable the interpreter matches.
    m_regex->jit = pcre2_jit_compile(m_regex->code, PCRE2_JIT_COMPLETE) == 0;
    m_regex->data = pcre2_match_data_create_from_pattern(m_regex->code, nullptr);
    m_regex->context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(m_regex->context, kMatchLimit);
    return {};
}

void ScriptPattern::ChoosePairs()
{
    // Pairs spread over all the stretches: a line that lacks any of them cannot hold them. A bit test
    // costs far less than the search for a stretch it spares, so a pattern keeps many.
    constexpr size_t kMaxPairs = 16;
    std::vector<uint16_t> all;
    for (const std::string& stretch : m_stretches) {
        for (size_t k = 1; k < stretch.size(); ++k) {
            const uint16_t pair = BytePairs::Hash(static_cast<unsigned char>(stretch[k - 1]),
                                                  static_cast<unsigned char>(stretch[k]));
            if (std::find(all.begin(), all.end(), pair) == all.end()) all.push_back(pair);
        }
    }
    if (all.size() <= kMaxPairs) {
        m_pairs = all;
        return;
    }
    for (size_t k = 0; k < kMaxPairs; ++k) m_pairs.push_back(all[k * all.size() / kMaxPairs]);
}

void PatternIndex::Build(const std::vector<const ScriptPattern*>& patterns)
{
    m_count = patterns.size();
    const size_t words = (m_count + 63) / 64;
    m_always.assign(words, 0);
    m_oneKey.assign(words, 0);
    struct Key
    {
        uint16_t pair;
        std::vector<uint64_t> first;    // a bit for each pattern whose rarest pair this is
        std::vector<uint64_t> second;   // and for each whose next rarest it is
    };
    std::vector<Key> keys;
    // Each pair of a pattern's stretches, with the word it belongs to: two keys from one word ("ba" and
    // "nd" of "bandit") let through every line with that word, two from different words far fewer.
    struct Held
    {
        uint16_t pair;
        uint16_t word;
    };
    auto isWordByte = [](unsigned char c) { return std::isalnum(c) || c >= 0x80; };
    std::vector<std::vector<Held>> heldBy(m_count);
    std::vector<uint32_t> holders(4096, 0);   // how many patterns hold each pair
    for (size_t i = 0; i < m_count; ++i) {
        std::vector<Held>& held = heldBy[i];
        uint16_t word = 0;
        for (const std::string& stretch : patterns[i]->Stretches()) {
            ++word;
            for (size_t k = 1; k < stretch.size(); ++k) {
                const auto a = static_cast<unsigned char>(stretch[k - 1]), b = static_cast<unsigned char>(stretch[k]);
                if (!isWordByte(a) && isWordByte(b)) ++word;
                held.push_back({BytePairs::Hash(a, b), word});
                if (isWordByte(a) && !isWordByte(b)) ++word;
            }
        }
        std::vector<uint16_t> pairs;
        for (const Held& h : held) pairs.push_back(h.pair);
        std::sort(pairs.begin(), pairs.end());
        pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
        for (uint16_t pair : pairs) ++holders[pair];
    }
    std::vector<int32_t> keyAt(4096, -1);   // of each pair, in keys
    auto keyOf = [&keys, &keyAt, words](uint16_t pair) -> Key& {
        if (keyAt[pair] < 0) {
            keyAt[pair] = static_cast<int32_t>(keys.size());
            keys.push_back(Key{pair, std::vector<uint64_t>(words, 0), std::vector<uint64_t>(words, 0)});
        }
        return keys[keyAt[pair]];
    };
    // The rarest; among equally rare ones the lowest pair, so that the keys depend on the patterns alone.
    auto rarer = [&holders](const Held& a, const Held& b) {
        return holders[a.pair] != holders[b.pair] ? holders[a.pair] < holders[b.pair] : a.pair < b.pair;
    };
    for (size_t i = 0; i < m_count; ++i) {
        const uint64_t bit = uint64_t(1) << (i % 64);
        const std::vector<Held>& held = heldBy[i];
        if (held.empty()) {
            m_always[i / 64] |= bit;
            continue;
        }
        const uint16_t first = std::min_element(held.begin(), held.end(), rarer)->pair;
        auto inFirstsWord = [&held, first](const Held& h) {
            return std::any_of(held.begin(), held.end(), [&h, first](const Held& f) { return f.pair == first && f.word == h.word; });
        };
        const Held* second = nullptr;
        for (bool otherWord : {true, false}) {
            for (const Held& h : held) {
                if (h.pair == first || (otherWord && inFirstsWord(h))) continue;
                if (!second || rarer(h, *second)) second = &h;
            }
            if (second) break;
        }
        keyOf(first).first[i / 64] |= bit;
        if (second)
            keyOf(second->pair).second[i / 64] |= bit;
        else
            m_oneKey[i / 64] |= bit;
    }
    // Each key's two sets of bits side by side in one array, read in one place per key a line holds.
    std::fill(std::begin(m_isKey), std::end(m_isKey), 0);
    m_keyOf.assign(4096, 0);
    m_keyBits.clear();
    for (size_t k = 0; k < keys.size(); ++k) {
        const uint16_t pair = keys[k].pair;
        m_isKey[pair >> 6] |= uint64_t(1) << (pair & 63);
        m_keyOf[pair] = static_cast<uint32_t>(m_keyBits.size());
        m_keyBits.insert(m_keyBits.end(), keys[k].first.begin(), keys[k].first.end());
        m_keyBits.insert(m_keyBits.end(), keys[k].second.begin(), keys[k].second.end());
    }
}

size_t ScriptPattern::MemoryUsed() const
{
    size_t bytes = sizeof(ScriptPattern) + m_text.capacity() + m_literal.capacity() + m_pairs.capacity() * sizeof(uint16_t) +
                   m_positions.capacity() / 8;
    for (const std::string& stretch : m_stretches) bytes += sizeof(std::string) + stretch.capacity();
    if (m_regex) {
        size_t code = 0, jit = 0;
        pcre2_pattern_info(m_regex->code, PCRE2_INFO_SIZE, &code);
        if (m_regex->jit) pcre2_pattern_info(m_regex->code, PCRE2_INFO_JITSIZE, &jit);
        bytes += sizeof(Regex) + code + jit + pcre2_get_match_data_size(m_regex->data);
    }
    return bytes;
}

ScriptPattern::~ScriptPattern() = default;
ScriptPattern::ScriptPattern(ScriptPattern&&) noexcept = default;
ScriptPattern& ScriptPattern::operator=(ScriptPattern&&) noexcept = default;

ScriptPattern::Result ScriptPattern::Find(std::string_view line, size_t start, std::vector<Span>& spans,
                                          std::string& error) const
{
    spans.clear();
    if (m_kind == Kind::Lua && !m_regex) return FindWithLuaMatcher(line, start, spans, error);
    if (m_kind == Kind::Plain) {
        if (m_anchored) {
            if (start > 0 || line.substr(0, m_literal.size()) != m_literal) return Result::NoMatch;
            spans.push_back({0, m_literal.size()});
            return Result::Match;
        }
        const size_t at = line.find(m_literal, start);
        if (at == std::string_view::npos || (m_literal.empty() && start > 0)) return Result::NoMatch;
        spans.push_back({at, at + m_literal.size()});
        return Result::Match;
    }
    if (!m_regex || start > line.size()) return Result::NoMatch;
    // Lines are valid UTF-8 (they are made so), so the check of the whole line at each match is spared.
    const auto subject = reinterpret_cast<PCRE2_SPTR>(line.data());
    const int rc = m_regex->jit ? pcre2_jit_match(m_regex->code, subject, line.size(), start, 0, m_regex->data,
                                                  m_regex->context)
                                : pcre2_match(m_regex->code, subject, line.size(), start, PCRE2_NO_UTF_CHECK,
                                              m_regex->data, m_regex->context);
    if (rc == PCRE2_ERROR_NOMATCH) return Result::NoMatch;
    // A compiled Lua pattern that gave up (its stack or its budget) has the last word from Lua's matcher.
    if (rc < 0) return m_kind == Kind::Lua ? FindWithLuaMatcher(line, start, spans, error) : Result::TooComplex;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(m_regex->data);
    const uint32_t groups = pcre2_get_ovector_count(m_regex->data);
    for (uint32_t g = 0; g < groups; ++g) {
        const size_t b = ovector[2 * g], e = ovector[2 * g + 1];
        const bool position = g > 0 && g <= m_positions.size() && m_positions[g - 1];
        spans.push_back(b == PCRE2_UNSET ? Span{std::string_view::npos, std::string_view::npos} : Span{b, e, position});
    }
    return Result::Match;
}

ScriptPattern::Result ScriptPattern::FindWithLuaMatcher(std::string_view line, size_t start, std::vector<Span>& spans,
                                                        std::string& error) const
{
    spans.clear();
    LuaPatternMatcher matcher(line, m_text, kMatchLimit);
    switch (matcher.Find(start)) {
    case LuaPatternMatcher::Result::NoMatch:
        return Result::NoMatch;
    case LuaPatternMatcher::Result::TooComplex:
        return Result::TooComplex;
    case LuaPatternMatcher::Result::Malformed:
        error = matcher.Error();
        return Result::Malformed;
    case LuaPatternMatcher::Result::Match:
        break;
    }
    spans.push_back({matcher.Begin(), matcher.End()});
    for (int i = 0; i < matcher.Captures(); ++i) {
        LuaPatternMatcher::Capture capture;
        if (!matcher.CaptureText(i, capture)) {
            error = matcher.Error();
            return Result::Malformed;
        }
        spans.push_back({capture.begin, capture.begin + capture.length, capture.position});
    }
    return Result::Match;
}
