#pragma once

#include "telnet/GameDataChannel.h"
#include "telnet/GameDataMessage.h"

#include <wx/string.h>

#include <deque>
#include <string>
#include <vector>

struct lua_State;
class ScriptEngine;

// The scripts' side of the game's data: the tables `gmcp` and `msdp` hold the last value of each
// package (gmcp.Char.Vitals.hp) and variable (msdp.HEALTH); `on_gmcp(name, fn)` and `on_msdp(name, fn)`
// call fn(value, name) for each message of that name, or for GMCP of a package below it ("Char" hears
// "Char.Vitals"); `send_gmcp(package, value)` and `send_msdp(variable, value...)` send to the game.
//
// Package and variable names compare without case, in the tables too (gmcp.char.vitals finds
// gmcp.Char.Vitals); the keys of a value keep theirs, as JSON's do. Handlers run under the engine's
// limits and report their errors as triggers do.
class ScriptGameData
{
public:
    explicit ScriptGameData(ScriptEngine& engine) : m_engine(engine) {}

    // Makes the tables and functions in a fresh interpreter, whose global table is on the top of its stack.
    void Open(lua_State* L);
    // The scripts have all run: the host hears what they listen to.
    void Loaded();
    // The interpreter is going: handlers are forgotten.
    void Close();
    // How many handlers there are; those made from the first'th on are forgotten (their script failed).
    size_t Handlers() const { return m_handlers.size(); }
    void DropHandlers(size_t first);

    // Keeps the message's value in its table and runs the handlers of its name.
    void Deliver(const GameDataMessage& message);

    // The packages and variables the handlers listen to, each name once.
    const GameDataInterests& Interests() const { return m_interests; }

private:
    struct Handler
    {
        GameDataProtocol protocol;
        std::string name;
        int function;      // registry reference
        wxString script;
        int line;
        size_t bytes;      // of the scripts' memory that it holds
    };
    // One message going through a protected call, or several where a handler failed.
    struct Run
    {
        const GameDataMessage* message;
        const std::vector<size_t>* handlers;   // of m_handlers, in order
        size_t next = 0;
        int value = -1;    // registry reference of the value made for the scripts
    };

    static ScriptGameData& Of(lua_State* L);
    static int LuaOnGmcp(lua_State* L);
    static int LuaOnMsdp(lua_State* L);
    static int LuaSendGmcp(lua_State* L);
    static int LuaSendMsdp(lua_State* L);
    static int LuaIndexWithoutCase(lua_State* L);
    static int LuaStore(lua_State* L);
    static int LuaRunHandlers(lua_State* L);
    static int Register(lua_State* L, GameDataProtocol protocol);
    static int LuaSend(lua_State* L, GameDataProtocol protocol);
    // Makes the interests again from the handlers.
    void CountInterests();

    ScriptEngine& m_engine;
    std::deque<Handler> m_handlers;   // stable addresses: the engine names the running script by pointer
    std::vector<size_t> m_matched;    // scratch
    GameDataInterests m_interests;
    bool m_loading = false;
    wxString m_storing;               // names the message whose value is being made, for errors
};
