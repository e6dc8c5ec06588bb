// Checks the telnet decoder against a plain whole-buffer reading of the same stream, and checks that the
// way the stream is cut into reads never changes the text or the commands.
#include "telnet/TelnetDecoder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Decoded
{
    std::string text;
    std::vector<TelnetCommand> commands;
};

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "telnet decoder property failed: %s\n", what);
    std::abort();
}

// The whole stream read at once by index, without a state machine. A command still open at the end of the
// stream produces nothing, as it would wait for the next read.
Decoded Reference(const unsigned char* in, std::size_t n)
{
    Decoded out;
    std::size_t i = 0;
    while (i < n) {
        if (in[i] != telnet::kIAC) {
            out.text += static_cast<char>(in[i++]);
            continue;
        }
        if (i + 1 >= n) break;
        const unsigned char code = in[i + 1];
        if (code == telnet::kIAC) {
            out.text += '\xff';
            i += 2;
        } else if (code >= telnet::kWILL) {
            if (i + 2 >= n) break;
            out.commands.push_back({code, in[i + 2]});
            i += 3;
        } else if (code == telnet::kSB) {
            TelnetCommand command(telnet::kSB, TelnetCommand::kNoOption);
            bool haveOption = false;
            std::size_t j = i + 2;
            for (;;) {
                if (j >= n) return out;   // still inside the subnegotiation
                unsigned char byte = in[j];
                if (byte == telnet::kIAC) {
                    if (j + 1 >= n) return out;
                    if (in[j + 1] != telnet::kIAC) {
                        if (command.piece != TelnetCommand::Piece::Whole) command.piece = TelnetCommand::Piece::Last;
                        out.commands.push_back(command);
                        // SE ends it; any other command ends it and is read again outside it.
                        i = in[j + 1] == telnet::kSE ? j + 2 : j;
                        break;
                    }
                    ++j;
                }
                ++j;
                if (!haveOption) {
                    haveOption = true;
                    command.option = byte;
                    continue;
                }
                // Too long to hold whole: it goes in pieces, none of it text.
                if (command.data.size() == TelnetDecoder::kMaxSubnegotiation) {
                    command.piece = command.piece == TelnetCommand::Piece::Whole ? TelnetCommand::Piece::First
                                                                                 : TelnetCommand::Piece::Middle;
                    out.commands.push_back(command);
                    command.data.clear();
                }
                command.data += static_cast<char>(byte);
            }
        } else if (code >= telnet::kEOR) {
            out.commands.push_back({code, TelnetCommand::kNoOption});
            i += 2;
        } else {
            out.text += '\xff';
            out.text += static_cast<char>(code);
            i += 2;
        }
    }
    return out;
}

// Decodes in reads of the sizes that next() gives, reusing the buffers as a receive path does.
template <typename NextSize>
Decoded InReads(const unsigned char* in, std::size_t n, NextSize next)
{
    TelnetDecoder decoder;
    Decoded out;
    for (std::size_t at = 0; at < n;) {
        const std::size_t size = std::min(next(), n - at);
        // The decoder stops after an MCCP2 subnegotiation; the rest of the read goes on as plain here.
        for (std::size_t done = 0; done < size;) {
            done += decoder.Feed(reinterpret_cast<const char*>(in) + at + done, size - done, out.text, out.commands);
        }
        at += size;
    }
    return out;
}

void ExpectSame(const Decoded& got, const Decoded& expected, const char* how)
{
    if (got.text != expected.text) Fail(how);
    if (got.commands != expected.commands) Fail(how);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Decoded expected = Reference(data, size);
    if (expected.text.size() > size || expected.commands.size() > size / 2) Fail("output larger than input");

    ExpectSame(InReads(data, size, [&] { return size; }), expected, "one read differs from the reference");
    ExpectSame(InReads(data, size, [] { return std::size_t(1); }), expected, "one byte per read differs");

    // Reads of varied sizes, small and large, chosen from the input itself so that a finding replays.
    std::uint64_t state = 1469598103934665603ull ^ size;
    for (std::size_t i = 0; i < size && i < 64; ++i) state = (state ^ data[i]) * 1099511628211ull;
    for (std::size_t maxRead : {7u, 600u}) {
        auto next = [&] {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            return std::size_t(1 + state % maxRead);
        };
        ExpectSame(InReads(data, size, next), expected, "reads of varied sizes differ");
    }

    for (const TelnetCommand& command : expected.commands) {
        const char* message = TelnetRequestMessage(command);
        const bool reported = command.code == telnet::kDO && (command.option == telnet::kTerminalType ||
                                                             command.option == telnet::kMCCP2 ||
                                                             command.option == telnet::kMXP);
        if ((message != nullptr) != reported) Fail("wrong requests reported");
    }
    return 0;
}
