#pragma once

#include <string>

namespace testsupport {

class LoopbackClient;

// A private TinyMUX game on 127.0.0.1, built fresh in a temporary folder (tools/start-test-mux.sh) and
// stopped and removed by the destructor. Its minimal database holds the room Limbo and the character
// Wizard, password "potrzebie".
class TinyMux
{
public:
    struct Options
    {
        std::string extraConf;     // lines added to netmux.conf, e.g. "conn_timeout 0"
        std::string connectText;   // the welcome screen, sent byte for byte; empty keeps TinyMUX's own
    };

    TinyMux() : TinyMux(Options()) {}
    explicit TinyMux(const Options& options);
    ~TinyMux();
    TinyMux(const TinyMux&) = delete;
    TinyMux& operator=(const TinyMux&) = delete;

    bool Started() const { return m_pid > 0; }
    const std::string& Error() const { return m_error; }   // why it did not start
    int Port() const { return m_port; }
    const std::string& Folder() const { return m_folder; }

private:
    bool TryStart(const Options& options);

    std::string m_folder;
    std::string m_error;
    int m_port = 0;
    int m_pid = 0;
};

// Logs a plain client in as Wizard and waits for the room; returns whether it got there.
bool LogInAsWizard(LoopbackClient& client);

} // namespace testsupport
