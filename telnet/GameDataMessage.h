#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// What the client takes from a game: a message over this many bytes is refused whole...
constexpr std::size_t kMaxGameDataMessage = 1 << 20;
// ...and so is a value nested deeper than this (arrays and objects, MSDP tables and arrays): real data
// is a few levels deep, and the scripts' tables are made by recursion.
constexpr int kMaxGameDataDepth = 64;

// The three telnet options that carry a game's structured data beside its text.
enum class GameDataProtocol
{
    Gmcp,   // "Package.Name" and JSON
    Msdp,   // variables with string, table and array values
    Mssp    // the facts a game publishes for listings: name, players, uptime...
};

// One piece of structured data from the game.
struct GameDataMessage
{
    GameDataProtocol protocol = GameDataProtocol::Gmcp;
    // The GMCP package ("Char.Vitals") or the MSDP variable ("HEALTH") as the game spelt it; "MSSP" for
    // the whole table of an MSSP message.
    std::string name;
    // The value, never null as a pointer: JSON null when a GMCP message had none, a JSON string of the
    // message's text when that was not valid JSON. Strings are valid UTF-8. Shared, as the scripts and
    // each window keep the same value.
    std::shared_ptr<const nlohmann::json> value;
    // Where the message stood in the text of the read it came in, in characters: what came before it
    // is shown (and seen by triggers) before the message is acted on.
    std::size_t textAt = 0;
    // How many bytes the message took on the wire: what its value may cost to keep or to show.
    std::size_t bytes = 0;
};

// Text the game sent as bytes, made valid UTF-8 as the client reads the game's text: well-formed UTF-8
// stays, any other byte is the ISO-8859-1 character of that value.
std::string GameDataText(std::string_view bytes);

// Whether two package or variable names are the same, without regard to case (ASCII).
bool SameGameDataName(std::string_view a, std::string_view b);
// Whether name is parent or one of the packages below it ("Char" covers "Char.Vitals"), or the same.
bool GameDataNameCovers(std::string_view parent, std::string_view name);

// Why a message from the game was refused, or read otherwise than the game meant.
struct GameDataProblem
{
    enum class Kind
    {
        None,
        NotJson,    // kept as text
        TooLarge,   // refused
        TooDeep     // refused
    };
    Kind kind = Kind::None;
    std::string detail;   // the JSON library's words for NotJson
};
