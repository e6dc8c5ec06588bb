/*
 * Cuts a received telnet stream into plain text and commands with a small state machine that keeps
 * its place between calls. Feed copies text runs in bulk and hands the other bytes, one at a time,
 * to the step for the current state. Finished commands go through Add, which notes how much text
 * stood before them. The state and the half-built command live in members, so a read may end at
 * any byte and the next one goes on from there.
 */
#include "telnet/TelnetDecoder.h"

#include <cstring>

const char* TelnetRequestMessage(const TelnetCommand& command)
{
    if (command.code != telnet::kDO) return nullptr;
    switch (command.option) {
    case telnet::kTerminalType: return "DO TERMINAL_TYPE";
    case telnet::kMCCP2: return "DO MCCP2";
    case telnet::kMXP: return "DO MXP";
    default: return nullptr;
    }
}

std::size_t TelnetDecoder::Feed(const char* data, std::size_t size, std::string& text,
                                std::vector<TelnetCommand>& commands)
{
    const char* p = data;
    const char* const end = data + size;
    while (p < end) {
        if (m_state == State::Text) {
            // Text is nearly everything a server sends: copy it in runs up to the next IAC.
            const void* found = std::memchr(p, telnet::kIAC, static_cast<std::size_t>(end - p));
            const char* stop = found ? static_cast<const char*>(found) : end;
            text.append(p, stop);
            if (!found) return size;
            m_state = State::Iac;
            p = stop + 1;
            continue;
        }
        const auto byte = static_cast<unsigned char>(*p++);
        switch (m_state) {
        case State::Iac:
            AfterIac(byte, text, commands);
            break;
        case State::Option:
            Add({m_verb, byte}, text, commands);
            m_state = State::Text;
            break;
        case State::Sub:
            if (byte == telnet::kIAC) m_state = State::SubIac;
            else SubnegotiationData(byte, text, commands);
            break;
        case State::SubIac:
            if (byte == telnet::kIAC) {
                SubnegotiationData(byte, text, commands);   // a doubled IAC is one data byte 255
            } else {
                // EndSubnegotiation goes first because it sets the state to Text, which AfterIac
                // may then change: IAC SB 201 a IAC WILL 1 gives the subnegotiation and then WILL
                // 1. It also leaves its command last in commands, where the MCCP2 test looks.
                EndSubnegotiation(text, commands);
                if (byte != telnet::kSE) AfterIac(byte, text, commands);
                else if (commands.back().option == telnet::kMCCP2) return static_cast<std::size_t>(p - data);
            }
            break;
        case State::Text:   // handled above
            break;
        }
    }
    return size;
}

void TelnetDecoder::AfterIac(unsigned char byte, std::string& text, std::vector<TelnetCommand>& commands)
{
    m_state = State::Text;
    if (byte == telnet::kIAC) {
        text.push_back(static_cast<char>(byte));
    } else if (byte >= telnet::kWILL) {
        // Only 251 to 254 get here, since 255 was taken above. The option may come in a later
        // read, so the verb is kept.
        m_verb = byte;
        m_state = State::Option;
    } else if (byte == telnet::kSB) {
        m_subOption = TelnetCommand::kNoOption;
        m_subHasOption = false;
        m_subCut = false;
        m_subData.clear();
        m_state = State::Sub;
    } else if (byte >= telnet::kEOR) {
        // What is left from 239 up is 239 to 249, commands of two bytes without an option.
        Add({byte, TelnetCommand::kNoOption}, text, commands);
    } else {
        // Not a command: the server sent a bare 255 in its text.
        text.push_back(static_cast<char>(telnet::kIAC));
        text.push_back(static_cast<char>(byte));
    }
}

void TelnetDecoder::SubnegotiationData(unsigned char byte, const std::string& text,
                                       std::vector<TelnetCommand>& commands)
{
    m_state = State::Sub;
    if (!m_subHasOption) {
        m_subHasOption = true;
        m_subOption = byte;
        return;
    }
    // A full buffer goes out only when one more byte comes, so Last is never empty: 4096 bytes end
    // as one Whole, 4097 as a First of 4096 and a Last of 1.
    if (m_subData.size() == kMaxSubnegotiation) {
        TelnetCommand piece(telnet::kSB, m_subOption, std::move(m_subData));
        piece.piece = m_subCut ? TelnetCommand::Piece::Middle : TelnetCommand::Piece::First;
        Add(std::move(piece), text, commands);
        m_subData.clear();
        m_subCut = true;
    }
    m_subData.push_back(static_cast<char>(byte));
}

void TelnetDecoder::EndSubnegotiation(const std::string& text, std::vector<TelnetCommand>& commands)
{
    TelnetCommand command(telnet::kSB, m_subOption, std::move(m_subData));
    if (m_subCut) command.piece = TelnetCommand::Piece::Last;
    Add(std::move(command), text, commands);
    m_subData.clear();
    m_state = State::Text;
}

void TelnetDecoder::Add(TelnetCommand command, const std::string& text, std::vector<TelnetCommand>& commands)
{
    command.textAt = text.size();
    commands.push_back(std::move(command));
}
