// The scripts' GMCP and MSDP without a window: the gmcp and msdp tables, handlers for a package and its
// parents, what send_gmcp and send_msdp give the game, what the scripts listen to, and the limits and
// error reports the handlers share with triggers.
#include "scripting/ScriptEngine.h"
#include "tests/support/ScriptTestHost.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Adds two records to the ones of the base class: the messages for the game and the announcements
// of what the scripts listen to. Text and error messages still arrive in events.
class GameDataHost : public testsupport::RecordingHost
{
public:
    void SendGameData(GameDataProtocol protocol, const std::string& data) override
    {
        // Both protocols go into one list, with the protocol as a prefix, so that a message sent
        // by the wrong one shows up in the comparison.
        sent.push_back((protocol == GameDataProtocol::Gmcp ? "gmcp:" : "msdp:") + data);
    }
    // Each announcement is stored as a whole, so a test can count them as well as look at their
    // content.
    void GameDataInterestsChanged(const GameDataInterests& now) override { interests.push_back(now); }

    std::vector<std::string> sent;
    std::vector<GameDataInterests> interests;
};

GameDataMessage Message(GameDataProtocol protocol, const std::string& name, const std::string& json)
{
    GameDataMessage message;
    message.protocol = protocol;
    message.name = name;
    // An empty text stands for a message without a value and becomes JSON null. It must not reach
    // parse, which throws on empty input. The pointer is set in either case.
    message.value = std::make_shared<const nlohmann::json>(json.empty() ? nlohmann::json() : nlohmann::json::parse(json));
    return message;
}

GameDataMessage Gmcp(const std::string& name, const std::string& json = std::string())
{
    return Message(GameDataProtocol::Gmcp, name, json);
}

class ScriptGameDataTest : public testing::Test
{
protected:
    void Load(const wxString& body, const ScriptLimits& limits = ScriptLimits())
    {
        // The script is called "Data", and that name with a line number opens the expected errors.
        // Each Load starts a new engine, while events, sent messages and announcements recorded by
        // the host remain.
        Script script;
        script.name = "Data";
        script.body = body;
        ScriptSet set;
        set.scripts.push_back(script);
        engine = std::make_unique<ScriptEngine>(host, limits);
        engine->Load(set);
    }
    // Handlers run within this call and their echoes are in the host when it returns; nothing has
    // to be delivered afterwards.
    void Deliver(const GameDataMessage& message) { engine->OnGameData(message); }
    // What the scripts say of an expression, through echo.
    wxString Evaluate(const wxString& expression)
    {
        // Works only when kEval is part of the loaded script. Old events are cleared so that the
        // last one belongs to this expression; an error message comes back the same way as a
        // value, and "(nothing)" means that no event was recorded.
        host.events.clear();
        engine->OnCommand("eval " + expression);
        return host.events.empty() ? wxString("(nothing)") : host.events.back();
    }

    // Comes before the engine so that it outlives it.
    GameDataHost host;
    std::unique_ptr<ScriptEngine> engine;
};

// An alias that echoes any expression, so that tests can look into the scripts' tables.
const char* const kEval = "alias('^eval (.*)$', function(e) echo(tostring(load('return ' .. e)())) end)\n";

} // namespace

TEST_F(ScriptGameDataTest, TheTablesKeepTheLastValueOfEachPackageAndVariable)
{
    Load(kEval);
    // Holds both "hp" and "HP", which must stay two separate entries although the package name
    // around them ignores case.
    Deliver(Gmcp("Char.Vitals", R"({"hp":100,"maxhp":200,"HP":"upper","list":[1,"two",true]})"));
    Deliver(Gmcp("Char.Name", R"("Bob")"));
    // Sent in lower case and read below as gmcp.Room.Info, so the lookup must not depend on the
    // spelling that created the entry.
    Deliver(Gmcp("room.info", R"({"name":"Hall","exits":{"n":12}})"));
    Deliver(Message(GameDataProtocol::Msdp, "HEALTH", R"("90")"));
    Deliver(Message(GameDataProtocol::Msdp, "ROOM", R"({"NAME":"Square"})"));
    // The list is a Lua table counting from 1, so [2] is "two". The exit 12 must stay an integer:
    // as a float it would print as 12.0.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"gmcp.Char.Vitals.hp", "echo:100"},
        {"gmcp.Char.Vitals.HP", "echo:upper"},           // JSON keys keep their case
        {"gmcp.char.VITALS.hp", "echo:100"},             // package names do not
        {"gmcp.Char.Vitals.list[2]", "echo:two"},
        {"#gmcp.Char.Vitals.list", "echo:3"},
        {"gmcp.Char.Name", "echo:Bob"},
        {"gmcp.Room.Info.exits.n", "echo:12"},
        {"math.type(gmcp.Room.Info.exits.n)", "echo:integer"},
        {"msdp.HEALTH", "echo:90"},
        {"msdp.health", "echo:90"},
        {"msdp.ROOM.NAME", "echo:Square"},
        {"gmcp.Nothing", "echo:nil"},
    };
    for (const auto& [expression, expected] : cases) EXPECT_EQ(Evaluate(expression), expected) << expression;

    // A later message replaces the value; one spelt otherwise finds the same place.
    Deliver(Gmcp("CHAR.vitals", R"({"hp":5})"));
    EXPECT_EQ(Evaluate("gmcp.Char.Vitals.hp"), "echo:5");
    // The new value replaces the old table and is not merged into it, so a field that the second
    // message lacks is gone.
    EXPECT_EQ(Evaluate("gmcp.Char.Vitals.maxhp"), "echo:nil");
    // A sibling under the same parent is untouched by the replacement.
    EXPECT_EQ(Evaluate("gmcp.Char.Name"), "echo:Bob");
}

