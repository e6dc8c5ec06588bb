/*
 * Turns a session's text into a plain text or HTML log and appends it to a file. Game text,
 * commands and notes go through WriteText, which ends lines, stamps them and keeps at most one
 * HTML span open; the log's own start and stop marks go through WriteMark. Both only append UTF-8
 * to m_pending, which Flush writes out at the end of each public call. Whether a line has begun,
 * whether a CR came last and which span is open carry over between calls, so text split across
 * reads joins up. A failed write closes the file, and later writes return false until Open
 * succeeds again.
 */
#include "session/SessionLog.h"

#include "text/Utf8.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

std::string Hex(const Rgb& colour)
{
    // Room for "#", six hex digits and the terminating zero, given components of at most 255: 255,
    // 160, 64 becomes "#ffa040".
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.r, colour.g, colour.b);
    return text;
}

const char kHtmlHead[] = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Ombrel session log</title>\n"
                         "<style>body { background: #000; color: #fff; }\n"
                         "pre { font-family: \"Courier New\", monospace; white-space: pre-wrap; }\n"
                         ".time { color: #808080; } .command { color: #96beff; } .note { color: #ffa040; }\n"
                         "</style></head><body>\n";

// The span that shows text in these colours as the pane draws it (inverse and concealed text in the
// colours they are drawn in), or nothing for text in the page's own white on black.
std::string GameSpan(const TextColours& colours)
{
    const Rgb background = colours.Has(TextStyle::Inverse) ? colours.text : colours.background;
    // Concealed text takes the background after the inverse swap, so inverse and concealed
    // together draw both in colours.text.
    const Rgb text = colours.Has(TextStyle::Concealed) ? background
                     : colours.Has(TextStyle::Inverse) ? colours.background
                                                       : colours.text;
    const bool bold = colours.Has(TextStyle::Bold);
    const bool italic = colours.Has(TextStyle::Italic);
    const bool underline = colours.Has(TextStyle::Underline);
    const bool strike = colours.Has(TextStyle::Strike);
    const TextColours page = ResetColours();
    // Compared after the swap, so inverse text whose drawn colours equal the page's needs no span
    // either.
    if (text == page.text && background == page.background && !bold && !italic && !underline && !strike)
        return std::string();
    std::string span = "<span style=\"color: " + Hex(text);
    if (background != page.background) span += "; background-color: " + Hex(background);
    if (bold) span += "; font-weight: bold";
    if (italic) span += "; font-style: italic";
    if (underline || strike) {
        // Both lines share one declaration, because a second text-decoration would override the
        // first.
        span += "; text-decoration:";
        if (underline) span += " underline";
        if (strike) span += " line-through";
    }
    return span + "\">";
}

} // namespace

SessionLog::SessionLog(Format format, bool timeStamps, Clock clock)
    : m_format(format), m_timeStamps(timeStamps), m_clock(std::move(clock))
{
}

SessionLog::~SessionLog() { Close(); }

