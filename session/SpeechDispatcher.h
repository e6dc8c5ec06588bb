#pragma once

#include "session/SpeechService.h"

#include <chrono>
#include <memory>

// The desktop's speech service, speech-dispatcher, reached through libspeechd (at the address in
// SPEECHD_ADDRESS, else its own, which it starts when it is installed and not running). It is reached
// when first asked to speak, not before: most players never use it.
class SpeechDispatcher : public SpeechService
{
public:
    SpeechDispatcher();
    ~SpeechDispatcher() override;
    SpeechDispatcher(const SpeechDispatcher&) = delete;
    SpeechDispatcher& operator=(const SpeechDispatcher&) = delete;

    bool Say(const std::string& utf8, bool interrupt) override;
    void Stop() override;

private:
    bool Open();
    void Close();

    struct Connection;   // libspeechd's, whose type cannot be declared without its header
    std::unique_ptr<Connection> m_connection;
    // Starting the service costs a process each time: after a failure it is not tried again for a while,
    // however much text comes meanwhile.
    std::chrono::steady_clock::time_point m_nextTry{};
};