TEST_F(ScriptGameDataTest, HandlersHearTheirPackageAndThoseBelowIt)
{
    // Parents are found by whole dotted parts: "Char.Vit" is a textual prefix of "Char.Vitals" but
    // not its parent. The comparison with gmcp.Room.Info shows that the table is updated before
    // handlers run, and that they get that very table and not a copy.
    Load(R"(
on_gmcp("Char.Vitals", function(v, name) echo("vitals " .. name .. " " .. v.hp) end)
on_gmcp("char", function(v, name) echo("char " .. name) end)
on_gmcp("Char.Vit", function() echo("never: not a parent of Char.Vitals") end)
on_gmcp("Room.Info", function(v) echo("room " .. v.name .. " " .. tostring(gmcp.Room.Info == v)) end)
on_msdp("health", function(v, name) echo("msdp " .. name .. " " .. v) end)
)");
    Deliver(Gmcp("Char.Vitals", R"({"hp":7})"));
    // The handler for "char" hears it despite the case, and receives the name as the game spelt
    // it.
    Deliver(Gmcp("CHAR.Status", R"({})"));
    Deliver(Gmcp("Room.Info", R"({"name":"Hall"})"));
    // Only "Room.Info" is listened to, so this sibling must stay silent, as must HEALTH_MAX for
    // the handler of "health".
    Deliver(Gmcp("Room.Players", R"([])"));
    Deliver(Message(GameDataProtocol::Msdp, "HEALTH", R"("90")"));
    Deliver(Message(GameDataProtocol::Msdp, "HEALTH_MAX", R"("99")"));
    // One message reaches its handlers in the order they were registered, so "vitals" comes before
    // "char".
    const std::vector<wxString> expected = {"echo:vitals Char.Vitals 7", "echo:char Char.Vitals", "echo:char CHAR.Status",
                                            "echo:room Hall true", "echo:msdp HEALTH 90"};
    EXPECT_EQ(host.events, expected);
}

TEST_F(ScriptGameDataTest, WhatScriptsListenToIsToldOnceLoadedAndWhenItGrows)
{
    // The first two names differ in case alone and must count as one, under the spelling that came
    // first. The last handler registers another one while it runs, which makes the list grow after
    // loading.
    Load(R"(
on_gmcp("IRE.Rift.List", function() end)
on_gmcp("ire.rift.LIST", function() end)
on_msdp("ROOM_NAME", function() end)
on_gmcp("Char.Vitals", function() on_gmcp("Char.Items.List", function() end) end)
)");
    // One announcement for the whole load, not one for each call to on_gmcp or on_msdp.
    ASSERT_EQ(host.interests.size(), 1u);
    EXPECT_EQ(host.interests[0].gmcpPackages, (std::vector<std::string>{"IRE.Rift.List", "Char.Vitals"}));
    EXPECT_EQ(host.interests[0].msdpVariables, std::vector<std::string>{"ROOM_NAME"});
    Deliver(Gmcp("Char.Vitals", "{}"));
    ASSERT_EQ(host.interests.size(), 2u);
    // The second announcement repeats the full list with the new name at its end, so the host can
    // replace what it knew.
    EXPECT_EQ(host.interests[1].gmcpPackages,
              (std::vector<std::string>{"IRE.Rift.List", "Char.Vitals", "Char.Items.List"}));
    Deliver(Gmcp("Char.Vitals", "{}"));   // the same name again adds nothing
    EXPECT_EQ(host.interests.size(), 2u);
}

