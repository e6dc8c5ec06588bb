#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Which pairs of neighbouring bytes a line holds (hashed into 4096 bits): made once per line, it lets
// each pattern turn the line down with a few bit tests when a stretch it needs is not there.
class BytePairs
{
public:
    static uint16_t Hash(unsigned char a, unsigned char b) { return static_cast<uint16_t>(((a & 63) << 6) | (b & 63)); }

    void Build(std::string_view line)
    {
        std::fill(std::begin(m_bits), std::end(m_bits), 0);
        for (size_t i = 1; i < line.size(); ++i) {
            const uint16_t h = Hash(static_cast<unsigned char>(line[i - 1]), static_cast<unsigned char>(line[i]));
            m_bits[h >> 6] |= uint64_t(1) << (h & 63);
        }
    }
    bool Has(uint16_t hash) const { return (m_bits[hash >> 6] >> (hash & 63)) & 1; }
    // The pairs with hashes w * 64 to w * 64 + 63, a bit each.
    uint64_t Word(size_t w) const { return m_bits[w]; }
    static constexpr size_t Words = 64;

private:
    uint64_t m_bits[Words];
};

// A pattern of a trigger, alias, highlight or gag, over a line in UTF-8.
//
// "re:" followed by a regular expression (PCRE2, Unicode aware); anything else is a Lua pattern, a
// pattern without magic characters (optionally anchored with "^") being plain text. All are matched
// here, without calling into Lua, each with a bound on its work per line. MayMatch says cheaply when
// a line cannot match: every match holds the pattern's stretches of plain characters in their order
// (for regular expressions, where stretches outside groups and alternatives are sure).
class ScriptPattern
{
public:
    enum class Kind
    {
        Plain,
        Lua,
        Regex
    };
    enum class Result
    {
        NoMatch,
        Match,
        TooComplex,  // the pattern gave up (backtracking without end)
        Malformed    // a fault of a Lua pattern that shows only on some lines
    };
    // Byte offsets of a match or capture; begin == npos for a group that took no part in the match.
    struct Span
    {
        size_t begin;
        size_t end;
        bool position = false;   // a Lua position capture "()": begin is the position
    };

    explicit ScriptPattern(const std::string& pattern);
    ~ScriptPattern();
    ScriptPattern(ScriptPattern&&) noexcept;
    ScriptPattern& operator=(ScriptPattern&&) noexcept;

    // Empty when the pattern was understood; otherwise why not. (Lua patterns are checked by Lua.)
    const std::string& Error() const { return m_error; }
    Kind GetKind() const { return m_kind; }
    // The Lua pattern, for Kind::Lua.
    const std::string& LuaPattern() const { return m_text; }
    // Whether a Lua pattern runs as a compiled regular expression (or on Lua's matcher).
    bool Compiled() const { return m_regex != nullptr; }
    // Memory the pattern holds, its compiled code included.
    size_t MemoryUsed() const;
    // Stretches of plain bytes that every match holds, in this order.
    const std::vector<std::string>& Stretches() const { return m_stretches; }

    bool MayMatch(std::string_view line, const BytePairs& pairs) const
    {
        for (uint16_t pair : m_pairs)
            if (!pairs.Has(pair)) return false;
        const bool anchored = m_anchored && !m_stretches.empty();
        if (anchored && line.substr(0, m_stretches[0].size()) != m_stretches[0]) return false;
        // Plain text and compiled patterns look for their stretches themselves, as fast as this would.
        if (m_kind == Kind::Plain || m_regex) return true;
        // The stretches come in this order in every match, so each is looked for after the one before.
        size_t from = anchored ? m_stretches[0].size() : 0;
        for (size_t i = anchored ? 1 : 0; i < m_stretches.size(); ++i) {
            const std::string& stretch = m_stretches[i];
            const void* at = memmem(line.data() + from, line.size() - from, stretch.data(), stretch.size());
            if (!at) return false;
            from = static_cast<size_t>(static_cast<const char*>(at) - line.data()) + stretch.size();
        }
        return true;
    }
    bool MayMatch(std::string_view line) const
    {
        BytePairs pairs;
        pairs.Build(line);
        return MayMatch(line, pairs);
    }

    // The first match that starts at or after start, in a line of valid UTF-8. spans[0] is the whole
    // match, then each capture group. For Result::Malformed, error says what is wrong, as Lua would.
    Result Find(std::string_view line, size_t start, std::vector<Span>& spans, std::string& error) const;

private:
    struct Regex;
    void ChoosePairs();
    Result FindWithLuaMatcher(std::string_view line, size_t start, std::vector<Span>& spans, std::string& error) const;
    // Compiles a PCRE2 expression into m_regex: empty, or why it did not compile.
    std::string Compile(const std::string& expression, uint32_t options);

    Kind m_kind = Kind::Plain;
    std::string m_text;
    std::string m_literal;                   // the text of a Kind::Plain pattern
    std::vector<std::string> m_stretches;    // every match holds them, in this order
    bool m_anchored = false;                 // and starts with the first
    std::vector<uint16_t> m_pairs;           // a few byte pairs of the stretches, as BytePairs hashes them
    std::string m_error;
    std::unique_ptr<Regex> m_regex;       // a regular expression, or a Lua pattern compiled as one
    std::vector<bool> m_positions;        // for each group of a compiled Lua pattern: a position capture
};

// Which of many patterns a line may match, looked up for all of them at once: each pattern is filed
// under two byte pairs that all its matches hold: the one fewest other patterns hold (so that "Your
// sword" and "Your axe" are told apart by "sw" and "ax", not by "Yo"), and the next rarest from another
// word where there is one. A line lets through the patterns whose two key pairs it holds (and those
// without any) in their order.
// ScriptPattern::MayMatch then looks closer.
class PatternIndex
{
public:
    void Build(const std::vector<const ScriptPattern*>& patterns);
    size_t Size() const { return m_count; }

    template <typename Visit>
    void ForEachCandidate(const BytePairs& pairs, Visit&& visit)
    {
        const size_t words = m_always.size();
        m_first.assign(words, 0);
        m_second = m_oneKey;
        // Only the line's pairs that are keys are looked up: far fewer than the keys.
        for (size_t w = 0; w < BytePairs::Words; ++w) {
            for (uint64_t bits = pairs.Word(w) & m_isKey[w]; bits; bits &= bits - 1) {
                const uint64_t* key = &m_keyBits[m_keyOf[w * 64 + __builtin_ctzll(bits)]];
                for (size_t k = 0; k < words; ++k) {
                    m_first[k] |= key[k];
                    m_second[k] |= key[words + k];
                }
            }
        }
        for (size_t w = 0; w < words; ++w) {
            for (uint64_t bits = m_always[w] | (m_first[w] & m_second[w]); bits; bits &= bits - 1)
                visit(w * 64 + __builtin_ctzll(bits));
        }
    }

private:
    size_t m_count = 0;
    std::vector<uint64_t> m_always;       // patterns without a key pair
    std::vector<uint64_t> m_oneKey;       // patterns with only one
    // For each key, m_always.size() words with a bit for each pattern whose rarest pair it is, then as
    // many with a bit for each pattern whose next rarest it is.
    std::vector<uint64_t> m_keyBits;
    uint64_t m_isKey[BytePairs::Words] = {};   // which pairs are keys
    std::vector<uint32_t> m_keyOf;             // for each pair that is a key, where its bits start
    std::vector<uint64_t> m_first, m_second;   // of the line being looked at
};
