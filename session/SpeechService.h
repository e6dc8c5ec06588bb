#pragma once

#include <wx/string.h>

#include <functional>
#include <memory>
#include <string>

// A speech service of the desktop's, for the player who has the game read aloud in a voice of the client's
// own rather than by the screen reader.
class SpeechService
{
public:
    virtual ~SpeechService() = default;
    // Says text after what is being said, or at once, cutting that short and dropping what waits; false
    // when there is no service to say it.
    virtual bool Say(const std::string& utf8, bool interrupt) = 0;
    // Stops what is being said and drops what waits.
    virtual void Stop() = 0;
};

// The client's own voice: what the scripts and the own-voice preference say goes through it. Without a
// speech service it stays quiet, and the player is told so once, not once for every burst.
class Voice
{
public:
    using Tell = std::function<void(const wxString&)>;

    explicit Voice(std::unique_ptr<SpeechService> service) : m_service(std::move(service)) {}

    // False when it was not said; the first time that happens, tell hears why.
    bool Speak(const wxString& text, bool interrupt, const Tell& tell);
    void Stop();
    // The service it speaks through from now on.
    void SetService(std::unique_ptr<SpeechService> service) { m_service = std::move(service); }

private:
    std::unique_ptr<SpeechService> m_service;
    bool m_told = false;
};
