/*
 * Turns the game's GMCP, MSDP and MSSP subnegotiations into messages and notes, and appends to a
 * caller's string what the client tells the game. Receive joins a payload that comes in pieces in
 * m_gathered, so the pieces must arrive in order, and hands each complete one to Read, which
 * parses it and passes problems to Note. Going out, Started sends the full lists and SetInterests
 * what a change calls for, both built from the client's own names followed by those in
 * m_interests.
 */
#include "telnet/GameDataChannel.h"

#include "telnet/GmcpMessage.h"
#include "telnet/MsdpMessage.h"
#include "telnet/TelnetNegotiation.h"

#include <nlohmann/json.hpp>

#include <algorithm>

using nlohmann::json;

namespace {

constexpr const char* kClientName = "Ombrel";
constexpr const char* kClientVersion = "alpha";
// What the client shows itself: vitals (Char.Vitals), the room (Room.Info) and channels
// (Comm.Channel.Text).
const char* const kOwnModules[] = {"Char", "Room", "Comm.Channel"};
const char* const kOwnVariables[] = {"HEALTH", "HEALTH_MAX", "MANA", "MANA_MAX", "MOVEMENT", "MOVEMENT_MAX"};
// Different problems told per connection; past this a game that keeps inventing names is not told of.
constexpr size_t kMaxTold = 1000;
// Names and the JSON library's words are cut here in notes: a hostile message must not fill the pane.
constexpr size_t kNameInNote = 80;
constexpr size_t kDetailInNote = 160;

// The first spelling stays: "char" after "Char" adds nothing. The empty name is skipped because
// ModuleOf gives one for Core packages.
void AddName(std::vector<std::string>& names, const std::string& name)
{
    if (name.empty()) return;
    const bool known = std::any_of(names.begin(), names.end(),
                                   [&name](const std::string& other) { return SameGameDataName(other, name); });
    if (!known) names.push_back(name);
}

// Folds ASCII letters alone, as SameGameDataName does, so names that compare equal there also give
// the same key in m_told.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

// Text as a note shows it: at most most bytes, cut between characters.
std::string Shortened(const std::string& text, size_t most)
{
    if (text.size() <= most) return text;
    // text[end] is the first byte left out. While it continues a UTF-8 character, the cut moves
    // back: with most 80 and a two-byte character at 79 and 80, end becomes 79.
    size_t end = most;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end) + "...";
}

// Only GMCP data is named, since a refused MSDP or MSSP payload holds many variables and Read
// passes an empty name for it.
std::string Described(GameDataProtocol protocol, const std::string& name)
{
    switch (protocol) {
    case GameDataProtocol::Gmcp: return "a GMCP message " + Shortened(name, kNameInNote);
    case GameDataProtocol::Msdp: return "MSDP data";
    case GameDataProtocol::Mssp: return "MSSP data";
    }
    return std::string();
}

} // namespace

std::string GameDataChannel::ModuleOf(const std::string& package)
{
    // Keeps at most two parts: "Comm.Channel.Text" has dots at 4 and 12, giving "Comm.Channel".
    // With one dot or none, second is npos and the first part alone is the module.
    const size_t first = package.find('.');
    const size_t second = first == std::string::npos ? first : package.find('.', first + 1);
    const std::string module = second == std::string::npos ? package.substr(0, first) : package.substr(0, second);
    return SameGameDataName(package.substr(0, first), "Core") ? std::string() : module;
}

std::vector<std::string> GameDataChannel::SupportedModules() const
{
    std::vector<std::string> modules(std::begin(kOwnModules), std::end(kOwnModules));
    // Several packages can fall into one module: handlers for "Char.Vitals" and "Char.Status" both
    // give "Char", which is already in the list.
    for (const std::string& package : m_interests.gmcpPackages) AddName(modules, ModuleOf(package));
    return modules;
}

std::vector<std::string> GameDataChannel::ReportedVariables() const
{
    std::vector<std::string> variables(std::begin(kOwnVariables), std::end(kOwnVariables));
    for (const std::string& variable : m_interests.msdpVariables) AddName(variables, variable);
    return variables;
}

// Core.Supports.Set replaces the list the game holds, so the whole list goes out each time and a
// module no longer wanted is dropped by its absence.
void GameDataChannel::AppendSupports(std::string& out) const
{
    json modules = json::array();
    for (const std::string& module : SupportedModules()) modules.push_back(module + " 1");
    AppendSubnegotiation(telnet::kGMCP, WriteGmcp("Core.Supports.Set", modules), out);
}

void GameDataChannel::AppendReports(const std::vector<std::string>& variables, std::string& out) const
{
    if (variables.empty()) return;
    std::vector<json> values(variables.begin(), variables.end());
    std::string data;
    // REPORT is written as one MSDP variable with a VAL for each name. Nothing is appended if
    // WriteMsdp refuses it.
    if (WriteMsdp("REPORT", values, data)) AppendSubnegotiation(telnet::kMSDP, data, out);
}

void GameDataChannel::Started(int option, std::string& out)
{
    if (option == telnet::kGMCP) {
        const json hello = {{"client", kClientName}, {"version", kClientVersion}};
        AppendSubnegotiation(telnet::kGMCP, WriteGmcp("Core.Hello", hello), out);
        AppendSupports(out);
    } else if (option == telnet::kMSDP) {
        AppendReports(ReportedVariables(), out);
    }
}

