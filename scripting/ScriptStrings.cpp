// string.find, string.match, string.gmatch and string.gsub as scripts see them: Lua's own, but matched
// by LuaPatternMatcher, whose steps count as instructions of the call in progress. Lua's matcher cannot
// be stopped by the instruction limit, so a pattern that backtracks for hours would freeze the client.
#include "scripting/LuaPatternMatcher.h"
#include "scripting/ScriptEngine.h"

#include <lua.hpp>

#include <cctype>
#include <cstring>

namespace {

using Result = LuaPatternMatcher::Result;

// A start position as Lua's string functions read it: 1-based, negative counting from the end.
size_t StartOffset(lua_Integer position, size_t length)
{
    // For a length of 5, position 1 gives 0, -1 gives 4, and 0 or -6 give 0. A positive position
    // is not capped, so callers must compare the result with the length.
    if (position > 0) return static_cast<size_t>(position) - 1;
    if (position == 0 || position < -static_cast<lua_Integer>(length)) return 0;
    return length - static_cast<size_t>(-position);
}

bool HasSpecials(const char* pattern, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        // strchr also finds the terminating zero, so a zero byte in the pattern has to be excluded
        // or it would count as special.
        if (pattern[i] != '\0' && std::strchr("^$*+?.([%-", pattern[i])) return true;
    }
    return false;
}

// Pushes exactly one value: a 1-based position for a position capture, otherwise the captured
// text. Index 0 also serves for the whole match when the pattern has no captures. An index the
// matcher refuses raises a Lua error.
void PushCapture(lua_State* L, LuaPatternMatcher& matcher, const char* subject, int i)
{
    LuaPatternMatcher::Capture capture;
    if (!matcher.CaptureText(i, capture)) luaL_error(L, "%s", matcher.Error());
    if (capture.position)
        lua_pushinteger(L, static_cast<lua_Integer>(capture.begin) + 1);
    else
        lua_pushlstring(L, subject + capture.begin, capture.length);
}

// The captures of the last match; the whole match when there are none and whole is true.
int PushMatchCaptures(lua_State* L, LuaPatternMatcher& matcher, const char* subject, bool whole)
{
    const int count = matcher.Captures() == 0 && whole ? 1 : matcher.Captures();
    // A C function is only guaranteed a limited number of free stack slots, so room for the
    // captures is asked for first.
    luaL_checkstack(L, count, "too many captures");
    for (int i = 0; i < count; ++i) PushCapture(L, matcher, subject, i);
    return count;
}

// Adds what replaces one match of gsub to the buffer; false when the match stays as it was.
bool AddReplacement(lua_State* L, luaL_Buffer* buffer, LuaPatternMatcher& matcher, const char* subject, int type)
{
    // The buffer may keep a value of its own on the Lua stack, so each path must leave the stack
    // as high as it found it; luaL_addvalue pops the value it adds.
    const char* const begin = subject + matcher.Begin();
    const size_t length = matcher.End() - matcher.Begin();
    if (type == LUA_TFUNCTION) {
        lua_pushvalue(L, 3);
        // The captures are pushed while the arguments of lua_call are evaluated, so they lie above
        // the function by the time it is called, and their number is its argument count.
        lua_call(L, PushMatchCaptures(L, matcher, subject, true), 1);
    } else if (type == LUA_TTABLE) {
        PushCapture(L, matcher, subject, 0);
        lua_gettable(L, 3);
    } else {
        size_t size = 0;
        const char* text = lua_tolstring(L, 3, &size);
        const char* const end = text + size;
        // With "<%1>", this copies "<", adds capture 0 and moves past the two characters of the
        // escape; the ">" is added after the loop. A '%' at the very end gives c the value '\0'
        // and raises the error, so text never passes end.
        for (const char* escape; (escape = static_cast<const char*>(std::memchr(text, '%', end - text)));) {
            luaL_addlstring(buffer, text, escape - text);
            const char c = escape + 1 < end ? escape[1] : '\0';
            if (c == '%') {
                luaL_addchar(buffer, '%');
            } else if (c == '0') {
                luaL_addlstring(buffer, begin, length);
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                PushCapture(L, matcher, subject, c - '1');
                luaL_addvalue(buffer);
            } else {
                luaL_error(L, "invalid use of '%c' in replacement string", '%');
            }
            text = escape + 2;
        }
        luaL_addlstring(buffer, text, end - text);
        return true;
    }
    // A function or table that yields nil or false keeps the matched text, and LuaGsub does not
    // count that as a change.
    if (!lua_toboolean(L, -1)) {
        lua_pop(L, 1);
        luaL_addlstring(buffer, begin, length);
        return false;
    }
    if (!lua_isstring(L, -1)) return luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    luaL_addvalue(buffer);
    return true;
}

