/*
 * Turns JSON from the game's GMCP and MSSP data into short display strings. A value becomes text
 * in Text, is shortened by Cut and loses its control characters in Printable, in that order;
 * ChannelLine stops after the first step. The functions keep no state, and input of an unexpected
 * shape gives an empty result.
 */
#include "session/GameDataSummary.h"

#include <nlohmann/json.hpp>

#include <algorithm>

using nlohmann::json;

namespace {

// Control characters (a line end in a room name) would break the line they are shown in.
std::string Printable(std::string text)
{
    // Without the cast, bytes of UTF-8 characters would be negative where char is signed, and
    // would turn into spaces.
    std::replace_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < ' '; }, ' ');
    return text;
}

std::string Cut(std::string text, size_t most)
{
    if (text.size() <= most) return text;
    // text[end] is the first byte dropped. While it continues a character, the cut moves back:
    // "cafés" with a limit of 4 would split the é, so "caf" is kept.
    size_t end = most;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text + "...";
}

std::string Text(const json& value)
{
    if (value.is_string()) return value.get<std::string>();
    // By default dump throws on invalid UTF-8; the replace handler puts in a substitute character
    // instead.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Short and long spellings sit in pairs, so halving the index gives both one rank: "u" (16) and
// "up" (17) give 8. Unknown exits get 22, past every known rank.
size_t CompassRank(const std::string& exit)
{
    static const char* const order[] = {"n", "north", "ne", "northeast", "e", "east", "se", "southeast", "s",
                                        "south", "sw", "southwest", "w", "west", "nw", "northwest", "u", "up",
                                        "d", "down", "in", "out"};
    for (size_t i = 0; i < std::size(order); ++i) {
        if (exit == order[i]) return i / 2;
    }
    return std::size(order);
}

} // namespace

std::string RoomSummary(const json& roomInfo)
{
    if (!roomInfo.is_object() || !roomInfo.contains("name")) return std::string();
    const std::string name = Printable(Cut(Text(roomInfo["name"]), 200));
    std::vector<std::string> exits;
    if (roomInfo.contains("exits")) {
        const json& given = roomInfo["exits"];
        if (given.is_object()) {
            for (auto exit = given.cbegin(); exit != given.cend(); ++exit) exits.push_back(exit.key());
        } else if (given.is_array()) {
            for (const json& exit : given) exits.push_back(Text(exit));
        }
    }
    // Stability keeps exits of equal rank in the order given: by key for an object, as sent for an
    // array.
    std::stable_sort(exits.begin(), exits.end(),
                     [](const std::string& a, const std::string& b) { return CompassRank(a) < CompassRank(b); });
    if (exits.empty()) return name;
    std::string line = name + " - exits:";
    for (size_t i = 0; i < exits.size(); ++i) line += (i ? ", " : " ") + Printable(Cut(exits[i], 40));
    return Cut(line, 400);
}

std::string ChannelLine(const json& channelText)
{
    if (channelText.is_string()) return channelText.get<std::string>();
    if (!channelText.is_object()) return std::string();
    // Left unfiltered because colour codes start with a control character, which Printable would
    // blank.
    if (channelText.contains("text")) return Text(channelText["text"]);
    if (!channelText.contains("talker")) return std::string();
    std::string line = Text(channelText["talker"]);
    if (channelText.contains("channel")) line = "[" + Text(channelText["channel"]) + "] " + line;
    return line;
}

std::vector<std::pair<std::string, std::string>> GameFacts(const json& mssp)
{
    static const char* const common[] = {"NAME", "PLAYERS", "UPTIME", "CODEBASE", "CONTACT", "CRAWL DELAY",
                                         "CREATED", "HOSTNAME", "ICON", "IP", "LANGUAGE", "LOCATION",
                                         "MINIMUM AGE", "PORT", "REFERRAL", "WEBSITE", "FAMILY", "GENRE",
                                         "GAMEPLAY", "STATUS", "GAMESYSTEM", "INTERMUD", "SUBGENRE"};
    std::vector<std::pair<std::string, std::string>> facts;
    if (!mssp.is_object()) return facts;
    // A list is joined into one value: ["4000", "4001"] gives "4000, 4001".
    auto value = [](const json& given) {
        if (!given.is_array()) return Printable(Cut(Text(given), 400));
        std::string joined;
        for (const json& item : given) joined += (joined.empty() ? "" : ", ") + Text(item);
        return Printable(Cut(joined, 400));
    };
    for (const char* name : common) {
        // The contains check must come first: reading a missing key of a const object is
        // undefined.
        if (mssp.contains(name)) facts.emplace_back(name, value(mssp[name]));
    }
    for (auto fact = mssp.cbegin(); fact != mssp.cend(); ++fact) {
        // Skips what the first pass added; the match is case-sensitive, so "name" counts as
        // another fact.
        const bool isCommon = std::any_of(std::begin(common), std::end(common),
                                          [&fact](const char* name) { return fact.key() == name; });
        if (!isCommon) facts.emplace_back(Printable(Cut(fact.key(), 100)), value(fact.value()));
    }
    return facts;
}

std::string OneLine(const json& value, size_t most) { return Printable(Cut(Text(value), most)); }
