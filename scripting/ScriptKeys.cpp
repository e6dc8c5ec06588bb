// Keys scripts bind with key(): to a command, sent as if typed, or to a function, run under the limits of
// a call when the player presses the key.
#include "scripting/KeyNames.h"
#include "scripting/ScriptEngine.h"
#include "scripting/ScriptText.h"

#include <lua.hpp>

int ScriptEngine::LuaKey(lua_State* L)
{
    ScriptEngine& e = Of(L);
    size_t length = 0;
    const char* name = luaL_checklstring(L, 1, &length);
    const std::string key = CanonicalKeyName(std::string_view(name, length));
    if (key.empty()) {
        return luaL_argerror(L, 1, lua_pushfstring(L, "no key is called \"%s\"; try \"F1\", \"Keypad8\", \"Ctrl+K\" or "
                                                      "\"Alt+Shift+F5\"",
                                                   Quoted(name, length).c_str()));
    }
    const int type = lua_type(L, 2);
    if (type != LUA_TFUNCTION && type != LUA_TSTRING && type != LUA_TNIL) {
        return luaL_typeerror(L, 2, "function, command or nil");
    }
    KeyBinding binding;
    if (type == LUA_TSTRING) binding.command = FromLua(L, 2);
    binding.script = e.m_current ? *e.m_current : wxString();
    binding.loadedWith = e.m_loadingScript;
    binding.bytes = sizeof(KeyBinding) + 64 + key.size() + (binding.command.length() + binding.script.length()) * sizeof(wxChar);
    if (type == LUA_TFUNCTION) {
        lua_pushvalue(L, 2);
        binding.function = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    const auto old = e.m_keys.find(key);
    if (old != e.m_keys.end()) e.DropKey(old);
    if (type == LUA_TNIL) return 0;
    if (!e.m_memory.Take(binding.bytes)) {
        if (binding.function) luaL_unref(L, LUA_REGISTRYINDEX, binding.function);
        StopForMemory(L);
    }
    e.m_keys.emplace(key, std::move(binding));
    return 0;
}

void ScriptEngine::DropKey(std::map<std::string, KeyBinding>::iterator key)
{
    if (key->second.function) luaL_unref(m_lua, LUA_REGISTRYINDEX, key->second.function);
    m_memory.used -= key->second.bytes;
    m_keys.erase(key);
}

bool ScriptEngine::OnKey(const std::string& name, wxString& command)
{
    command.clear();
    const auto key = m_keys.find(name);
    if (!m_lua || key == m_keys.end()) return false;
    if (!key->second.function) {
        command = key->second.command;
        return true;
    }
    // A key that reaches the window while a call is in progress (an event loop inside it) is not run inside it.
    if (m_callDepth > 0) return true;
    const wxString script = key->second.script;   // the function may bind its key again
    m_current = &script;
    lua_rawgeti(m_lua, LUA_REGISTRYINDEX, key->second.function);
    Call(0, 0, nullptr);
    m_current = nullptr;
    return true;
}