// What one gmatch iterator remembers between calls: the offset to try next and where the last
// match ended. lastEnd means something only once matched is true.
struct GmatchState
{
    size_t next;
    size_t lastEnd;
    bool matched;
};

} // namespace

// Charges the matcher's steps to the call's budget. A match given up as too complex stops the
// script as an exceeded instruction limit even if Spend reports nothing broken. Stop does not
// return, so callers go on only while the script may still run.
void ScriptEngine::ChargeSteps(lua_State* L, uint64_t steps, bool tooComplex)
{
    ScriptEngine& e = Of(L);
    ScriptBudget::Broken broken = e.m_budget.Spend(steps);
    if (tooComplex && broken == ScriptBudget::Broken::None) broken = ScriptBudget::Broken::Instructions;
    if (broken != ScriptBudget::Broken::None || e.m_stopped) Stop(L, 1, broken);
}

int ScriptEngine::FindOrMatch(lua_State* L, bool find)
{
    size_t length = 0, patternLength = 0;
    const char* subject = luaL_checklstring(L, 1, &length);
    const char* pattern = luaL_checklstring(L, 2, &patternLength);
    const size_t init = StartOffset(luaL_optinteger(L, 3, 1), length);
    // An offset equal to the length is allowed, since an empty pattern matches there: find("abc",
    // "", 4) returns 4 and 3.
    if (init > length) {
        luaL_pushfail(L);
        return 1;
    }
    if (find && (lua_toboolean(L, 4) || !HasSpecials(pattern, patternLength))) {
        Charge(L, 0);   // a search of a long subject takes time without steps
        const void* at = memmem(subject + init, length - init, pattern, patternLength);
        if (!at) {
            luaL_pushfail(L);
            return 1;
        }
        const size_t begin = static_cast<size_t>(static_cast<const char*>(at) - subject);
        lua_pushinteger(L, static_cast<lua_Integer>(begin) + 1);
        // The 0-based offset just past the match equals the 1-based position of its last
        // character: "lo" in "hello" begins at offset 3 and gives 4 and 5.
        lua_pushinteger(L, static_cast<lua_Integer>(begin + patternLength));
        return 2;
    }
    LuaPatternMatcher matcher({subject, length}, {pattern, patternLength}, Of(L).StepsLeft());
    const Result result = matcher.Find(init);
    // Charged before the result is looked at, so failed and malformed matches are paid for too;
    // TooComplex does not get past this line.
    ChargeSteps(L, matcher.StepsUsed(), result == Result::TooComplex);
    if (result == Result::Malformed) return luaL_error(L, "%s", matcher.Error());
    if (result == Result::NoMatch) {
        luaL_pushfail(L);
        return 1;
    }
    if (!find) return PushMatchCaptures(L, matcher, subject, true);
    lua_pushinteger(L, static_cast<lua_Integer>(matcher.Begin()) + 1);
    lua_pushinteger(L, static_cast<lua_Integer>(matcher.End()));
    return 2 + PushMatchCaptures(L, matcher, subject, false);
}

int ScriptEngine::LuaFind(lua_State* L) { return FindOrMatch(L, true); }
int ScriptEngine::LuaMatch(lua_State* L) { return FindOrMatch(L, false); }

