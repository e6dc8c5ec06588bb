#pragma once

#include "text/StyledText.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <cstdio>
#include <functional>

// A log of the session in a file the player chose: what the output pane shows, as plain text or as
// HTML in its colours and attributes, optionally with the time each line began,
// the commands the player typed and the client's own notes (connected, closed ...). Closing it writes a
// line that says when it stopped, so that a file appended to evening after evening reads as sessions.
//
// Text is written (and flushed) as it comes, so a crash loses at most the text that was arriving. An
// existing file is appended to. When a write fails the log closes itself and Problem() names the file
// and the reason; nothing is written after that.
class SessionLog
{
public:
    enum class Format { PlainText, Html };
    using Clock = std::function<wxDateTime()>;

    SessionLog(Format format, bool timeStamps, Clock clock = &wxDateTime::Now);
    ~SessionLog();
    SessionLog(const SessionLog&) = delete;
    SessionLog& operator=(const SessionLog&) = delete;

    // Opens the file for appending; false (with Problem()) when it cannot be written.
    bool Open(const wxString& path);
    // Ends the session's part of the file and closes it; false when the last writes failed.
    bool Close();
    bool IsOpen() const { return m_file != nullptr; }

    const wxString& Path() const { return m_path; }
    const wxString& Problem() const { return m_problem; }

    // The text of one read, in the colours the pane shows it in; line ends as LF, CR LF or a lone CR.
    bool WriteReceived(const StyledText& text);
    // A command the player typed, as the pane echoes it (it ends the line it stands on).
    bool WriteCommand(const wxString& command);
    // A note of the client's own, on a line (or lines) of its own as the pane shows it.
    bool WriteNote(const wxString& note);

private:
    // Whose text it is: the game's in its colours, or the client's in colours of its own.
    enum class Source { Game, Command, Note };
    void WriteText(const wxChar* text, size_t length, const TextColours& colours, Source source);
    void WriteMark(const wxString& html, const wxString& plain);
    void WriteLineStart();
    void EndLine();
    void Put(const wxString& text);
    bool Flush();
    void Fail(const wxString& why);

    Format m_format;
    bool m_timeStamps;
    Clock m_clock;
    wxString m_path;
    wxString m_problem;
    std::FILE* m_file = nullptr;
    TextColours m_colours = ResetColours();   // in force after the last text received
    bool m_atLineStart = true;
    bool m_afterCR = false;         // a CR ended the last write: an LF that follows belongs to it
    std::string m_span;             // HTML: the opening tag of the span open on this line, if any
    std::string m_pending;          // UTF-8 waiting for the next flush
};
