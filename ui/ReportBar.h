#pragma once

#include <wx/panel.h>

#include <deque>
#include <functional>

class wxStaticText;

enum ReportBarId
{
    ID_REPORT_BAR = 10420,
    ID_REPORT_MESSAGE,
    ID_REPORT_OK,
    ID_REPORT_DO_NOT_SHOW,
};

// Tells the player about something the game asked for ("DO TERMINAL_TYPE") in a bar above the command field.
// The game's requests come while the player types (TinyMUX asks on every connection, just as the player types
// the login): a box in front would take the keys of a name or a password and press its own buttons with them,
// however long it held keys back. The bar takes nothing: the keyboard stays where the player is, and the bar
// waits for a click (or Tab) on "OK" or "Do not show this again". Several reports show one after the other,
// the same one only once.
class ReportBar : public wxPanel
{
public:
    // silence is told the message whose "Do not show this again" was pressed; answered, after either button,
    // gives the keyboard back to where the player types.
    ReportBar(wxWindow* parent, std::function<void(const wxString&)> silence, std::function<void()> answered);

    void Report(const wxString& message);
    // The report on show; empty while the bar is hidden.
    wxString Showing() const;

private:
    void Answer(bool doNotShowAgain);

    std::function<void(const wxString&)> m_silence;
    std::function<void()> m_answered;
    wxStaticText* m_message = nullptr;
    std::deque<wxString> m_waiting;   // reports after the one on show
};
