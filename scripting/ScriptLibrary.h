#pragma once

struct lua_State;

// Replaces, in the standard library tables already open in L, the functions that loop in C over a
// count a script chooses (string.rep, table.insert, remove, move, concat and sort) with versions whose
// steps count against the call's limits, so that string.rep("", math.maxinteger) or
// table.move({}, 1, math.maxinteger // 2, 2) stops its script instead of freezing the client. Functions
// whose work grows with what they are given without allocating as much (utf8.len, tonumber,
// collectgarbage, table.unpack...) look at the clock first: a loop of them is stopped by the time it takes.
//
// setmetatable refuses a metatable with __gc: Lua runs finalizers with the instruction hook off, so a
// finalizer that loops could never be stopped, not even when the client exits.
void OpenCheckedLibrary(lua_State* L);
