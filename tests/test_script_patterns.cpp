// Lua patterns as the client matches them, with a bound on their work: the same matches, captures and
// messages as Lua's own string library, and a pattern that would backtrack for hours stops the script
// (or gives up on the line) instead of freezing the client.
#include "scripting/LuaPatternMatcher.h"
#include "scripting/ScriptEngine.h"
#include "scripting/ScriptPattern.h"
#include "tests/support/ScriptTestHost.h"
#include "tests/support/StockLua.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using testsupport::ExpectSameAsStockLua;
using testsupport::kShow;
using testsupport::OneScript;
using testsupport::RecordingHost;

// Calls string.find, match, gmatch (every result) and gsub on each case and writes down what came back,
// with types, or the error. Run by stock Lua and by the scripts, it must give the same text.
const char* const kCases = R"lua(
local cases = {
  {'find', 'hello world', 'o w'}, {'find', 'hello world', 'l+'}, {'find', 'hello world', 'l+', 5},
  {'find', 'hello world', 'l+', -3}, {'find', 'hello', 'l', 10}, {'find', 'a.b', '.', 1, true},
  {'find', 'hello', ''}, {'find', 'hello', '', 6}, {'find', 'hello', '', 7}, {'find', 'hello', 'o', -100},
  {'find', 'key = value', '(%w+)%s*=%s*(%w+)'}, {'find', 'aXb', '%u'}, {'find', 'a+b', '+', 1, true},
  {'match', 'key = value', '(%w+)%s*=%s*(%w+)'}, {'match', 'hello', '()ll()'}, {'match', '  trim  ', '^%s*(.-)%s*$'},
  {'match', 'THE (quick) fox', '%((%a+)%)'}, {'match', 'f(a(b)c)d', '%b()'}, {'match', 'f(a(b c)d', '%b()'},
  {'match', 'THE (quick) fox', '%f[%a]%a+%f[%A]', 5}, {'match', 'abcabc', '(abc)%1'}, {'match', 'abcabd', '(abc)%1'},
  {'match', 'x = [==[long]==]', '%[(=*)%[(.-)%]%1%]'}, {'match', '2024-01-05', '(%d+)-(%d%d)-(%d%d)$'},
  {'match', 'caf\195\169 au lait', '[\128-\255]+'}, {'match', 'a-b', '[a%-]+'}, {'match', 'x]y', '[]x]+'},
  {'match', '^caret', '^^c'}, {'match', 'end$', 'd$'}, {'match', 'a$b', 'a$b'}, {'match', 'aaa', 'a-b'},
  {'match', 'aaab', 'a-b'}, {'match', 'abc', '[^%a]'}, {'match', 'The End', '%u%l+$'}, {'match', 'x', 'x?x?x'},
  {'match', 'a1 b2', '(%a)(%d) (%a)(%d)'}, {'match', '', '^$'}, {'match', 'ab', '(a)(b)()'}, {'match', 'abc', 'b', 3},
  {'match', 'tab\there', '%c'}, {'match', 'hex FF', '%x+$'}, {'match', '  x', '%S'}, {'match', 'a.b', '%.'},
  {'match', 'w0rd_', '[%w_]+'}, {'match', 'under_score', '[^_]+$'}, {'find', 'a\0b', 'a%zb'}, {'find', 'a\0b', '[\0]'},
  {'gsub', 'hello world', 'o', '0'}, {'gsub', 'hello world', '(%w+)', '<%1>'}, {'gsub', 'hello world', '%w+', '%0 %0', 1},
  {'gsub', 'abc', '', '-'}, {'gsub', 'hello', 'l', {l = 'L'}}, {'gsub', 'hello', '(h)(e)', {h = 1.5}},
  {'gsub', 'hello world', '%w+', function(w) return w:upper() end},
  {'gsub', 'hello world', '%w+', function(w) if w == 'world' then return false end return 'X' end},
  {'gsub', 'abc', '^a', 'z'}, {'gsub', 'abc', '^b', 'z'}, {'gsub', 'abc', '()b', '%1'}, {'gsub', '100%', '%%', '%%%%'},
  {'gsub', 'abc', '%w', '%1'}, {'gsub', 'abc', 'b*', '-'}, {'gsub', 'a b', '%s', 5}, {'gsub', 'abc', '.', '%0', 0},
  {'gmatch', 'one two  three', '%a+'}, {'gmatch', 'k1=v1, k2=v2', '(%w+)=(%w+)'}, {'gmatch', 'abc', ''},
  {'gmatch', 'a,b,,c', '([^,]*)'}, {'gmatch', 'abc abc', 'abc', 3}, {'gmatch', '^a^a', '^a'}, {'gmatch', 'ab', '()', -1},
  {'find', 'x', '%'}, {'find', 'x', '[a'}, {'find', 'x', '[a%'}, {'find', 'x', '(x'}, {'find', 'x', 'x)'},
  {'find', 'x', '%f'}, {'find', 'x', '%fa'}, {'find', 'x', '%b'}, {'find', 'x', '%bx'}, {'match', 'aa', '(a)%2'},
  {'match', 'aa', '(a%1)'}, {'gsub', 'x', 'x', '%2'}, {'gsub', 'x', 'x', '%z'}, {'gsub', 'x', 'x', '%'},
  {'gsub', 'x', 'x', {x = {}}}, {'find', ('x'):rep(40), ('(x)'):rep(33)}, {'gmatch', 'x', '(x'},
  {'match', 'The giant rat mauls you with its claws! [33]', '^The (.-) (%a+) you with its claws! %[(%d+)%]$'},
  {'match', "Bob says, 'hi' and 'bye'", "^(%a+) says, '(.*)'$"}, {'match', 'a1b2c3', '.-(%d)c'},
  {'match', 'xaxbxc', '((.-)x)(.-)c'}, {'match', 'ab]ab]', '(%a-)]$'}, {'match', 'aaa', 'a*a)'}, {'find', 'abc', '(.-)))'},
  {'match', 'aXbXc', '(%a*)X'}, {'match', 'no end', '(.-)!'}, {'match', 'a-b', '(.-)-'}, {'gsub', 'k=v; k2=v2', '(%w-)=', '%1:'},
}
local lines = {}
for i, c in ipairs(cases) do
  local fn = c[1]
  local ok, result = pcall(function()
    if fn ~= 'gmatch' then return show(string[fn](table.unpack(c, 2))) end
    local all = {}
    for a, b in string.gmatch(table.unpack(c, 2)) do all[#all + 1] = show(a, b) end
    return table.concat(all, ' ')
  end)
  lines[#lines + 1] = i .. ' ' .. fn .. ' ' .. (ok and result or 'error: ' .. tostring(result):gsub('^.-:%d+: ', ''))
end
return table.concat(lines, '\n')
)lua";

} // namespace

