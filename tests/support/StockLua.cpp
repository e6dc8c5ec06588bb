/*
 * Runs one Lua chunk in a plain Lua state and again through ScriptEngine, then compares the two
 * texts line by line with gtest. The engine's text comes back as the echo event of a
 * RecordingHost.
 */
#include "tests/support/StockLua.h"

#include "scripting/ScriptEngine.h"
#include "tests/support/ScriptTestHost.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <vector>

namespace testsupport {

// Lua source to put before a chunk. select('#') also counts nil arguments: show('a', nil) gives
// "string:a,nil:nil".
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

// The chunk has to return a string or a number; one that fails to compile or run gives an empty
// result, which ExpectSameAsStockLua rejects.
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

namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

} // namespace

void ExpectSameAsStockLua(const std::string& chunk)
{
    const std::string expected = StockLua(chunk);
    ASSERT_FALSE(expected.empty());
    RecordingHost host;
    ScriptLimits limits;
    // Stock Lua has no limits; the random cases backtrack a lot.
    limits.instructions = 1000000000;
    limits.milliseconds = 600000;
    ScriptEngine engine(host, limits);
    // The function wrapper lets the chunk use return and hands its value to echo.
    engine.Load(OneScript("Same", "echo((function() " + wxString::FromUTF8(chunk) + " end)())"));
    ASSERT_EQ(host.events.size(), 1u);
    // Skips the 5 characters of "echo:".
    const std::string seen = host.events[0].Mid(5).utf8_str().data();
    const std::vector<std::string> want = Lines(expected), got = Lines(seen);
    // Stops here on different lengths, so the loop below cannot index past got.
    ASSERT_EQ(got.size(), want.size()) << "stock Lua:\n" << expected << "\nscripts:\n" << seen;
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]);
}

} // namespace testsupport
