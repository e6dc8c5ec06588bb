/*
 * Hands speech to the service the voice holds, if any, and reports failure once.
 */
#include "session/SpeechService.h"

#include <wx/intl.h>

bool Voice::Speak(const wxString& text, bool interrupt, const Tell& tell)
{
    if (m_service && m_service->Say(std::string(text.utf8_str()), interrupt)) return true;
    // Without a tell the one notice is not used up; a later success does not renew it.
    if (!m_told && tell) {
        m_told = true;
        tell(_("Nothing can be spoken: the desktop's speech service (speech-dispatcher) does not answer. "
               "New text and the scripts' speak() stay quiet until it runs."));
    }
    return false;
}

void Voice::Stop()
{
    if (m_service) m_service->Stop();
}
