#pragma once

#include "telnet/GameDataMessage.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

// GMCP's messages: "Package.Name", then, after a space, an optional JSON value.

// Reads the data of one GMCP subnegotiation into message (its name and value). False when there is
// no message to give: no package name, or a message refused for its size or depth (problem says which).
// A value that is not JSON is given as its text, and problem says so.
bool ReadGmcp(std::string_view data, GameDataMessage& message, GameDataProblem& problem);

// The data of a GMCP subnegotiation sending package, with value unless that is null.
std::string WriteGmcp(std::string_view package, const nlohmann::json& value);
