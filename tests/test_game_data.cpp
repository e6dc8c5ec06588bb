// GMCP, MSDP and MSSP without a window: the readers of each message kind, the writers of what the client
// sends, the receive path that negotiates the options, places the messages among the text and tells
// the player about what it refused, and what the player is shown of the messages.
#include "session/GameDataLog.h"
#include "session/GameDataSummary.h"
#include "telnet/GmcpMessage.h"
#include "telnet/MsdpMessage.h"
#include "session/ReceivePath.h"
#include "session/Vitals.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;
using nlohmann::json;

namespace {

// A subnegotiation as a game writes it: a byte 255 of the data doubled.
std::string Sb(int option, const std::string& data)
{
    // The s suffix makes the left side a std::string, so the option is appended as one byte; with
    // a plain literal, adding a char would move a pointer.
    std::string out = "\xff\xfa"s + static_cast<char>(option);
    for (char c : data) {
        out += c;
        // Without the doubling, a 255 in the data would be taken for the start of a telnet
        // command. The data byte sequence 61 ff c3 goes out as 61 ff ff c3.
        if (c == '\xff') out += c;
    }
    // The closing IAC SE is added after the loop, so that its own 255 is not doubled.
    return out + "\xff\xf0";
}

// Joins copies of part with nothing between or after them. The depth tests use it to open tables
// or arrays that are not closed again.
std::string Repeated(const std::string& part, size_t times)
{
    std::string out;
    for (size_t i = 0; i < times; ++i) out += part;
    return out;
}

// Nested(2) is "[[]]": the innermost empty array counts as a level, so Nested(64) sits on the
// accepted side of the depth limit and Nested(65) just past it.
std::string Nested(size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// IAC WILL followed by the option number: 0xc9 is 201, the same number the tests pass to Sb for
// GMCP.
const std::string kWillGmcp = "\xff\xfb\xc9";
// 0x45 is 69, the option of MSDP.
const std::string kWillMsdp = "\xff\xfb\x45";
// 0x46 is 70, the option of MSSP.
const std::string kWillMssp = "\xff\xfb\x46";

// What a whole stream gave, summed over its reads, so that results can be compared whatever size
// the reads had. messages and textBefore grow together: textBefore[i] belongs to messages[i].
struct Received
{
    wxString text;
    std::string answers;
    std::vector<GameDataMessage> messages;
    std::vector<wxString> notes;
    // The text up to each message, to tell where it stood.
    std::vector<wxString> textBefore;
};

// Feeds the stream in pieces of at most readSize bytes, which must be above 0 or the loop would
// not advance. The path belongs to the caller, so what was agreed in one call still holds in the
// next.
Received Receive(ReceivePath& path, const std::string& stream, size_t readSize = SIZE_MAX)
{
    Received out;
    // One object serves all the reads. The sums below rely on Read replacing its contents;
    // anything left from an earlier read would be counted twice.
    ReceivedRead read;
    for (size_t at = 0; at < stream.size();) {
        // The last piece may be shorter: 10 bytes with a readSize of 7 are read as 7 and 3. The
        // default SIZE_MAX gives the whole stream in one read.
        const size_t size = std::min(readSize, stream.size() - at);
        path.Read(reinterpret_cast<const unsigned char*>(stream.data()) + at, size, read);
        // textAt counts from the start of this read's text, so the text of earlier reads is put
        // before it. This has to come before out.text takes in read.text, or this read's text
        // would be there twice.
        for (const GameDataMessage& message : read.gameData) {
            out.messages.push_back(message);
            out.textBefore.push_back(out.text + read.text.Left(message.textAt));
        }
        out.text += read.text;
        out.answers += read.answers;
        out.notes.insert(out.notes.end(), read.notes.begin(), read.notes.end());
        at += size;
    }
    return out;
}

// Starts with a new path on which no option is agreed, so a stream whose messages are to be read
// must bring its own WILL first.
Received Receive(const std::string& stream, size_t readSize = SIZE_MAX)
{
    ReceivePath path;
    return Receive(path, stream, readSize);
}

} // namespace

TEST(GmcpMessage, ReadsPackageAndValue)
{
    struct Case
    {
        const char* name;
        std::string data;
        const char* package;
        // A braced list becomes a JSON object when each of its elements is a pair that starts with
        // a string, otherwise an array; nullptr becomes the JSON null that a message without a
        // value is expected to hold.
        json value;
        GameDataProblem::Kind problem;
    };
    // The two Caf cases expect the same result from different bytes: a lone e9 is no UTF-8 and is
    // taken as Latin-1, giving c3 a9, while c3 a9 is kept as it is. Text that is not JSON still
    // makes a message, with the text as a JSON string and the problem set beside it.
    const std::vector<Case> cases = {
        {"object", "Char.Vitals {\"hp\":100,\"maxhp\":200}", "Char.Vitals", {{"hp", 100}, {"maxhp", 200}},
         GameDataProblem::Kind::None},
        {"no value", "Core.Goodbye", "Core.Goodbye", nullptr, GameDataProblem::Kind::None},
        {"spaces around", "  Core.Ping \t ", "Core.Ping", nullptr, GameDataProblem::Kind::None},
        {"tab before the value", "Char.Name\t\"Bob\"", "Char.Name", "Bob", GameDataProblem::Kind::None},
        {"a number", "Char.Level 42", "Char.Level", 42, GameDataProblem::Kind::None},
        {"keys keep their case", "X.Y {\"HP\":1,\"hp\":2}", "X.Y", {{"HP", 1}, {"hp", 2}}, GameDataProblem::Kind::None},
        {"Latin-1 strings", "Room.Info {\"name\":\"Caf\xe9\"}", "Room.Info", {{"name", "Caf\xc3\xa9"}},
         GameDataProblem::Kind::None},
        {"UTF-8 strings", "Room.Info {\"name\":\"Caf\xc3\xa9\"}", "Room.Info", {{"name", "Caf\xc3\xa9"}},
         GameDataProblem::Kind::None},
        {"not JSON is kept as text", "Comm.Channel.Text {bad", "Comm.Channel.Text", "{bad",
         GameDataProblem::Kind::NotJson},
        {"not JSON in Latin-1", "Core.Goodbye Au revoir, \xe9t\xe9", "Core.Goodbye", "Au revoir, \xc3\xa9t\xc3\xa9",
         GameDataProblem::Kind::NotJson},
        {"64 levels", "Deep.Ok " + Nested(64), "Deep.Ok", json::parse(Nested(64)), GameDataProblem::Kind::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameDataMessage message;
        GameDataProblem problem;
        ASSERT_TRUE(ReadGmcp(c.data, message, problem));
        EXPECT_EQ(message.protocol, GameDataProtocol::Gmcp);
        EXPECT_EQ(message.name, c.package);
        // The pointer must be set even where no value was sent, since null is a value here too;
        // the next line dereferences it.
        ASSERT_TRUE(message.value);
        EXPECT_EQ(*message.value, c.value);
        EXPECT_EQ(problem.kind, c.problem);
        // The detail is filled exactly when the kind is NotJson; the other cases leave it empty.
        EXPECT_EQ(problem.detail.empty(), c.problem != GameDataProblem::Kind::NotJson);
    }
}

// A false return has two meanings. Blank data is dropped with Kind::None, so there is nothing to
// tell the player, while data that is too deep or too large names its reason.
TEST(GmcpMessage, RefusesEmptyDeepAndLargeMessages)
{
    struct Case
    {
        const char* name;
        std::string data;
        GameDataProblem::Kind problem;
    };
    // The package, space and two quotes add 10 bytes to the x's, so this is 10 over the limit.
    const std::string large = "Big.One \"" + std::string(kMaxGameDataMessage, 'x') + "\"";
    // The unclosed run of 10,000 brackets is bad JSON as well, yet TooDeep is expected: the depth
    // has to be found before the syntax error at the end of the data.
    const std::vector<Case> cases = {
        {"empty", "", GameDataProblem::Kind::None},
        {"spaces", " \r\n", GameDataProblem::Kind::None},
        {"65 levels", "Deep.No " + Nested(65), GameDataProblem::Kind::TooDeep},
        {"10,000 levels", "Deep.No " + Nested(10000), GameDataProblem::Kind::TooDeep},
        {"10,000 levels, not closed", "Deep.No " + std::string(10000, '['), GameDataProblem::Kind::TooDeep},
        {"over 1 MB", large, GameDataProblem::Kind::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameDataMessage message;
        GameDataProblem problem;
        EXPECT_FALSE(ReadGmcp(c.data, message, problem));
        EXPECT_EQ(problem.kind, c.problem);
    }
    // Up to the size, a message is read.
    GameDataMessage message;
    GameDataProblem problem;
    // Dropping the first 10 bytes leaves exactly kMaxGameDataMessage, so the limit itself is still
    // accepted. What is left is a run of x's and a quote with no space in it, so just the return
    // value is checked.
    EXPECT_TRUE(ReadGmcp(large.substr(large.size() - kMaxGameDataMessage), message, problem));
}

TEST(GmcpMessage, WritesPackageAndJson)
{
    // A null value leaves out the value and the space before it, the counterpart of the reader
    // giving null for a bare package name.
    EXPECT_EQ(WriteGmcp("Core.Ping", nullptr), "Core.Ping");
    EXPECT_EQ(WriteGmcp("Char.Skills.Get", {{"group", "attainment"}}), "Char.Skills.Get {\"group\":\"attainment\"}");
    EXPECT_EQ(WriteGmcp("X", json::array({1, "\xff"})), "X [1,\"\xef\xbf\xbd\"]");   // what is no UTF-8 is replaced
}

TEST(MsdpMessage, ReadsVariablesTablesAndArrays)
{
    // The MSDP markers: 1 starts a variable's name, 2 a value, 3 and 4 open and close a table, 5
    // and 6 an array. Being strings of their own, they can be joined to text that starts with a
    // hex digit, which inside one literal would run into the escape.
    const std::string V = "\x01", L = "\x02", TO = "\x03", TC = "\x04", AO = "\x05", AC = "\x06";
    struct Case
    {
        const char* name;
        std::string data;
        std::vector<std::pair<std::string, json>> variables;
    };
    // MSDP has no number type, so 100 is expected as the string "100". A second value for the same
    // name turns the result into an array: 23 and 4000 under PORT become ["23","4000"].
    // json::array is spelled out where a braced list could be taken for an object.
    const std::vector<Case> cases = {
        {"one", V + "HEALTH" + L + "100", {{"HEALTH", "100"}}},
        {"two", V + "HEALTH" + L + "100" + V + "HEALTH_MAX" + L + "120", {{"HEALTH", "100"}, {"HEALTH_MAX", "120"}}},
        {"a table in a table", V + "ROOM" + L + TO + V + "NAME" + L + "Square" + V + "EXITS" + L + TO + V + "n" + L +
                                   "12" + TC + TC,
         {{"ROOM", {{"NAME", "Square"}, {"EXITS", {{"n", "12"}}}}}}},
        {"an array", V + "LIST" + L + AO + L + "a" + L + "b" + AC, {{"LIST", {"a", "b"}}}},
        {"arrays and tables nested", V + "X" + L + AO + L + TO + V + "k" + L + AO + L + "1" + AC + TC + AC,
         {{"X", json::array({{{"k", {"1"}}}})}}},
        {"several VALs are an array", V + "PORT" + L + "23" + L + "4000", {{"PORT", {"23", "4000"}}}},
        {"no VAL is the empty string", V + "EMPTY" + V + "NEXT" + L + "1", {{"EMPTY", ""}, {"NEXT", "1"}}},
        {"stray bytes are passed over", "junk" + TC + AC + L + V + "A" + L + "1", {{"A", "1"}}},
        {"what is left open is closed", V + "T" + L + TO + V + "a" + L + AO + L + "1", {{"T", {{"a", {"1"}}}}}},
        {"Latin-1 and byte 255", V + "NAME" + L + "Caf\xe9 \xff", {{"NAME", "Caf\xc3\xa9 \xc3\xbf"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameDataVariables variables;
        GameDataProblem problem;
        ASSERT_TRUE(ReadMsdp(c.data, variables, problem));
        EXPECT_EQ(problem.kind, GameDataProblem::Kind::None);
        // This compares the order as well as the names and values, so variables have to come out
        // as they were sent.
        EXPECT_EQ(variables, c.variables);
    }
}

TEST(MsdpMessage, RefusesDeepAndLargeData)
{
    // Each repeat opens a table and names a variable k whose value is the next table; the
    // innermost value is v. None is closed, which the reader accepts, so tables(64) is valid data
    // and the depth alone decides.
    auto tables = [](size_t levels) { return "\x01X\x02" + Repeated("\x03\x01k\x02", levels) + "v"; };
    GameDataVariables variables;
    GameDataProblem problem;
    EXPECT_TRUE(ReadMsdp(tables(64), variables, problem));
    for (const std::string& data : {tables(65), tables(10000), "\x01X\x02" + Repeated("\x05\x02", 10000)}) {
        EXPECT_FALSE(ReadMsdp(data, variables, problem));
        EXPECT_EQ(problem.kind, GameDataProblem::Kind::TooDeep);
        // On the first round variables comes from the accepted read above, so a refusal has to
        // empty it and not just leave it alone.
        EXPECT_TRUE(variables.empty());
    }
    // The three bytes before the x's put this over the limit by 3.
    EXPECT_FALSE(ReadMsdp("\x01X\x02" + std::string(kMaxGameDataMessage, 'x'), variables, problem));
    EXPECT_EQ(problem.kind, GameDataProblem::Kind::TooLarge);
}

TEST(MsdpMessage, WritesWhatItCanCarry)
{
    std::string out;
    EXPECT_TRUE(WriteMsdp("REPORT", {"HEALTH", "MANA"}, out));
    EXPECT_EQ(out, "\x01REPORT\x02HEALTH\x02MANA");
    out.clear();
    // The outer braces are the list of values, here a single table. Numbers are written as text
    // and true as 1, so b becomes an array of "1" and "2.5".
    EXPECT_TRUE(WriteMsdp("SET", {{{"a", 1}, {"b", json::array({true, 2.5})}}}, out));
    // The literal is split where a letter or digit that is also a hex digit follows a marker:
    // "\x01a" would be the single byte 1a.
    EXPECT_EQ(out, "\x01SET\x02\x03\x01" "a\x02" "1\x01" "b\x02\x05\x02" "1\x02" "2.5\x06\x04");
    // A known content, to show that none of the four refusals below writes part of its result
    // before it fails.
    out = "kept";
    // MSDP has no way to escape its markers, so one inside a value, a variable's name or a table's
    // key cannot be sent. The fourth refusal is for depth, at the same 64 levels as in reading.
    EXPECT_FALSE(WriteMsdp("SEND", {"a\x02" "b"}, out));
    EXPECT_FALSE(WriteMsdp("SE\x01ND", {"x"}, out));
    EXPECT_FALSE(WriteMsdp("SEND", {{{"k\x03", 1}}}, out));
    EXPECT_FALSE(WriteMsdp("SEND", {json::parse(Nested(65))}, out));
    EXPECT_EQ(out, "kept");
}

TEST(GameDataNegotiation, TheClientIntroducesItselfToEachProtocol)
{
    const std::string supports = "Core.Supports.Set [\"Char 1\",\"Room 1\",\"Comm.Channel 1\"]";
    // 0xfd is DO. It has to come before the first subnegotiation, and Core.Hello before the list
    // of supported modules.
    EXPECT_EQ(Receive(kWillGmcp).answers,
              "\xff\xfd\xc9" + Sb(201, "Core.Hello {\"client\":\"Ombrel\",\"version\":\"alpha\"}") + Sb(201, supports));
    EXPECT_EQ(Receive(kWillMsdp).answers,
              "\xff\xfd\x45" + Sb(69, "\x01REPORT\x02HEALTH\x02HEALTH_MAX\x02MANA\x02MANA_MAX\x02MOVEMENT\x02MOVEMENT_MAX"));
    // MSSP is agreed to and nothing more, as the client has nothing to ask of it.
    EXPECT_EQ(Receive(kWillMssp).answers, "\xff\xfd\x46");
    // Agreed once: asked again, nothing more is said; turned off and on, the introduction is new.
    EXPECT_EQ(Receive(kWillGmcp + kWillGmcp).answers, Receive(kWillGmcp).answers);
    // 0xfc is WONT, answered with DONT (0xfe). That ends the agreement, so the second WILL is a
    // change again and gets the full answer.
    EXPECT_EQ(Receive(kWillGmcp + "\xff\xfc\xc9" + kWillGmcp).answers,
              Receive(kWillGmcp).answers + "\xff\xfe\xc9" + Receive(kWillGmcp).answers);
}

TEST(GameDataNegotiation, ScriptsInterestsAreTold)
{
    ReceivePath path;
    std::string out;
    // The first list holds GMCP packages, the second MSDP variables. A package asks for its
    // module, the name without its last part: IRE.Rift.List gives "IRE.Rift 1". Char.Vitals adds
    // nothing because Char is already in the client's own list, and Core.Ping asks for no module.
    path.SetGameDataInterests({{"IRE.Rift.List", "char.items.list", "Core.Ping", "Char.Vitals"}, {"ROOM_NAME"}}, out);
    EXPECT_EQ(out, "");   // nothing agreed yet: told in the introductions
    const Received agreed = Receive(path, kWillGmcp + kWillMsdp);
    EXPECT_NE(agreed.answers.find(
                  Sb(201, "Core.Supports.Set [\"Char 1\",\"Room 1\",\"Comm.Channel 1\",\"IRE.Rift 1\",\"char.items 1\"]")),
              std::string::npos);
    // Scripts' variables follow the client's own in the same REPORT; the closing ff f0 shows that
    // ROOM_NAME is the last.
    EXPECT_NE(agreed.answers.find("\x02MOVEMENT_MAX\x02ROOM_NAME\xff\xf0"), std::string::npos);

    path.SetGameDataInterests({{"IRE.Rift.List", "char.items.list", "Core.Ping", "Char.Vitals"}, {"ROOM_NAME"}}, out);
    EXPECT_EQ(out, "");   // unchanged
    // Names are compared without regard to case: CHAR is covered by Char and health by HEALTH.
    // Leaving out Core.Ping changes no module, so no GMCP is sent.
    path.SetGameDataInterests({{"IRE.Rift.List", "char.items.list", "Char.Vitals", "CHAR"}, {"ROOM_NAME", "EXITS", "health"}},
                              out);
    EXPECT_EQ(out, Sb(69, "\x01REPORT\x02" "EXITS"));   // the same modules; one variable more
    out.clear();
    // Supports.Set replaces the whole list, so IRE.Rift and char.items go by being left out. The
    // MSDP variables that are no longer wanted cause no message.
    path.SetGameDataInterests({{"IRE.Target.Set"}, {}}, out);
    EXPECT_EQ(out, Sb(201, "Core.Supports.Set [\"Char 1\",\"Room 1\",\"Comm.Channel 1\",\"IRE.Target 1\"]"));
}

TEST(GameDataReceive, MessagesAreTheSameHoweverReadsCutThem)
{
    // Digits after a marker are written in hex, since "\x0210" would be one escape too large for a
    // byte. The name in Char.Vitals holds a raw 255, which Sb doubles, so that small reads also
    // cut between the two.
    const std::string stream = kWillGmcp + kWillMsdp + kWillMssp + "Hello\r\n" +
                               Sb(201, "Char.Vitals {\"hp\":1,\"maxhp\":9,\"name\":\"a\xff\xc3\xa9\"}") + "caf\xc3\xa9" +
                               Sb(69, "\x01HEALTH\x02\x31\x30\x01ROOM\x02\x03\x01NAME\x02Hall\x04") + "> " +
                               Sb(70, "\x01NAME\x02Test MUD\x01PLAYERS\x02\x33\x01PORT\x02\x32\x33\x02\x34\x30\x30\x30");
    const Received whole = Receive(stream);
    // MSDP gives a message for each variable, here HEALTH and ROOM, while MSSP gives one message
    // holding all its variables: 1 + 2 + 1. The ASSERT guards the indexing below.
    ASSERT_EQ(whole.messages.size(), 4u);
    EXPECT_EQ(whole.text, wxString::FromUTF8("Hello\r\ncaf\xc3\xa9> "));
    EXPECT_TRUE(whole.notes.empty());

    const GameDataMessage& vitals = whole.messages[0];
    EXPECT_EQ(vitals.protocol, GameDataProtocol::Gmcp);
    EXPECT_EQ(vitals.name, "Char.Vitals");
    // Bad bytes are converted one by one: ff becomes c3 bf, while the valid c3 a9 beside it in the
    // same string is not converted again.
    EXPECT_EQ(*vitals.value, json({{"hp", 1}, {"maxhp", 9}, {"name", "a\xc3\xbf\xc3\xa9"}}));
    EXPECT_EQ(whole.textBefore[0], "Hello\r\n");
    EXPECT_EQ(whole.messages[1].protocol, GameDataProtocol::Msdp);
    EXPECT_EQ(whole.messages[1].name, "HEALTH");
    EXPECT_EQ(*whole.messages[1].value, "10");
    EXPECT_EQ(whole.textBefore[1], wxString::FromUTF8("Hello\r\ncaf\xc3\xa9"));
    EXPECT_EQ(*whole.messages[2].value, json({{"NAME", "Hall"}}));
    EXPECT_EQ(whole.messages[3].protocol, GameDataProtocol::Mssp);
    EXPECT_EQ(*whole.messages[3].value, json({{"NAME", "Test MUD"}, {"PLAYERS", "3"}, {"PORT", {"23", "4000"}}}));
    EXPECT_EQ(whole.textBefore[3], wxString::FromUTF8("Hello\r\ncaf\xc3\xa9> "));

    // A size of 1 cuts everywhere: between IAC and its command, inside a doubled 255 and inside
    // the two bytes of a UTF-8 character. The larger sizes leave some of these whole and cut
    // others.
    for (size_t readSize : {1, 2, 3, 7, 64}) {
        SCOPED_TRACE(readSize);
        const Received cut = Receive(stream, readSize);
        EXPECT_EQ(cut.text, whole.text);
        EXPECT_EQ(cut.answers, whole.answers);
        ASSERT_EQ(cut.messages.size(), whole.messages.size());
        for (size_t i = 0; i < cut.messages.size(); ++i) {
            EXPECT_EQ(cut.messages[i].name, whole.messages[i].name);
            // The values are dereferenced because comparing the pointers would compare addresses,
            // which differ between two runs.
            EXPECT_EQ(*cut.messages[i].value, *whole.messages[i].value);
            EXPECT_EQ(cut.textBefore[i], whole.textBefore[i]);
        }
    }
}

TEST(GameDataReceive, OptionsNotAgreedAreNotRead)
{
    // No WILL comes first, so both subnegotiations are dropped, without their bytes leaking into
    // the text.
    const Received got = Receive(Sb(201, "Char.Vitals {}") + Sb(69, "\x01X\x02\x31") + "text");
    EXPECT_TRUE(got.messages.empty());
    EXPECT_EQ(got.text, "text");
}

TEST(GameDataReceive, AnEscapeSequenceCutAtTheEndStaysBeforeTheMessage)
{
    // The whole stream fits in one read of 256, so it is the message and not the end of a read
    // that splits the colour sequence. The half sequence is held back: the message stands at
    // "abc", and the text still gets ESC[31m in one piece.
    const Received got = Receive(kWillGmcp + "abc\x1b[3" + Sb(201, "Core.Ping") + "1mred", 256);
    ASSERT_EQ(got.messages.size(), 1u);
    EXPECT_EQ(got.textBefore[0], "abc");
    EXPECT_EQ(got.text, "abc\x1b[31mred");
}

TEST(GameDataReceive, ProblemsAreToldOncePerPackageAndKind)
{
    // The second Comm.Channel.Text differs in case and the second Deep.One in depth, and neither
    // may add a note. Room.Info has the same kind of problem as the first, but another package,
    // and gets its own.
    const std::string stream = kWillGmcp + kWillMsdp + Sb(201, "Comm.Channel.Text {bad") +
                               Sb(201, "comm.channel.TEXT also bad") + Sb(201, "Room.Info nope") +
                               Sb(201, "Deep.One " + Nested(65)) + Sb(201, "Deep.One " + Nested(10000)) +
                               Sb(69, "\x01X\x02" + Repeated("\x03\x01k\x02", 70)) +
                               Sb(201, "Big.One \"" + std::string(kMaxGameDataMessage, 'x') + "\"") + "after";
    // The reads are far smaller than Big.One, so its refusal has to work across several of them.
    const Received got = Receive(stream, 100000);
    ASSERT_EQ(got.notes.size(), 5u);
    EXPECT_TRUE(got.notes[0].StartsWith("The game sent a GMCP message Comm.Channel.Text that is not JSON ("))
        << got.notes[0];
    EXPECT_TRUE(got.notes[1].StartsWith("The game sent a GMCP message Room.Info that is not JSON")) << got.notes[1];
    EXPECT_EQ(got.notes[2], "The game sent a GMCP message Deep.One nested more than 64 levels deep; it was not read.");
    EXPECT_EQ(got.notes[3], "The game sent MSDP data nested more than 64 levels deep; it was not read.");
    EXPECT_EQ(got.notes[4], "The game sent a GMCP message Big.One of more than 1 MB; it was not read.");
    // The messages that were not JSON reach the scripts as their text; the refused ones not at all.
    ASSERT_EQ(got.messages.size(), 3u);
    // This is the message whose note was held back as a repeat: the player is not told again, but
    // scripts still get it.
    EXPECT_EQ(*got.messages[1].value, "also bad");
}

namespace {

// Makes a message as if it had been read. The value is held by a shared pointer, so copies of the
// message share it; the log test counts its owners.
GameDataMessage Data(GameDataProtocol protocol, const std::string& name, const json& value)
{
    return {protocol, name, std::make_shared<const json>(value), 0};
}

// Keeps the order of the gauges, so a comparison with the result checks the order too.
std::vector<std::string> Texts(const Vitals& vitals)
{
    std::vector<std::string> texts;
    for (const VitalGauge& gauge : vitals.Gauges()) texts.push_back(gauge.Text());
    return texts;
}

} // namespace

TEST(Vitals, PairsEachNumberWithItsMaximumFromWhereverGamesSendThem)
{
    struct Case
    {
        const char* game;
        std::vector<GameDataMessage> messages;
        std::vector<std::string> gauges;
    };
    const auto gmcp = GameDataProtocol::Gmcp;
    const auto msdp = GameDataProtocol::Msdp;
    // The maximum may be written maxhp, max_hp, wp_max or epmax, and may come in another message
    // than the number. Numbers sent as text count, but "lots", true and a maximum of 0 make no
    // gauge, and nl without a maximum shows nothing. Both halves are remembered: after 10/20, then
    // hp 11, then maxhp 30, the gauge reads 11/30, and hp 10 survives a maximum of 0 to return as
    // 10/40.
    const std::vector<Case> cases = {
        {"numbers as text",
         {Data(gmcp, "Char.Vitals", {{"hp", "3500"}, {"maxhp", "4000"}, {"mp", "20"}, {"maxmp", "3000"},
                                     {"nl", "12"}, {"string", "H:3500/4000"}})},
         {"Health 3500/4000", "Mana 20/3000"}},
        {"maxima in a package of their own",
         {Data(gmcp, "char.vitals", {{"hp", 100}, {"mana", 50}, {"moves", 80}, {"xp", 5}}),
          Data(gmcp, "char.maxstats", {{"maxhp", 200}, {"maxmana", 100}, {"maxmoves", 100}, {"maxxp", 10}})},
         {"Health 100/200", "Mana 50/100", "Moves 80/100", "xp 5/10"}},
        {"known ones first, then by name",
         {Data(gmcp, "Char.Vitals", {{"wp", 1}, {"wp_max", 2}, {"ep", 3}, {"epmax", 4}, {"Zeal", 5}, {"maxZeal", 6},
                                     {"hp", 1.5}, {"max_hp", 3}})},
         {"Health 1.5/3", "Endurance 3/4", "Willpower 1/2", "Zeal 5/6"}},
        {"MSDP", {Data(msdp, "HEALTH", "90"), Data(msdp, "HEALTH_MAX", "100"), Data(msdp, "MOVEMENT", "5"),
                  Data(msdp, "ROOM_NAME", "Hall"), Data(msdp, "MOVEMENT_MAX", "10")},
         {"Health 90/100", "Moves 5/10"}},
        {"what is no pair shows nothing",
         {Data(gmcp, "Char.Vitals", {{"hp", "lots"}, {"maxhp", 10}, {"mp", 5}, {"maxmp", 0}, {"ep", true}, {"maxep", 2}}),
          Data(gmcp, "Room.Info", {{"hp", 1}, {"maxhp", 2}})},
         {}},
        {"later messages change the same gauges",
         {Data(gmcp, "Char.Vitals", {{"hp", 10}, {"maxhp", 20}, {"mp", 5}, {"maxmp", 9}}),
          Data(gmcp, "Char.Vitals", {{"hp", 11}, {"mp", 6}}), Data(gmcp, "Char.Vitals", {{"maxhp", 30}})},
         {"Health 11/30", "Mana 6/9"}},
        {"a maximum that falls to 0 takes its gauge away, and one above 0 brings it back",
         {Data(gmcp, "Char.Vitals", {{"hp", 10}, {"maxhp", 20}, {"mp", 5}, {"maxmp", 9}}),
          Data(gmcp, "Char.Vitals", {{"maxhp", 0}}), Data(gmcp, "Char.Vitals", {{"mp", 4}})},
         {"Mana 4/9"}},
        {"a gauge gone comes back",
         {Data(gmcp, "Char.Vitals", {{"hp", 10}, {"maxhp", 20}}), Data(gmcp, "Char.Vitals", {{"maxhp", 0}}),
          Data(gmcp, "Char.Vitals", {{"maxhp", 40}})},
         {"Health 10/40"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        // New for each case, as the numbers remembered from one would otherwise pair with the
        // next.
        Vitals vitals;
        for (const GameDataMessage& message : c.messages) vitals.Update(message);
        EXPECT_EQ(Texts(vitals), c.gauges);
    }
    Vitals vitals;
    // Update tells whether the message changed what is shown; the repeat of the same two numbers
    // gives false.
    EXPECT_TRUE(vitals.Update(Data(gmcp, "Char.Vitals", {{"hp", 1}, {"maxhp", 2}})));
    EXPECT_FALSE(vitals.Update(Data(gmcp, "Char.Vitals", {{"hp", 1}, {"maxhp", 2}})));   // nothing changed
    EXPECT_TRUE(vitals.Update(Data(gmcp, "Char.Vitals", {{"hp", 2}})));
    vitals.Reset();
    EXPECT_TRUE(vitals.Gauges().empty());
}

// The log writes a value out when it is looked at; a large one at once, so that it never keeps a
// thousand large values whole. It keeps the last thousand messages.
TEST(GameDataLog, KeepsTheLastMessagesAndNoLargeValueWhole)
{
    GameDataLog log;
    GameDataMessage small = Data(GameDataProtocol::Gmcp, "Char.Vitals", {{"hp", 1}});
    small.bytes = 20;
    GameDataMessage large = Data(GameDataProtocol::Msdp, "ROOM", {{"name", std::string(5000, 'x')}});
    large.bytes = 5020;
    log.Add(small);
    log.Add(large);
    // The one owner left is large itself: the log has already let go of the value, before anyone
    // looked at the entry.
    EXPECT_EQ(large.value.use_count(), 1);
    ASSERT_EQ(log.Entries().size(), 2u);
    // This refers into the log's own storage and is used up before the adds below push the entry
    // out.
    const GameDataLog::Entry& first = log.Entries()[0];
    EXPECT_EQ(first.Protocol(), "GMCP");
    EXPECT_EQ(first.Name(), "Char.Vitals");
    // This call makes the log write the text and give up its share of the value, which is why the
    // count is checked after it and not before.
    EXPECT_EQ(first.Value(), "{\"hp\":1}");
    EXPECT_EQ(small.value.use_count(), 1);   // written out once looked at
    EXPECT_EQ(log.Entries()[1].Protocol(), "MSDP");
    EXPECT_TRUE(log.Entries()[1].Value().StartsWith("{\"name\":\"xxx"));
    // The 5000 x's are cut down, so even the text that is kept for a large value is bounded.
    EXPECT_LT(log.Entries()[1].Value().length(), 2100u);
    // With the two entries already there this is two more than fit, so both of them, ROOM
    // included, drop off the front.
    for (size_t i = 0; i < GameDataLog::kMaxEntries; ++i) log.Add(small);
    EXPECT_EQ(log.Entries().size(), GameDataLog::kMaxEntries);
    EXPECT_EQ(log.Entries().front().Name(), "Char.Vitals");
}

TEST(GameDataSummary, RoomsChannelsFactsAndValuesInALine)
{
    // JSON objects keep their keys sorted by name (n, portal, up, w), so the expected order shows
    // that exits are put in compass order, with unknown names such as portal last.
    EXPECT_EQ(RoomSummary({{"name", "Hall"}, {"exits", {{"up", 9}, {"w", 2}, {"n", 1}, {"portal", 7}}}}),
              "Hall - exits: n, w, up, portal");
    EXPECT_EQ(RoomSummary({{"name", "Hall"}, {"exits", {"south", "north"}}}), "Hall - exits: north, south");
    EXPECT_EQ(RoomSummary({{"name", "Two\nlines"}}), "Two lines");
    // Without a name, or with a value that is no object, the summary is empty and not an error.
    EXPECT_EQ(RoomSummary({{"num", 5}}), "");
    EXPECT_EQ(RoomSummary("Hall"), "");

    // The text already says who speaks and where, so it is shown alone; channel and talker are
    // used when there is no text.
    EXPECT_EQ(ChannelLine({{"channel", "ct"}, {"talker", "Bob"}, {"text", "(Clan): Bob says, \"Hi.\""}}),
              "(Clan): Bob says, \"Hi.\"");
    EXPECT_EQ(ChannelLine({{"channel", "ct"}, {"talker", "Bob"}}), "[ct] Bob");
    EXPECT_EQ(ChannelLine(json::array()), "");

    // A value that is an array is joined with commas, so both ports stand in one fact.
    const auto facts = GameFacts({{"ZEBRA", "z"}, {"PLAYERS", "3"}, {"NAME", "Test"}, {"PORT", {"23", "4000"}}});
    EXPECT_EQ(facts, (std::vector<std::pair<std::string, std::string>>{
                         {"NAME", "Test"}, {"PLAYERS", "3"}, {"PORT", "23, 4000"}, {"ZEBRA", "z"}}));

    EXPECT_EQ(OneLine({{"a", 1}}, 100), "{\"a\":1}");
    // The limit counts bytes: the fourth is c3, the first half of the last letter, so the cut
    // moves back to three and the dots are added beyond the limit.
    EXPECT_EQ(OneLine("caf\xc3\xa9 au lait", 4), "caf...");   // not cut inside a character
}

TEST(GameDataReceive, AMillionTinyMessagesAreEachReadWithBoundedWork)
{
    std::string stream = kWillGmcp;
    // The two messages take 10 and 6 bytes by turns, so the reads of 512 cut them at changing
    // places.
    for (int i = 0; i < 1000000; ++i) stream += Sb(201, i % 2 ? "A" : "B.C 1");
    ReceivePath path;
    ReceivedRead read;
    size_t messages = 0, most = 0;
    for (size_t at = 0; at < stream.size(); at += 512) {
        path.Read(reinterpret_cast<const unsigned char*>(stream.data()) + at, std::min<size_t>(512, stream.size() - at), read);
        messages += read.gameData.size();
        most = std::max(most, read.gameData.size());
        // The stream holds nothing but valid messages, so any text or note would mean that bytes
        // were misread at a cut.
        ASSERT_TRUE(read.notes.empty());
        ASSERT_TRUE(read.text.empty());
    }
    EXPECT_EQ(messages, 1000000u);
    // The smallest message is 6 bytes: three to open, one of data and two to close. 512 / 6 is 85,
    // and one more may have begun in the read before. Messages carried over from earlier reads
    // would soon exceed this.
    EXPECT_LE(most, 512u / 6 + 1);   // a read holds what its bytes can
}

// The decoder gives a long subnegotiation in pieces: a message is gathered whole up to the largest one
// read, and a longer one (a game that sends 100 MB in one) is refused once, in bounded memory, with the
// text after it shown.
TEST(GameDataReceive, LongMessagesAreGatheredFromPiecesUpToTheLargestRead)
{
    // The package, space and quotes add 18 bytes, so the message is 82 under the limit and has to
    // be put together from many reads of 70000.
    const std::string value(kMaxGameDataMessage - 100, 'v');
    const Received got = Receive(kWillGmcp + Sb(201, "Char.Items.List \"" + value + "\"") + "after", 70000);
    ASSERT_EQ(got.messages.size(), 1u);
    EXPECT_EQ(got.messages[0].name, "Char.Items.List");
    EXPECT_EQ(*got.messages[0].value, value);
    EXPECT_TRUE(got.notes.empty());
    EXPECT_EQ(got.text, "after");

    ReceivePath path;
    ReceivedRead read;
    // The return type is deduced as a value, so each call gives a copy, and the references below
    // keep theirs alive. A later feed does not change them.
    auto feed = [&](const std::string& bytes) {
        path.Read(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), read);
        return read;
    };
    // Opened by hand instead of with Sb, because the end must come in a later read.
    feed(kWillGmcp + "\xff\xfa\xc9" "Huge.One \"");
    const std::string megabyte(1 << 20, 'x');
    for (int i = 0; i < 100; ++i) {
        const ReceivedRead& piece = feed(megabyte);
        // The refusal is not told while the message is still coming in, though the limit is passed
        // long before the hundredth piece.
        ASSERT_TRUE(piece.gameData.empty() && piece.notes.empty() && piece.text.empty());
    }
    // The literal is split before "after" because its a would be taken into the escape \xf0.
    // Core.Ping in the same read shows that the refused message leaves the path ready for the next
    // one.
    const ReceivedRead& end = feed("\"\xff\xf0" "after" + Sb(201, "Core.Ping"));
    ASSERT_EQ(end.notes.size(), 1u);
    EXPECT_EQ(end.notes[0], "The game sent a GMCP message Huge.One of more than 1 MB; it was not read.");
    EXPECT_EQ(end.text, "after");
    ASSERT_EQ(end.gameData.size(), 1u);
    EXPECT_EQ(end.gameData[0].name, "Core.Ping");
}
