#pragma once

#include "telnet/GameDataMessage.h"
#include "telnet/TelnetDecoder.h"

#include <set>
#include <string>
#include <vector>

// What the player's scripts listen to, beside what the client shows itself: GMCP packages by the names
// their handlers gave ("Char.Vitals", "IRE.Rift"), MSDP variables ("HEALTH").
struct GameDataInterests
{
    std::vector<std::string> gmcpPackages;
    std::vector<std::string> msdpVariables;

    bool operator==(const GameDataInterests& other) const
    {
        return gmcpPackages == other.gmcpPackages && msdpVariables == other.msdpVariables;
    }
};

// The client's side of GMCP, MSDP and MSSP on one connection: reads the game's subnegotiations into
// messages, introduces the client once the game agreed to GMCP (Core.Hello, then Core.Supports.Set with
// the modules the client and the scripts handle) and asks an MSDP game to report the variables shown
// and listened to.
//
// Problems with what the game sent become notes for the player: a message that is not JSON once per
// package, a message refused for its size or depth once per package and kind, so that a game repeating
// itself cannot flood the pane.
class GameDataChannel
{
public:
    // The game's side of option is now in force (the client just sent DO): appends the introduction.
    void Started(int option, std::string& out);
    // Reads a subnegotiation of GMCP, MSDP or MSSP (any other is left alone) that came after textAt
    // bytes of text. Appends its messages and the notes it gives rise to.
    void Receive(const TelnetCommand& command, size_t textAt, std::vector<GameDataMessage>& messages,
                 std::vector<std::string>& notes);
    // The scripts' interests changed: what the game must hear of it, for the options in force, is appended.
    void SetInterests(GameDataInterests interests, bool gmcpOn, bool msdpOn, std::string& out);
    // A new connection: problems are told again. Interests stay.
    void Reset()
    {
        m_told.clear();
        std::string().swap(m_gathered);
    }

    // The GMCP modules Core.Supports.Set names: "Char 1", "Room 1"..., the client's and the scripts'.
    std::vector<std::string> SupportedModules() const;
    // The MSDP variables the client asks to have reported.
    std::vector<std::string> ReportedVariables() const;

    // The module a handler of package needs the game to send: "IRE.Rift" for "IRE.Rift.List", "Char" for
    // "Char.Vitals" and for "Char"; empty for Core, which every game speaks.
    static std::string ModuleOf(const std::string& package);

private:
    // Reads one whole subnegotiation of GMCP, MSDP or MSSP.
    void Read(int option, const std::string& data, size_t textAt, std::vector<GameDataMessage>& messages,
              std::vector<std::string>& notes);
    void Note(GameDataProtocol protocol, const std::string& name, const GameDataProblem& problem,
              std::vector<std::string>& notes);
    void AppendSupports(std::string& out) const;
    void AppendReports(const std::vector<std::string>& variables, std::string& out) const;

    GameDataInterests m_interests;
    std::set<std::string> m_told;   // problem kind and lower-case name, per connection
    std::string m_gathered;         // a message come so far in pieces
};