TEST(ScriptPatterns, FindMatchGmatchAndGsubAgreeWithLuasOwn)
{
    ExpectSameAsStockLua(std::string(kShow) + kCases);
}

// Patterns made at random from a few pieces (repeats of every kind before plain characters, captures,
// back references, anchors) on short subjects of the same few characters: many are malformed, and the
// error must be Lua's too.
TEST(ScriptPatterns, RandomPatternsAgreeWithLuasOwn)
{
    ExpectSameAsStockLua(std::string(kShow) + R"lua(
-- The same patterns on both sides: a fixed sequence of numbers (Park and Miller's).
local state = 7
local function random(low, high)
  if not high then low, high = 1, low end
  state = state * 48271 % 2147483647
  return low + state % (high - low + 1)
end
local atoms = {'a', 'b', ' ', '.', '!', ']', '%a', '%d', '[ab]', '[^a]', '(', ')', '()', '%1', '%b()'}
local repeats = {'', '', '', '*', '+', '-', '?'}
local letters = {'a', 'b', ' ', '1', '!', ']', 'x', '(', ')'}
local lines = {}
for i = 1, 4000 do
  local p = random(4) == 1 and '^' or ''
  for k = 1, random(1, 7) do
    local atom = atoms[random(#atoms)]
    p = p .. atom
    if atom ~= '(' and atom ~= ')' and atom ~= '()' and atom ~= '%1' and atom ~= '%b()' then
      p = p .. repeats[random(#repeats)]
    end
  end
  if random(4) == 1 then p = p .. '$' end
  local s = {}
  for k = 1, random(0, 14) do s[#s + 1] = letters[random(#letters)] end
  s = table.concat(s)
  local ok, result = pcall(function() return show(string.find(s, p)) .. ' ' .. show(string.match(s, p)) end)
  lines[#lines + 1] = ('%q %q '):format(s, p) .. (ok and result or 'error: ' .. tostring(result):gsub('^.-:%d+: ', ''))
end
return table.concat(lines, '\n')
)lua");
}

// Triggers and highlights match Lua patterns without Lua (most of them compiled into regular
// expressions): random patterns of every piece a class or a repeat can be, on random subjects and from
// random starts, must find what string.find finds, with the same captures.
TEST(ScriptPatterns, TriggerPatternsFindWhatStringFindFinds)
{
    std::minstd_rand random;   // the same cases on every run
    auto pick = [&random](const auto& list) { return list[random() % std::size(list)]; };
    const char* const atoms[] = {"a", "b", " ", ".", "!", "]", "^", "$", "*", "-", "?", "%a", "%d", "%s", "%W", "%p",
                                 "%%", "%.", "%]", "[ab]", "[^a]", "[a-c]", "[%d!]", "[]a]", "[^%s]", "[\x80-\xff]",
                                 "[c-a]", "(", ")", "()", "%1", "%b()", "%f[%a]"};
    const char* const repeats[] = {"", "", "", "*", "+", "-", "?"};
    const char* const letters[] = {"a", "b", "c", " ", "1", "!", "]", "$", "^", "*", "-", "%", ".", "(", ")", "\xc3\xa9"};

    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    // What string.find gives, as text: "nil", or the positions and then each capture.
    auto stock = [L](const std::string& s, const std::string& p, size_t start) {
        lua_getglobal(L, "string");
        lua_getfield(L, -1, "find");
        lua_remove(L, -2);
        lua_pushlstring(L, s.data(), s.size());
        lua_pushlstring(L, p.data(), p.size());
        lua_pushinteger(L, static_cast<lua_Integer>(start) + 1);
        if (lua_pcall(L, 3, LUA_MULTRET, 0) != LUA_OK) {
            lua_settop(L, 0);
            return std::string("error");
        }
        std::string out;
        for (int i = 1; i <= lua_gettop(L); ++i) {
            size_t length = 0;
            const char* text = lua_type(L, i) == LUA_TNUMBER ? nullptr : lua_tolstring(L, i, &length);
            out += lua_isnil(L, i) ? std::string("nil")
                   : text          ? "'" + std::string(text, length) + "'"
                                   : std::to_string(lua_tointeger(L, i));
            out += ' ';
        }
        lua_settop(L, 0);
        return out;
    };
    auto ours = [](const ScriptPattern& pattern, const std::string& s, size_t start) {
        std::vector<ScriptPattern::Span> spans;
        std::string error;
        switch (pattern.Find(s, start, spans, error)) {
        case ScriptPattern::Result::NoMatch: return std::string("nil ");
        case ScriptPattern::Result::Match: break;
        default: return std::string("error");
        }
        std::string out = std::to_string(spans[0].begin + 1) + ' ' + std::to_string(spans[0].end) + ' ';
        for (size_t i = 1; i < spans.size(); ++i) {
            out += spans[i].position ? std::to_string(spans[i].begin + 1)
                                     : "'" + s.substr(spans[i].begin, spans[i].end - spans[i].begin) + "'";
            out += ' ';
        }
        return out;
    };

    int compiled = 0, compared = 0;
    for (int i = 0; i < 6000; ++i) {
        std::string p = random() % 4 == 0 ? "^" : "";
        for (int k = 0, atomCount = 1 + static_cast<int>(random() % 7); k < atomCount; ++k) {
            p += pick(atoms);
            p += pick(repeats);
        }
        if (random() % 4 == 0) p += "$";
        const ScriptPattern pattern(p);
        if (!pattern.Error().empty() || pattern.GetKind() != ScriptPattern::Kind::Lua) continue;
        compiled += pattern.Compiled();
        for (int n = 0; n < 4; ++n) {
            std::string s;
            for (int k = 0, length = static_cast<int>(random() % 15); k < length; ++k) s += pick(letters);
            const size_t start = n == 0 ? 0 : random() % (s.size() + 1);
            ++compared;
            const std::string found = stock(s, p, start);
            EXPECT_EQ(ours(pattern, s, start), found) << "pattern \"" << p << "\" subject \"" << s << "\" from " << start;
            // The cheap test that spares most lines never turns down one that matches.
            if (start == 0 && found != "nil ") {
                EXPECT_TRUE(pattern.MayMatch(s)) << "pattern \"" << p << "\" subject \"" << s << "\"";
            }
        }
    }
    lua_close(L);
    // Most patterns were compiled, the rest went to Lua's matcher.
    const int patterns = compared / 4;
    EXPECT_GT(compiled * 2, patterns);
    EXPECT_GT(patterns, 1000);
}

// Regular expressions of triggers, highlights and gags: random expressions of every kind of item,
// quantifier, group, escape and option, on random lines, must match exactly where PCRE2 itself matches,
// with the same groups. The cheap tests in front of the match (each expression's stretches of plain text,
// the index of many expressions) must never turn down a line that matches.
TEST(ScriptPatterns, RegularExpressionsMatchWherePcre2Matches)
{
    std::minstd_rand random(29);   // the same cases on every run
    auto pick = [&random](const auto& list) { return list[random() % std::size(list)]; };
    const char* const items[] = {"a", "b", "1", " ", "ab", "ba", "\\.", ".", "\\d", "\\w", "\\s", "\\D", "[ab]", "[^a]",
                                 "[[:digit:]]", "[]a]", "[\\]b]", "[a-c1]", "\\x61", "\\x{62}", "\\p{L}", "\\pN",
                                 "\\Qa.b\\E", "\\Q1\\E", "\\{", "{", "}", ",", "\\b", "\\B", "^", "$", "\\z",
                                 "\\x{e9}", "\xc3\xa9", "\\t", "\\1", "\\K", "(?=a)", "(?!b)", "(?<=a)"};
    const char* const quantifiers[] = {"", "", "", "", "?", "*", "+", "{2}", "{0}", "{1}", "{2,3}", "{0,2}", "{1,}",
                                       "{,2}", "{ 1,2}", "??", "*?", "+?", "{2}?", "?+", "*+", "{1,2}+"};
    const char* const openings[] = {"(", "(?:", "(?i:", "(?>", "(?|", "(?<n>"};
    const char* const letters[] = {"a", "b", "1", "2", " ", ".", "{", "}", ",", "A", "B", "\xc3\xa9", "\t"};

    // A sequence of items, some of them groups of sequences with alternatives.
    std::function<std::string(int)> sequence = [&](int depth) {
        std::string p;
        for (int k = 0, count = 1 + static_cast<int>(random() % 4); k < count; ++k) {
            if (depth < 2 && random() % 5 == 0) {
                p += pick(openings) + sequence(depth + 1);
                if (random() % 3 == 0) p += "|" + sequence(depth + 1);
                p += ")";
            } else {
                p += pick(items);
            }
            p += pick(quantifiers);
        }
        return p;
    };

    std::vector<std::string> expressions;
    std::vector<ScriptPattern> patterns;
    pcre2_match_data* data = pcre2_match_data_create(32, nullptr);
    int compared = 0, matched = 0;
    for (int i = 0; i < 4000; ++i) {
        std::string p = random() % 8 == 0 ? "(?i)" : "";
        p += sequence(0);
        if (random() % 6 == 0) p += "|" + sequence(1);
        int code = 0;
        PCRE2_SIZE offset = 0;
        pcre2_code* reference = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(p.data()), p.size(), PCRE2_UTF | PCRE2_UCP,
                                              &code, &offset, nullptr);
        const ScriptPattern pattern("re:" + p);
        EXPECT_EQ(pattern.Error().empty(), reference != nullptr) << p;
        if (!reference) continue;
        for (int n = 0; n < 6; ++n) {
            std::string s;
            for (int k = 0, length = static_cast<int>(random() % 12); k < length; ++k) s += pick(letters);
            const int rc = pcre2_match(reference, reinterpret_cast<PCRE2_SPTR>(s.data()), s.size(), 0, 0, data, nullptr);
            std::vector<ScriptPattern::Span> spans;
            std::string error;
            const ScriptPattern::Result result = pattern.Find(s, 0, spans, error);
            ++compared;
            SCOPED_TRACE("expression \"" + p + "\" line \"" + s + "\"");
            if (rc == PCRE2_ERROR_NOMATCH) {
                EXPECT_EQ(result, ScriptPattern::Result::NoMatch);
                continue;
            }
            ASSERT_GT(rc, 0);
            ++matched;
            EXPECT_TRUE(pattern.MayMatch(s));
            ASSERT_EQ(result, ScriptPattern::Result::Match);
            const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
            for (size_t g = 0; g < spans.size() && g < static_cast<size_t>(rc); ++g) {
                EXPECT_EQ(spans[g].begin, ovector[2 * g] == PCRE2_UNSET ? std::string::npos : ovector[2 * g]) << g;
                EXPECT_EQ(spans[g].end, ovector[2 * g + 1] == PCRE2_UNSET ? std::string::npos : ovector[2 * g + 1]) << g;
            }
        }
        pcre2_code_free(reference);
        expressions.push_back(p);
        patterns.emplace_back("re:" + p);
    }
    // Many expressions at once, as the triggers of a session: the index lets through every one that matches.
    std::vector<const ScriptPattern*> pointers;
    for (const ScriptPattern& pattern : patterns) pointers.push_back(&pattern);
    PatternIndex index;
    index.Build(pointers);
    for (int n = 0; n < 300; ++n) {
        std::string s;
        for (int k = 0, length = static_cast<int>(random() % 16); k < length; ++k) s += pick(letters);
        BytePairs pairs;
        pairs.Build(s);
        std::vector<bool> visited(patterns.size());
        index.ForEachCandidate(pairs, [&visited](size_t i) { visited[i] = true; });
        for (size_t i = 0; i < patterns.size(); ++i) {
            std::vector<ScriptPattern::Span> spans;
            std::string error;
            if (patterns[i].Find(s, 0, spans, error) == ScriptPattern::Result::Match) {
                EXPECT_TRUE(visited[i]) << "expression \"" << expressions[i] << "\" line \"" << s << "\"";
            }
        }
    }
    pcre2_match_data_free(data);
    EXPECT_GT(compared, 10000);
    EXPECT_GT(matched, compared / 10);
    // And the cheap tests still turn lines down: short random expressions, mostly quantified items, have
    // few runs of plain text, but a tenth of them have a stretch to look for.
    const auto withStretches = std::count_if(patterns.begin(), patterns.end(),
                                             [](const ScriptPattern& p) { return !p.Stretches().empty(); });
    EXPECT_GT(withStretches * 20, static_cast<long>(patterns.size())) << withStretches << " of " << patterns.size();
}

TEST(ScriptPatterns, APatternThatBacktracksWithoutEndStopsItsScriptOnceAndTheSessionGoesOn)
{
    // Twenty repeats in a row try every way of cutting the line: more steps than atoms in the world.
    // (It ends in a class, not in a character that a regular expression engine would first look for.)
    const wxString runaway = "('a*'):rep(20) .. '%d'";
    const wxString line(200, 'a');
    struct Case
    {
        const char* name;
        wxString body;
        const char* error;   // after "Script error: "
    };
    const Case cases[] = {
        {"trigger", "trigger(" + runaway + ", function() send('never') end)",
         "trigger:1: the pattern gave up on a line: it backtracks too much"},
        {"highlight", "highlight(" + runaway + ", 'red')", "highlight:1: the pattern gave up on a line"},
        {"find", "trigger('^(a+)$', function(l) string.find(l, " + runaway + ") end)",
         "find:1: stopped: it ran longer than 1000000 instructions"},
        {"method", "trigger('^(a+)$', function(l)\n local s, e = l:match(" + runaway + ") end)",
         "method:2: stopped: it ran longer than"},
        {"pcall", "trigger('^(a+)$', function(l) while true do pcall(string.gsub, l, " + runaway + ", '') end end)",
         "pcall:1: stopped: it ran longer than"},
        {"gmatch", "trigger('^(a+)$', function(l) for x in l:gmatch(" + runaway + ") do end end)",
         "gmatch:1: stopped: it ran longer than"},
        {"many finds", "trigger('^(a+)$', function(l) for i = 1, 1e9 do l:find('a-a-a-a-b') end end)",
         "many finds:1: stopped: it ran longer than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptSet set = OneScript(c.name, c.body);
        set.scripts.push_back(OneScript("after", "trigger('ping', function() send('pong') end)").scripts[0]);
        RecordingHost host;
        ScriptLimits limits;
        limits.instructions = 1000000;
        ScriptEngine engine(host, limits);
        engine.Load(set);
        ASSERT_TRUE(host.events.empty()) << host.events[0];
        for (int i = 0; i < 3; ++i) {
            engine.OnLine(line);
            engine.DeliverQueued();
        }
        ASSERT_EQ(host.events.size(), 1u);
        EXPECT_TRUE(host.events[0].StartsWith(wxString("echo:Script error: ") + c.error)) << host.events[0];
        host.events.clear();
        engine.OnLine("ping");
        engine.DeliverQueued();
        EXPECT_EQ(host.events, std::vector<wxString>{"send:pong"});
    }
}

TEST(ScriptPatterns, TriggersFireInTheirOrderWhateverTheirPatternsAndNewOnesStartWithTheNextLine)
{
    RecordingHost host;
    ScriptEngine engine(host);
    engine.Load(OneScript("Order", "trigger('re:(\\\\w+) hits', function(w) echo('1 ' .. w) end)\n"
                                   "trigger('.', function() echo('2 any') end)\n"
                                   "trigger('orc hits you', function() echo('3 plain') end)\n"
                                   "trigger('()(%a+) hits()', function(a, w, b) echo('4 ' .. a .. w .. b) end)\n"
                                   "trigger('you$', function() echo('5 end')\n"
                                   "  trigger('^An', function() echo('6 new') end)\n"
                                   "end)\n"));
    const std::vector<wxString> once = {"echo:1 orc", "echo:2 any", "echo:3 plain", "echo:4 4orc12", "echo:5 end"};
    engine.OnLine("An orc hits you");
    engine.DeliverQueued();
    EXPECT_EQ(host.events, once);
    host.events.clear();
    engine.OnLine("An orc hits you");
    engine.DeliverQueued();
    std::vector<wxString> twice = once;
    twice.push_back("echo:6 new");
    EXPECT_EQ(host.events, twice);
}

TEST(ScriptPatterns, CapturesThatFindNoMemoryLeftStopTheScriptNotTheClient)
{
    RecordingHost host;
    ScriptLimits limits;
    limits.memoryBytes = 8 << 20;
    ScriptEngine engine(host, limits);
    ScriptSet set = OneScript("Catch", "trigger('^(.*)$', function(line) end)");
    // Holds on to all the memory there is, so that the capture of the next line cannot be made.
    set.scripts.push_back(OneScript("Hoard", "hoard = {}\nwhile true do hoard[#hoard + 1] = ('x'):rep(1000) .. #hoard end")
                              .scripts[0]);
    engine.Load(set);
    host.events.clear();
    engine.OnLine(wxString(20000, 'y'));
    engine.DeliverQueued();
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_TRUE(host.events[0].StartsWith("echo:Script error: Catch:1: stopped: the scripts used more than 8 MB"))
        << host.events[0];
    EXPECT_LE(engine.MemoryUsed(), limits.memoryBytes);
}