int ScriptEngine::LuaGmatch(lua_State* L)
{
    size_t length = 0;
    luaL_checklstring(L, 1, &length);
    luaL_checkstring(L, 2);
    size_t init = StartOffset(luaL_optinteger(L, 3, 1), length);
    // One past the length keeps LuaGmatchNext from entering its loop, so the iterator ends at its
    // first call.
    if (init > length) init = length + 1;
    lua_settop(L, 2);   // the closure keeps both strings alive
    auto* state = static_cast<GmatchState*>(lua_newuserdatauv(L, sizeof(GmatchState), 0));
    *state = {init, 0, false};
    lua_pushcclosure(L, &LuaGmatchNext, 3);
    return 1;
}

int ScriptEngine::LuaGmatchNext(lua_State* L)
{
    size_t length = 0, patternLength = 0;
    const char* subject = lua_tolstring(L, lua_upvalueindex(1), &length);
    const char* pattern = lua_tolstring(L, lua_upvalueindex(2), &patternLength);
    auto& state = *static_cast<GmatchState*>(lua_touserdata(L, lua_upvalueindex(3)));
    LuaPatternMatcher matcher({subject, length}, {pattern, patternLength}, Of(L).StepsLeft());
    for (size_t at = state.next; at <= length; ++at) {
        const Result result = matcher.MatchAt(at);
        if (result == Result::TooComplex || result == Result::Malformed) {
            ChargeSteps(L, matcher.StepsUsed(), result == Result::TooComplex);
            return luaL_error(L, "%s", matcher.Error());
        }
        // An empty match where the last one ended would find the same place for ever.
        if (result == Result::Match && !(state.matched && matcher.End() == state.lastEnd)) {
            // For "ab" and "%a*" the first match ends at 2; the next call finds an empty match
            // there, rejects it and ends, so only "ab" is returned.
            state = {matcher.End(), matcher.End(), true};
            ChargeSteps(L, matcher.StepsUsed(), false);
            return PushMatchCaptures(L, matcher, subject, true);
        }
    }
    ChargeSteps(L, matcher.StepsUsed(), false);
    return 0;
}

int ScriptEngine::LuaGsub(lua_State* L)
{
    size_t length = 0, patternLength = 0;
    const char* subject = luaL_checklstring(L, 1, &length);
    const char* pattern = luaL_checklstring(L, 2, &patternLength);
    const int type = lua_type(L, 3);
    // The default limit covers one match at every offset and one at the end: an empty pattern
    // matches "abc" 4 times.
    const lua_Integer most = luaL_optinteger(L, 4, static_cast<lua_Integer>(length) + 1);
    luaL_argexpected(L, type == LUA_TNUMBER || type == LUA_TSTRING || type == LUA_TFUNCTION || type == LUA_TTABLE, 3,
                     "string/function/table");
    const bool anchored = patternLength > 0 && pattern[0] == '^';
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    size_t at = 0, lastEnd = 0;
    bool matched = false, changed = false;
    lua_Integer count = 0;
    while (count < most) {
        // Made anew for each attempt because the steps left shrink with each charge and with what
        // a replacement function spends.
        LuaPatternMatcher matcher({subject, length}, {pattern, patternLength}, Of(L).StepsLeft());
        // When anchored, matching starts behind the '^', and the loop ends after this one attempt.
        const Result result = matcher.MatchAt(at, anchored ? 1 : 0);
        ChargeSteps(L, matcher.StepsUsed(), result == Result::TooComplex);
        if (result == Result::Malformed) return luaL_error(L, "%s", matcher.Error());
        if (result == Result::Match && !(matched && matcher.End() == lastEnd)) {
            ++count;
            // AddReplacement stands first so that it still runs once changed is true; the other
            // way round, || would skip it.
            changed = AddReplacement(L, &buffer, matcher, subject, type) || changed;
            at = lastEnd = matcher.End();
            matched = true;
        } else if (at < length) {
            // No usable match here, so one character is copied and the search moves on. This also
            // gets past an empty match rejected at the end of the last one.
            luaL_addchar(&buffer, subject[at++]);
        } else {
            break;
        }
        if (anchored) break;
    }
    // With no replacement made the result equals the subject, so the original string is returned
    // and the buffer is dropped.
    if (!changed) {
        lua_pushvalue(L, 1);
    } else {
        luaL_addlstring(&buffer, subject + at, length - at);
        luaL_pushresult(&buffer);
    }
    lua_pushinteger(L, count);
    return 2;
}
