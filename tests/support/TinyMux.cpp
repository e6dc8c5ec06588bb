/*
 * Starts a TinyMUX game through one shell script and stops it through another. The constructor
 * makes a temporary folder, then calls TryStart up to three times; each try takes a new run path
 * and port and ends with either m_pid set or m_error filled. The destructor stops the game first
 * and only then removes the folder the game runs in.
 */
#include "tests/support/TinyMux.h"

#include "tests/support/LoopbackClient.h"
#include "tests/support/ScriptedServer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

namespace testsupport {

namespace {

namespace fs = std::filesystem;

// Single-quotes a word for the shell.
std::string Quoted(const std::string& word)
{
    // A quote inside the word closes the quoted part, adds an escaped quote and opens a new part:
    // it's becomes 'it'\''s'.
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string Tool(const char* name)
{
    return std::string(OMBREL_TOOLS_DIR) + "/" + name;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TinyMux::TinyMux(const Options& options)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ombrel-mux-XXXXXX";
    // mkdtemp writes the real name over the X's in place. m_folder is set only after it succeeds,
    // so the destructor has nothing to remove otherwise.
    if (!::mkdtemp(pattern.data())) {
        m_error = "cannot create a temporary folder";
        return;
    }
    m_folder = pattern;
    // The free port is found by binding and releasing it, so another program may take it meanwhile.
    for (int attempt = 0; attempt < 3 && !TryStart(options); ++attempt) {
    }
}

bool TinyMux::TryStart(const Options& options)
{
    // The counter is shared by all TinyMux objects and also rises on a retry, so no try reuses the
    // files of an earlier one.
    static int runs = 0;
    const std::string run = m_folder + "/run" + std::to_string(++runs);
    std::string connectFile;
    if (!options.connectText.empty()) {
        connectFile = run + "-connect.txt";
        std::ofstream(connectFile, std::ios::binary) << options.connectText;
    }
    m_port = RefusedPort();
    const std::string errors = run + "-errors.txt";
    const std::string command = "MUX_EXTRA_CONF=" + Quoted(options.extraConf) +
                                " MUX_CONNECT_TXT=" + Quoted(connectFile) + " " +
                                Quoted(Tool("start-test-mux.sh")) + " " + std::to_string(m_port) + " " +
                                Quoted(run) + " 2>" + Quoted(errors);
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) {
        m_error = "cannot run start-test-mux.sh";
        return false;
    }
    char line[64] = "";
    const bool gotLine = std::fgets(line, sizeof line, out) != nullptr;
    const int status = ::pclose(out);
    // The script prints the process id as its first line; no line, or one that is not a number,
    // gives 0 and counts as a failure.
    const int pid = gotLine ? std::atoi(line) : 0;
    if (status != 0 || pid <= 0) {
        m_error = "start-test-mux.sh failed: " + ReadFile(errors);
        return false;
    }
    m_pid = pid;
    // Drops the message an earlier failed try left.
    m_error.clear();
    return true;
}

TinyMux::~TinyMux()
{
    if (m_pid > 0) {
        const std::string command = Quoted(Tool("stop-test-mux.sh")) + " " + std::to_string(m_pid) + " >/dev/null";
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "TinyMux: stop-test-mux.sh reported trouble\n");
    }
    std::error_code ignored;
    if (!m_folder.empty()) fs::remove_all(m_folder, ignored);
}

bool LogInAsWizard(LoopbackClient& client)
{
    return client.SendLine("connect wizard potrzebie") && client.ReadUntil("Limbo");
}

} // namespace testsupport
