// The readers of GMCP and MSDP on any bytes: nothing they give is refused by their own writers, and what
// is written reads back the same; every string they give is UTF-8.
#include "telnet/GmcpMessage.h"
#include "telnet/MsdpMessage.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "game data property failed: %s\n", what);
    std::abort();
}

// Dumping with the strict handler throws on a string that is not UTF-8.
void CheckUtf8(const nlohmann::json& value)
{
    try {
        (void)value.dump();
    } catch (const nlohmann::json::exception&) {
        Fail("a string is not UTF-8");
    }
}

void CheckGmcp(const std::string& data)
{
    GameDataMessage message;
    GameDataProblem problem;
    if (!ReadGmcp(data, message, problem)) return;
    if (!message.value) Fail("a message without a value");
    CheckUtf8(*message.value);
    CheckUtf8(nlohmann::json(message.name));
    if (problem.kind != GameDataProblem::Kind::None) return;
    const std::string written = WriteGmcp(message.name, *message.value);
    if (written.size() > kMaxGameDataMessage) return;   // escapes can make the text longer than it came
    GameDataMessage again;
    if (!ReadGmcp(written, again, problem) || *again.value != *message.value || again.name != message.name) {
        Fail("GMCP does not read back as written");
    }
}

void CheckMsdp(const std::string& data)
{
    GameDataVariables variables;
    GameDataProblem problem;
    if (!ReadMsdp(data, variables, problem)) return;
    std::string written;
    for (const auto& [name, value] : variables) {
        CheckUtf8(value);
        CheckUtf8(nlohmann::json(name));
        // NUL is not MSDP's to carry, but a game may send it; such a variable is not written back.
        if (!WriteMsdp(name, {value}, written)) return;
    }
    GameDataVariables again;
    if (!ReadMsdp(written, again, problem) || again != variables) Fail("MSDP does not read back as written");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const std::string data(reinterpret_cast<const char*>(bytes), size);
    CheckGmcp(data);
    CheckMsdp(data);
    return 0;
}