TEST_F(ScriptGameDataTest, SendingGivesTheGameExactlyWhatTheScriptMeant)
{
    Load(kEval);
    // An empty table goes out as an object, a table numbered from 1 without gaps as an array, and
    // one with a gap as an object with text keys. In MSDP, bytes 1 and 2 introduce a name and a
    // value, 3 and 4 enclose a table. That literal is split because a hex escape in C++ swallows
    // following hex digits: "\x01a" would be one byte.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {R"(send_gmcp("Core.Ping"))", "gmcp:Core.Ping"},
        {R"(send_gmcp("Char.Skills.Get", {group = "attainment"}))", R"(gmcp:Char.Skills.Get {"group":"attainment"})"},
        {R"(send_gmcp("X", {1, "two", true, 2.5}))", R"(gmcp:X [1,"two",true,2.5])"},
        {R"(send_gmcp("X", {}))", "gmcp:X {}"},
        {R"(send_gmcp("X", {[1] = "a", [3] = "c"}))", R"(gmcp:X {"1":"a","3":"c"})"},
        {R"(send_gmcp("X", "text"))", R"(gmcp:X "text")"},
        {R"(send_gmcp("X", 42))", "gmcp:X 42"},
        {R"(send_msdp("REPORT", "HEALTH", "MANA"))", "msdp:\x01REPORT\x02HEALTH\x02MANA"},
        {R"(send_msdp("SEND", {a = 1}))", "msdp:\x01SEND\x02\x03\x01" "a\x02" "1\x04"},
        {R"(send_msdp("LIST"))", "msdp:\x01LIST"},
    };
    for (const auto& [call, expected] : cases) {
        host.sent.clear();
        // What the call returns is of no interest here; the check looks at the messages alone.
        Evaluate(call);
        EXPECT_EQ(host.sent, std::vector<std::string>{expected}) << call;
    }
}

TEST_F(ScriptGameDataTest, WhatCannotBeSentIsAScriptError)
{
    Load(kEval);
    // The table that contains itself would never end, so the limit on nesting stops it. In the
    // MSDP row Lua turns \2 into byte 2, which the protocol uses as a marker and which would
    // therefore break up the value.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {R"(send_gmcp("Two words"))", "send_gmcp: a package name is a word without spaces"},
        {R"(send_gmcp("", 1))", "send_gmcp: a package name is a word without spaces"},
        {R"(send_gmcp("X", print))", "send_gmcp: a function cannot be sent"},
        {R"(send_gmcp("X", 1/0))", "send_gmcp: a number that is not finite cannot be sent"},
        {R"(send_gmcp("X", {[{}] = 1}))", "send_gmcp: a table key that is a table cannot be sent"},
        {"(function() local t = {} t.t = t send_gmcp('X', t) end)()", "send_gmcp: the value is nested more than 64"},
        {R"(send_gmcp("X", ("x"):rep(2 * 1024 * 1024)))", "send_gmcp: the value is larger than 1 MB"},
        {R"(send_msdp("SEND", "a\2b"))", "send_msdp: MSDP cannot carry the bytes 0 to 6"},
        {R"(on_gmcp("", print))", "bad argument #1 to 'on_gmcp' (a name is needed)"},
        {R"(on_msdp("X", 1))", "bad argument #2 to 'on_msdp' (function expected, got number)"},
    };
    for (const auto& [call, expected] : cases) {
        host.sent.clear();
        host.events.clear();
        // Not through Evaluate, which gives back the last event only: here the number of events
        // matters too.
        engine->OnCommand(wxString("eval ") + call);
        // A refused value must not leave half a message behind.
        EXPECT_TRUE(host.sent.empty()) << call;
        ASSERT_EQ(host.events.size(), 1u) << call;
        // Searches within the event, since the script error has the script's name and line in
        // front of this text.
        EXPECT_NE(host.events[0].Find(expected), wxNOT_FOUND) << host.events[0];
    }
}

