#pragma once

// A speech service that writes down what it was given, for tests of what the client's own voice says.
#include "session/SpeechService.h"

#include <string>
#include <vector>

namespace testsupport {

class FakeSpeech : public SpeechService
{
public:
    struct Record
    {
        bool available = true;
        std::vector<std::string> said;   // "text", or "!text" when it interrupted
        int stops = 0;
    };

    // The record stays with the test, the service goes to the voice.
    explicit FakeSpeech(Record& record) : m_record(record) {}

    bool Say(const std::string& utf8, bool interrupt) override
    {
        if (!m_record.available) return false;
        m_record.said.push_back((interrupt ? "!" : "") + utf8);
        return true;
    }
    void Stop() override { ++m_record.stops; }

private:
    Record& m_record;
};

} // namespace testsupport
