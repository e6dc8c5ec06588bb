#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A pattern of a trigger, alias, highlight or gag, over a line in UTF-8.
//
// "re:" followed by a regular expression (PCRE2, Unicode aware) is matched here; anything else is a
// Lua pattern. A Lua pattern without magic characters (optionally anchored with "^") is plain text
// and is matched here too; other Lua patterns are matched by Lua, and this class only says cheaply
// when a line cannot match them: every match contains the longest stretch of plain characters of
// the pattern, so a line without that stretch is passed over without calling into Lua.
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
        TooComplex   // a regular expression gave up (backtracking without end)
    };
    // Byte offsets of a match or capture; begin == npos for a group that took no part in the match.
    struct Span
    {
        size_t begin;
        size_t end;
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

    bool MayMatch(std::string_view line) const
    {
        if (m_literal.empty()) return true;
        if (m_anchored) return line.substr(0, m_literal.size()) == m_literal;
        return line.find(m_literal) != std::string_view::npos;
    }

    // For Kind::Plain and Kind::Regex: the first match that starts at or after start. spans[0] is
    // the whole match, then each capture group.
    Result Find(std::string_view line, size_t start, std::vector<Span>& spans) const;

private:
    struct Regex;

    Kind m_kind = Kind::Plain;
    std::string m_text;
    std::string m_literal;     // every match holds it (the whole pattern for Kind::Plain)
    bool m_anchored = false;   // and starts with it
    std::string m_error;
    std::unique_ptr<Regex> m_regex;
};