TEST_F(ScriptGameDataTest, HandlersHaveTheLimitsAndErrorReportsOfTriggers)
{
    ScriptLimits limits;
    // Low, so that the endless handler ends soon. The time limit below is ten minutes, which
    // leaves the instruction count as the one that strikes.
    limits.instructions = 100000;
    limits.memoryBytes = 8 << 20;
    limits.milliseconds = 600000;   // a loaded machine must not stop them for time first
    Load(R"(
on_gmcp("Char", function() while true do end end)
on_gmcp("Char.Vitals", function(v) echo("second " .. v.hp) end)
on_gmcp("Char.Vitals", function(v) return v.nothing.here end)
on_gmcp("Char.Vitals", function(v) echo("fourth") end)
)",
         limits);
    Deliver(Gmcp("Char.Vitals", R"({"hp":3})"));
    // The same two handlers fail again without a second message, and the healthy ones answer with
    // the new value.
    Deliver(Gmcp("Char.Vitals", R"({"hp":4})"));
    const std::vector<wxString> expected = {
        "echo:Script error: Data:2: stopped: it ran longer than 100000 instructions",
        "echo:second 3",
        "echo:Script error: Data:4: attempt to index a nil value (field 'nothing')",
        "echo:fourth",
        "echo:second 4",   // each error told once
        "echo:fourth",
    };
    EXPECT_EQ(host.events, expected);

    // A value too large for the scripts' memory is not kept; the scripts go on with the next.
    host.events.clear();
    nlohmann::json big = nlohmann::json::array();
    // Spread over 200000 items, 8 MB leaves about 42 bytes for each, too little for a table with a
    // name and a number.
    for (int i = 0; i < 200000; ++i) big.push_back({{"name", "item " + std::to_string(i)}, {"id", i}});
    GameDataMessage message = Gmcp("Char.Items.List");
    // The value is put in directly, which spares writing it out as text and parsing it again.
    message.value = std::make_shared<const nlohmann::json>(std::move(big));
    Deliver(message);
    ASSERT_EQ(host.events.size(), 1u);
    // Storing the value failed before any script code ran, so the error names the message and not
    // a script line.
    EXPECT_EQ(host.events[0], "echo:Script error: GMCP Char.Items.List: stopped: the scripts used more than 8 MB of memory");
    Deliver(Gmcp("Char.Vitals", R"({"hp":5})"));
    EXPECT_EQ(host.events.back(), "echo:fourth");
}

TEST_F(ScriptGameDataTest, LookingUpNamesWithoutCaseCountsAgainstTheLimit)
{
    ScriptLimits limits;
    limits.instructions = 1000000;
    limits.milliseconds = 600000;   // a loaded machine must not stop it for time first
    Load(R"(alias("^flood$", function()
  for i = 1, 20000 do gmcp["k" .. i] = i end
  while true do local _ = gmcp.missing end
end))",
         limits);
    engine->OnCommand("flood");
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_TRUE(host.events[0].StartsWith("echo:Script error: Data:3: stopped: it ran longer than 1000000 instructions"))
        << host.events[0];
}

// What a script makes and sends through the game data functions counts as what triggers make and send:
// handlers are bounded in number, messages sent in one call count as commands, and a script that fails
// when it is loaded leaves no handler behind (nor asks the game for what only that one wanted).
TEST_F(ScriptGameDataTest, HandlersAndSendsCountAgainstTheLimitsOfTriggers)
{
    ScriptLimits limits;
    limits.handlers = 2;
    limits.commands = 3;
    Load(R"(
on_gmcp("Char.Vitals", function() end)
alias("^many$", function() for i = 1, 10 do send_gmcp("Core.Ping", i) end end)
on_msdp("HEALTH", function() end)
on_gmcp("Room.Info", function() end)
)",
         limits);
    ASSERT_EQ(engine->LoadFailures().size(), 1u);
    EXPECT_EQ(engine->LoadFailures()[0].message,
              "Script error: Data:5: too many handlers: the scripts may make at most 2 on_gmcp and on_msdp handlers");
    EXPECT_TRUE(engine->WatchedGameData().gmcpPackages.empty());   // the failed script's handlers went too
    EXPECT_TRUE(engine->WatchedGameData().msdpVariables.empty());

    // One handler is within the limit, so this text loads and its alias can be tried.
    Load(R"(
alias("^many$", function() for i = 1, 10 do send_gmcp("Core.Ping", i) end end)
on_gmcp("Room.Info", function() end)
)",
         limits);
    ASSERT_TRUE(engine->LoadFailures().empty());
    EXPECT_EQ(engine->WatchedGameData().gmcpPackages, std::vector<std::string>{"Room.Info"});
    host.events.clear();
    engine->OnCommand("many");
    // The limit strikes at the fourth send. The three before it have gone out and are not taken
    // back.
    EXPECT_EQ(host.sent, (std::vector<std::string>{"gmcp:Core.Ping 1", "gmcp:Core.Ping 2", "gmcp:Core.Ping 3"}));
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0], "echo:Script error: Data:2: stopped: it sent more than 3 commands in one call");
}
