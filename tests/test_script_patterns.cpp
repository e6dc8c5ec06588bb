// Lua patterns as the client matches them, with a bound on their work: the same matches, captures and
// messages as Lua's own string library, and a pattern that would backtrack for hours stops the script
// (or gives up on the line) instead of freezing the client.
#include "scripting/LuaPatternMatcher.h"
#include "scripting/ScriptEngine.h"
#include "scripting/ScriptPattern.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

class RecordingHost : public ScriptHost
{
public:
    void SendCommand(const wxString& command) override { events.push_back("send:" + command); }
    void Echo(const wxString& text) override { events.push_back("echo:" + text); }
    void ToFilterWindow(const wxString&, const wxString&) override {}
    std::vector<wxString> events;
};

ScriptSet OneScript(const wxString& name, const wxString& body)
{
    ScriptSet set;
    Script script;
    script.name = name;
    script.body = body;
    set.scripts.push_back(script);
    return set;
}

// What calls returned, with types: the cases below write down their results with it.
const char* const kShow = R"lua(
local function show(...)
  local out = {}
  for i = 1, select('#', ...) do
    local v = select(i, ...)
    out[#out + 1] = type(v) .. ':' .. tostring(v)
  end
  return table.concat(out, ',')
end
)lua";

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

// What a chunk that returns a string gives in stock Lua.
std::string StockLua(const std::string& chunk)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    std::string result;
    if (luaL_dostring(L, chunk.c_str()) == LUA_OK) {
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        result.assign(text, length);
    }
    lua_close(L);
    return result;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

// Runs a chunk that returns a string in stock Lua and in the scripts; they must give the same text.
void ExpectSameAsStockLua(const std::string& chunk)
{
    const std::string expected = StockLua(chunk);
    ASSERT_FALSE(expected.empty());
    RecordingHost host;
    ScriptLimits limits;
    limits.instructions = 1000000000;   // stock Lua has no limit; the random cases backtrack a lot
    ScriptEngine engine(host, limits);
    engine.Load(OneScript("Same", "echo((function() " + wxString::FromUTF8(chunk) + " end)())"));
    ASSERT_EQ(host.events.size(), 1u);
    const std::string seen = host.events[0].Mid(5).utf8_str().data();
    // Line by line, so that a difference names its case.
    const std::vector<std::string> want = Lines(expected), got = Lines(seen);
    ASSERT_EQ(got.size(), want.size()) << "stock Lua:\n" << expected << "\nscripts:\n" << seen;
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]);
}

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
            EXPECT_EQ(ours(pattern, s, start), stock(s, p, start)) << "pattern \"" << p << "\" subject \"" << s
                                                                    << "\" from " << start;
        }
    }
    lua_close(L);
    // Most patterns were compiled, the rest went to Lua's matcher.
    const int patterns = compared / 4;
    EXPECT_GT(compiled * 2, patterns);
    EXPECT_GT(patterns, 1000);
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
