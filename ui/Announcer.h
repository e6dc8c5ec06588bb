#pragma once

#include "session/SpeechService.h"
#include "text/AnnouncementBurst.h"

#include <wx/event.h>
#include <wx/timer.h>

class OutputView;
class wxFrame;
class wxStaticText;
class wxStatusBar;

// Speaks the game's new text through the screen reader while the keyboard stays in the command field:
// screen readers read out text that comes into the object with the focus, not into the output pane
// beside it. Each burst (what one turn of reading or one frame of a flood brings, after the scripts have
// hidden what they hide) becomes one polite announcement on the main window, and, for screen readers
// that speak no announcements yet, a notification in the status bar that shows with the same text.
// Bursts that come quicker than one a second are gathered into one, so that a flood queues a few
// announcements, not thousands. A player who asked for the client's own voice hears the bursts in it
// instead: the screen reader is not told them too, to say them twice.
class Announcer : public wxEvtHandler
{
public:
    static constexpr long kGapMs = 1000;

    // tell takes the note that the own voice cannot speak, once.
    Announcer(wxFrame* frame, wxStatusBar* statusBar, Voice& voice, Voice::Tell tell);
    ~Announcer() override;
    Announcer(const Announcer&) = delete;
    Announcer& operator=(const Announcer&) = delete;

    // Whether the desktop says a screen reader runs (the accessibility bus's ScreenReaderEnabled); false
    // without a desktop session or accessibility bus. It asks the bus, briefly, and starts nothing.
    static bool ScreenReaderRunning();

    void SetEnabled(bool on);
    bool IsEnabled() const { return m_enabled; }
    // Bursts go to the own voice rather than the screen reader; while the voice cannot speak, the screen
    // reader has them after all.
    void SetOwnVoice(bool on) { m_ownVoice = on; }
    // Text that settled in the output pane of the game in front (EVT_OUTPUT_TEXT_SETTLED). Nothing is
    // said of it while that pane has the keyboard: the screen reader reads out what comes in there.
    void NewText(const wxString& text, const OutputView* pane);
    // Says at once what answers the player's own key (a line the find bar went to), in accessible mode.
    void AnnounceNow(const wxString& text);

private:
    void OnPace(wxTimerEvent& event);
    void Announce();
    void Speak(const wxString& text);

    wxFrame* m_frame;
    Voice& m_voice;
    Voice::Tell m_tell;
    wxStaticText* m_notice;
    AnnouncementBurst m_burst{24};
    wxTimer m_pace;
    wxLongLong m_last = 0;   // when the last announcement went, in ms
    bool m_enabled = false;
    bool m_ownVoice = false;
};
