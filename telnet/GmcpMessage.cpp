#include "telnet/GmcpMessage.h"

#include <nlohmann/json.hpp>

#include <algorithm>

using nlohmann::json;

namespace {

constexpr std::string_view kSpaces = " \t\r\n";

std::string_view Trimmed(std::string_view text)
{
    const size_t start = text.find_first_not_of(kSpaces);
    if (start == std::string_view::npos) return {};
    return text.substr(start, text.find_last_not_of(kSpaces) - start + 1);
}

// How deeply the arrays and objects of a JSON text nest, as far as its brackets tell (those inside strings
// are not counted); stops counting at `most`.
int Nesting(std::string_view body, int most)
{
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < body.size() && deepest < most; ++i) {
        const char c = body[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// Parses body; false when it is not JSON. A value nested too deep is left out of value and noted in
// tooDeep, so that such a message never costs more than the levels kept.
bool ParseJson(std::string_view body, json& value, bool& tooDeep, std::string& error)
{
    // The parser that can stop at a depth costs a call per value: most messages are shallow, and go
    // through the plain one.
    const bool shallow = Nesting(body, kMaxGameDataDepth) < kMaxGameDataDepth;
    auto limitDepth = [&tooDeep](int depth, json::parse_event_t event, json&) {
        if ((event != json::parse_event_t::object_start && event != json::parse_event_t::array_start) ||
            depth < kMaxGameDataDepth) {
            return true;
        }
        tooDeep = true;
        return false;
    };
    try {
        value = shallow ? json::parse(body.begin(), body.end()) : json::parse(body.begin(), body.end(), limitDepth);
        return true;
    } catch (const json::exception& e) {
        error = e.what();
        // "[json.exception.parse_error.101] parse error at ...": the player needs the words only.
        const size_t words = error.find("] ");
        if (error.compare(0, 1, "[") == 0 && words != std::string::npos) error.erase(0, words + 2);
        return false;
    }
}

} // namespace

bool ReadGmcp(std::string_view data, GameDataMessage& message, GameDataProblem& problem)
{
    problem = GameDataProblem();
    data = Trimmed(data);
    if (data.empty()) return false;
    const size_t nameEnd = std::min(data.find_first_of(kSpaces), data.size());
    message.protocol = GameDataProtocol::Gmcp;
    message.name = GameDataText(data.substr(0, nameEnd));
    if (data.size() > kMaxGameDataMessage) {
        problem.kind = GameDataProblem::Kind::TooLarge;
        return false;
    }
    const std::string_view body = Trimmed(data.substr(nameEnd));
    auto value = std::make_shared<json>();
    bool tooDeep = false;
    std::string error;
    bool parsed = body.empty() || ParseJson(body, *value, tooDeep, error);
    std::string text;
    if (!parsed) {
        // A game that writes its strings in Latin-1 sends JSON that is JSON once read as the client
        // reads the game's text.
        text = GameDataText(body);
        if (text != body) parsed = ParseJson(text, *value, tooDeep, error);
    }
    if (tooDeep) {
        problem.kind = GameDataProblem::Kind::TooDeep;
        return false;
    }
    if (!parsed) {
        problem.kind = GameDataProblem::Kind::NotJson;
        problem.detail = GameDataText(error);
        *value = std::move(text);
    }
    message.value = std::move(value);
    return true;
}

std::string WriteGmcp(std::string_view package, const json& value)
{
    std::string data(package);
    if (!value.is_null()) {
        data += ' ';
        data += value.dump(-1, ' ', false, json::error_handler_t::replace);
    }
    return data;
}
