#pragma once

#include "telnet/GameDataMessage.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// MSDP's variables (and MSSP's, which are the same without tables and arrays): VAR name, then VAL and a
// value, where a value is a string, a table of variables or an array of values. A variable with
// several VALs has them as an array; one with none, the empty string.

using GameDataVariables = std::vector<std::pair<std::string, nlohmann::json>>;

// Reads the data of one MSDP or MSSP subnegotiation: each variable with its value, in order, tables as
// JSON objects and arrays as arrays, every string valid UTF-8. Stray bytes are passed over and what
// is left open at the end is closed. False, with nothing read, when the data is refused for its size
// or depth (problem says which).
bool ReadMsdp(std::string_view data, GameDataVariables& variables, GameDataProblem& problem);

// Appends VAR variable and a VAL for each value to out (numbers and booleans as their text, objects as
// tables, arrays as arrays). False when a name or string holds a byte MSDP reserves (0 to 6), or the
// values nest deeper than kMaxGameDataDepth; out is then as it was.
bool WriteMsdp(std::string_view variable, const std::vector<nlohmann::json>& values, std::string& out);

namespace msdp {
constexpr char kVar = 1;
constexpr char kVal = 2;
constexpr char kTableOpen = 3;
constexpr char kTableClose = 4;
constexpr char kArrayOpen = 5;
constexpr char kArrayClose = 6;
} // namespace msdp