bool SessionLog::Open(const wxString& path)
{
    // Ends the previous log while m_path still names it; a problem that this reports is cleared
    // below.
    Close();
    m_path = path;
    m_problem.clear();
    // A log holds the player's conversations: one made here is theirs alone (an existing one keeps its mode).
    const int fd = open(path.fn_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    m_file = fd >= 0 ? fdopen(fd, "ab") : nullptr;
    if (!m_file) {
        // When fdopen fails it has not taken over the descriptor, which must still be closed here.
        if (fd >= 0) close(fd);
        m_problem = wxString::Format(_("The log file \"%s\" could not be opened: %s."), path,
                                     wxSysErrorMsgStr(errno));
        return false;
    }
    // The starting position of an append stream is not dependable, so seek to the end before
    // asking whether the file is empty. Only an empty file gets the HTML head; later sessions
    // follow in the same body, which is never closed.
    std::fseek(m_file, 0, SEEK_END);
    const bool empty = std::ftell(m_file) == 0;
    m_colours = ResetColours();
    m_atLineStart = true;
    m_afterCR = false;
    m_span.clear();
    const wxString started = m_clock().Format("%Y-%m-%d %H:%M:%S");
    if (m_format == Format::Html && empty) m_pending += kHtmlHead;
    WriteMark(wxString::Format(_("Log started %s"), started), wxString::Format(_("--- Log started %s ---"), started));
    if (m_format == Format::Html) m_pending += "<pre>";
    return Flush();
}

bool SessionLog::Close()
{
    // With no file open, this repeats the outcome: true if nothing went wrong, false after a
    // failed Open or write.
    if (!m_file) return m_problem.empty();
    if (!m_atLineStart) EndLine();
    const wxString stopped = m_clock().Format("%Y-%m-%d %H:%M:%S");
    if (m_format == Format::Html) m_pending += "</pre>\n";
    WriteMark(wxString::Format(_("Log stopped %s"), stopped), wxString::Format(_("--- Log stopped %s ---"), stopped));
    const bool flushed = Flush();
    // A failed Flush has already closed the file through Fail, and closing it twice would be an
    // error.
    if (!m_file) return false;
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    if (!closed) {
        m_problem = wxString::Format(_("The log file \"%s\" could not be written: %s."), m_path,
                                     wxSysErrorMsgStr(errno));
    }
    return flushed && closed;
}

bool SessionLog::WriteReceived(const StyledText& text)
{
    if (!m_file) return false;
    text.ForEachRun([this](const wxChar* run, size_t length, const TextColours& colours) {
        WriteText(run, length, colours, Source::Game);
    });
    m_colours = text.EndColours();
    return Flush();
}

bool SessionLog::WriteCommand(const wxString& command)
{
    if (!m_file) return false;
    // The command continues an open line: after the prompt "> ", "look" gives "> look". An empty
    // command still ends the line.
    WriteText(command.wx_str(), command.length(), m_colours, Source::Command);
    // The line end that follows is the log's own, so an LF the game sends next counts as a new
    // line end.
    m_afterCR = false;
    EndLine();
    return Flush();
}

// The pane begins a note on a line of its own, ending the game's line left open (a prompt) first.
bool SessionLog::WriteNote(const wxString& note)
{
    if (!m_file) return false;
    if (!m_atLineStart) EndLine();
    WriteText(note.wx_str(), note.length(), m_colours, Source::Note);
    m_afterCR = false;
    // A note that ends in a line break has already ended its line; a second EndLine would leave a
    // blank one.
    if (!m_atLineStart) EndLine();
    return Flush();
}

// Lines end where the pane ends them: at LF, CR LF or a lone CR. Other control characters show nothing
// in the pane and are left out; tabs stay.
void SessionLog::WriteText(const wxChar* text, size_t length, const TextColours& colours, Source source)
{
    const bool html = m_format == Format::Html;
    std::string span;
    if (html) {
        span = source == Source::Command ? "<span class=\"command\">"
               : source == Source::Note  ? "<span class=\"note\">"
                                         : GameSpan(colours);
    }
    bool spanInPlace = false;   // the span is right until the line ends
    for (size_t i = 0; i < length; ++i) {
        const wxChar c = text[i];
        // The CR already ended the line, perhaps in an earlier call: "a\r" followed by "\nb" gives
        // one line end, while "\r\n\n" gives two.
        if (c == '\n' && m_afterCR) {
            m_afterCR = false;
            continue;
        }
        m_afterCR = false;
        if (c == '\n' || c == '\r') {
            EndLine();
            spanInPlace = false;
            m_afterCR = c == '\r';
            continue;
        }
        // Skipped before the line is begun, so a line holding nothing visible gets no time stamp.
        if ((c < 0x20 && c != '\t') || c == 0x7F) continue;
        if (m_atLineStart) WriteLineStart();
        if (!html) {
            AppendUtf8(m_pending, c);
            continue;
        }
        // Compared with the span left open by earlier runs or calls, so text in unchanged colours
        // continues it. When the new span is empty, the old one is just closed and the text stands
        // bare in the page's colours.
        if (!spanInPlace && m_span != span) {
            if (!m_span.empty()) m_pending += "</span>";
            m_pending += span;
            m_span = span;
        }
        spanInPlace = true;
        switch (c) {
        case '<': m_pending += "&lt;"; break;
        case '>': m_pending += "&gt;"; break;
        case '&': m_pending += "&amp;"; break;
        default: AppendUtf8(m_pending, c);
        }
    }
}

// A line of the log's own between sessions, outside the session's text.
void SessionLog::WriteMark(const wxString& html, const wxString& plain)
{
    if (m_format == Format::Html) {
        m_pending += "<p class=\"time\">";
        Put(html);
        m_pending += "</p>\n";
    } else {
        Put(plain);
        m_pending += '\n';
    }
}

void SessionLog::WriteLineStart()
{
    // Cleared even without time stamps, since Close and WriteNote rely on it to know that a line
    // is open.
    m_atLineStart = false;
    if (!m_timeStamps) return;
    const wxString stamp = m_clock().Format("[%H:%M:%S] ");
    if (m_format == Format::Html) {
        m_pending += "<span class=\"time\">";
        Put(stamp);
        m_pending += "</span>";
    } else {
        Put(stamp);
    }
}

void SessionLog::EndLine()
{
    // No span crosses a line end. The next visible character finds m_span empty and opens its span
    // again, after the time stamp, which therefore stays outside the game's colours.
    if (!m_span.empty()) m_pending += "</span>";
    m_span.clear();
    m_pending += '\n';
    m_atLineStart = true;
}

void SessionLog::Put(const wxString& text)
{
    // Escapes like WriteText but leaves line state alone and filters nothing, as it serves only
    // time stamps and marks.
    for (wxChar c : text) {
        if (m_format == Format::Html && (c == '<' || c == '>' || c == '&')) {
            m_pending += c == '<' ? "&lt;" : c == '>' ? "&gt;" : "&amp;";
        } else {
            AppendUtf8(m_pending, c);
        }
    }
}

bool SessionLog::Flush()
{
    if (!m_file) return false;
    const size_t written = std::fwrite(m_pending.data(), 1, m_pending.size(), m_file);
    // fwrite may merely fill the stream's buffer, so a full disk can show up first in fflush; both
    // must succeed.
    const bool ok = written == m_pending.size() && std::fflush(m_file) == 0;
    m_pending.clear();
    if (!ok) Fail(wxSysErrorMsgStr(errno));
    return ok;
}

void SessionLog::Fail(const wxString& why)
{
    m_problem = wxString::Format(_("The log file \"%s\" could not be written: %s. Logging has stopped."), m_path,
                                 why);
    // Needs an open file. Clearing m_file is what stops later writes, and the problem set above
    // makes a later Close return false.
    std::fclose(m_file);
    m_file = nullptr;
    m_pending.clear();
}