void GameDataChannel::SetInterests(GameDataInterests interests, bool gmcpOn, bool msdpOn, std::string& out)
{
    if (interests == m_interests) return;
    // Both lists are built from m_interests, so the old ones must be taken before the new
    // interests replace it.
    const std::vector<std::string> modules = SupportedModules();
    const std::vector<std::string> variables = ReportedVariables();
    m_interests = std::move(interests);
    // Compares modules, not packages: a new handler for "Char.Status" changes the interests but
    // not the list, and nothing is sent.
    if (gmcpOn && SupportedModules() != modules) AppendSupports(out);
    if (!msdpOn) return;
    std::vector<std::string> added;
    for (const std::string& variable : ReportedVariables()) {
        // Only names new to the list are asked for; a name that was dropped sends nothing.
        if (std::find(variables.begin(), variables.end(), variable) == variables.end()) added.push_back(variable);
    }
    AppendReports(added, out);
}

void GameDataChannel::Receive(const TelnetCommand& command, size_t textAt, std::vector<GameDataMessage>& messages,
                              std::vector<std::string>& notes)
{
    const int option = command.option;
    if (command.code != telnet::kSB || (option != telnet::kGMCP && option != telnet::kMSDP && option != telnet::kMSSP)) {
        return;
    }
    if (command.piece == TelnetCommand::Piece::Whole) {
        // A payload that came whole is read straight from the command, without a copy into
        // m_gathered.
        Read(option, command.data, textAt, messages, notes);
        return;
    }
    // A message longer than the decoder's pieces is gathered to one byte past the largest one read:
    // enough to tell it is too large (and name its package), never more, however long the game goes on.
    if (command.piece == TelnetCommand::Piece::First) m_gathered.clear();
    // The min keeps the unsigned subtraction from wrapping. With a limit of 1048576 and 1048570
    // bytes gathered, room is 7; once 1048577 are held it is 0 and later pieces add nothing.
    const size_t room = kMaxGameDataMessage + 1 - std::min(m_gathered.size(), kMaxGameDataMessage + 1);
    m_gathered.append(command.data, 0, std::min(room, command.data.size()));
    if (command.piece != TelnetCommand::Piece::Last) return;
    Read(option, m_gathered, textAt, messages, notes);
    // Swapping with an empty string gives back the buffer, which may have grown past a megabyte;
    // clear() would normally keep it allocated.
    std::string().swap(m_gathered);
}

void GameDataChannel::Read(int option, const std::string& data, size_t textAt, std::vector<GameDataMessage>& messages,
                           std::vector<std::string>& notes)
{
    GameDataProblem problem;
    if (option == telnet::kGMCP) {
        GameDataMessage message;
        const bool read = ReadGmcp(data, message, problem);
        // Noted before the result is looked at, because text that is not JSON gives both a note
        // and a message. ReadGmcp sets the name before it refuses a message for size or depth, so
        // the note can name the package. An empty payload has no problem and gives neither.
        Note(GameDataProtocol::Gmcp, message.name, problem, notes);
        if (!read) return;
        message.textAt = textAt;
        message.bytes = data.size();
        messages.push_back(std::move(message));
        return;
    }
    const GameDataProtocol protocol = option == telnet::kMSDP ? GameDataProtocol::Msdp : GameDataProtocol::Mssp;
    GameDataVariables variables;
    if (!ReadMsdp(data, variables, problem)) {
        Note(protocol, std::string(), problem, notes);
        return;
    }
    if (protocol == GameDataProtocol::Msdp) {
        for (auto& [name, value] : variables) {
            // Each variable is a message of its own, but all carry the same textAt and, as bytes,
            // the size of the whole subnegotiation.
            messages.push_back(
                {protocol, std::move(name), std::make_shared<const json>(std::move(value)), textAt, data.size()});
        }
        return;
    }
    // A game lists all its facts at once: they are one message.
    auto facts = std::make_shared<json>(json::object());
    // A fact named twice keeps its last value.
    for (auto& [name, value] : variables) (*facts)[name] = std::move(value);
    messages.push_back({protocol, "MSSP", std::move(facts), textAt, data.size()});
}

void GameDataChannel::Note(GameDataProtocol protocol, const std::string& name, const GameDataProblem& problem,
                           std::vector<std::string>& notes)
{
    // Once kMaxTold different problems are stored, new ones are dropped too, which bounds both
    // m_told and the notes until Reset.
    if (problem.kind == GameDataProblem::Kind::None || m_told.size() >= kMaxTold) return;
    // Kind and protocol are one digit each, so the name starts at a fixed place and keys cannot
    // run together: bad JSON in "Char.Vitals" gives "10char.vitals".
    const std::string key = std::to_string(static_cast<int>(problem.kind)) + std::to_string(static_cast<int>(protocol)) + Lower(name);
    if (!m_told.insert(key).second) return;
    const std::string what = Described(protocol, name);
    switch (problem.kind) {
    // Comes from ReadGmcp alone; ReadMsdp reports just size and depth, so the wording about a
    // package fits.
    case GameDataProblem::Kind::NotJson:
        notes.push_back("The game sent " + what + " that is not JSON (" + Shortened(problem.detail, kDetailInNote) +
                        "); scripts get its text, and further such messages of the package are not told.");
        break;
    case GameDataProblem::Kind::TooLarge:
        // The shift turns bytes into whole megabytes: 1048576 >> 20 is 1.
        notes.push_back("The game sent " + what + " of more than " + std::to_string(kMaxGameDataMessage >> 20) +
                        " MB; it was not read.");
        break;
    case GameDataProblem::Kind::TooDeep:
        notes.push_back("The game sent " + what + " nested more than " + std::to_string(kMaxGameDataDepth) +
                        " levels deep; it was not read.");
        break;
    case GameDataProblem::Kind::None:
        break;
    }
}
