#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <utility>
#include <vector>

// The game's data as the player reads it, in UTF-8.

// GMCP Room.Info in a line: "Town Square - exits: n, e, s, up" (exits in compass order, then the rest
// by name); empty when it names no room.
std::string RoomSummary(const nlohmann::json& roomInfo);

// The line of GMCP Comm.Channel.Text: its text (which may hold colour codes), or the talker and channel
// when there is none; empty when it says nothing.
std::string ChannelLine(const nlohmann::json& channelText);

// The facts of an MSSP message, name and value, in the order MSSP's list gives the common ones
// (NAME, PLAYERS, UPTIME...), then the rest by name; a fact given several times is one value.
std::vector<std::pair<std::string, std::string>> GameFacts(const nlohmann::json& mssp);

// A value in one line of at most `most` bytes (cut between characters, with "..."): strings as they
// are, anything else as JSON.
std::string OneLine(const nlohmann::json& value, size_t most);
