#pragma once

// Text between the client (wxString) and the scripts (Lua strings in UTF-8).
#include "text/Utf8.h"

#include <lua.hpp>

#include <wx/string.h>

#include <string>

inline void ToUtf8(const wxString& text, std::string& out)
{
    out.clear();
    AppendUtf8(out, text.wx_str(), text.length());
}

inline std::string ToUtf8(const wxString& text)
{
    std::string out;
    ToUtf8(text, out);
    return out;
}

// Scripts' strings are UTF-8; bytes that are not (string.char(233)) are taken as Latin-1 rather than lost.
inline wxString FromLua(const char* text, size_t length)
{
    wxString result = wxString::FromUTF8(text, length);
    if (result.empty() && length > 0) result = wxString(text, wxConvISO8859_1, length);
    return result;
}

inline wxString FromLua(lua_State* L, int index)
{
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return text ? FromLua(text, length) : wxString("(error object is not a string)");
}

// A command or name in a message, cut where it would swamp the message.
inline std::string Quoted(const char* text, size_t length)
{
    constexpr size_t kShown = 80;
    return length <= kShown ? std::string(text, length) : std::string(text, kShown) + "...";
}

// An error object as text, outside any protected call: lua_tolstring would make a number into a new
// string, and an allocation that fails there (the scripts at their memory limit) would end the process.
inline wxString ErrorText(lua_State* L, int index)
{
    switch (lua_type(L, index)) {
    case LUA_TSTRING:
        return FromLua(L, index);
    case LUA_TNUMBER:
        return lua_isinteger(L, index) ? wxString::Format("%lld", static_cast<long long>(lua_tointeger(L, index)))
                                       : wxString::Format("%.14g", lua_tonumber(L, index));
    default:
        return wxString::Format("(error object is a %s value)", lua_typename(L, lua_type(L, index)));
    }
}
