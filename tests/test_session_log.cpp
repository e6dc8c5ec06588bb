// Session logs: the text the pane shows, as plain text or HTML in its colours.
#include "output/OutputView.h"
#include "output/colourise.h"
#include "session/SessionLog.h"
#include "text/CustomPalette.h"
#include "tests/support/WxTestSupport.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/frame.h>
#include <wx/regex.h>

#include <sys/stat.h>

using testsupport::TempDir;

namespace {

// Reads in blocks of up to 4096 bytes until Read returns 0. The bytes are kept as they are, so
// tests can compare line ends and UTF-8 exactly.
std::string ReadFile(const wxString& path)
{
    wxFFile file(path, "rb");
    std::string bytes;
    char buffer[4096];
    size_t count;
    while ((count = file.Read(buffer, sizeof buffer)) > 0) bytes.append(buffer, count);
    return bytes;
}

// Passes the length explicitly, so a NUL byte inside the log would not cut the text short.
wxString FromUtf8(const std::string& bytes) { return wxString::FromUTF8(bytes.data(), bytes.size()); }

// Text as gtest prints it readably.
std::string U(const wxString& text) { return std::string(text.utf8_str()); }

// Text with no colours, as the game session hands it over.
StyledText Plain(const wxString& text)
{
    // The parser lives for one call, so no colour or half-read escape sequence carries over from
    // one Plain text to the next.
    AnsiParser parser;
    StyledText styled;
    styled.Parse(parser, text);
    return styled;
}

// A clock that stands still at a known time.
SessionLog::Clock FixedClock(int hour, int minute, int second)
{
    // The three numbers are captured by copy, so the clock stays valid after this function
    // returns. Start and stop lines then bear the same time and can be written out literally in
    // the expected text.
    return [=] { return wxDateTime(16, wxDateTime::Dec, 2026, hour, minute, second); };
}

// Reads of a session as the receive path hands them over: colours cut across reads, line ends of every
// kind (a CR LF cut between reads too), characters that need escaping in HTML, and a prompt left open.
const std::vector<wxString> kReads = {
    "Welcome to \x1b[1;31mthe <Red> & Dead\x1b[0m\r\n",
    "\x1b[32mgreen on\x1b[44m blue\x1b[0m plain\r",
    "\nnext\rline after a lone CR\n\x1b[33m",
    "yellow\tand a tab\x07\n",
    wxString::FromUTF8("Ünïcödé \x1b[35m世界\x1b[0m\n"),
    "\x1b[1;36mcyan\x1b[0m> ",
};

// The pane as the player sees it, with the colours of each character; the same reads go to the log.
struct PaneAndLog
{
    explicit PaneAndLog(SessionLog::Format format, bool stamps, const wxString& path)
        : frame(new wxFrame(nullptr, wxID_ANY, "log")), pane(new OutputView(frame)), log(format, stamps,
                                                                                         FixedClock(21, 5, 9))
    {
        // Has to be set before text arrives, since the default style applies to what is appended
        // later. The HTML test counts on white on black as the sign of text without a colour of
        // its own.
        pane->SetDefaultStyle(wxTextAttr(*wxWHITE, *wxBLACK));
        EXPECT_TRUE(log.Open(path)) << log.Problem();
    }
    // Destroying the frame takes its child pane with it, so the pane is not deleted separately.
    ~PaneAndLog() { frame->Destroy(); }

    // A read as the game session hands it to both: read into its colours once.
    void Receive(const wxString& text)
    {
        // Starts from the colours the previous read ended in. The third of kReads ends with
        // \x1b[33m and the fourth has no escape of its own, so "yellow" gets its colour only
        // through the parser kept between calls.
        StyledText styled(parser.Colours());
        styled.Parse(parser, text);
        Colourise(styled, pane);
        EXPECT_TRUE(log.WriteReceived(styled));
    }
    void Type(const wxString& command)
    {
        // The command is echoed straight after whatever stands in the pane, so it joins an open
        // prompt: "cyan> " becomes "cyan> look". The log must do the same for the two texts to
        // match.
        pane->AppendText(command + "\n");
        EXPECT_TRUE(log.WriteCommand(command));
    }

    // Declared before the pane because members are initialised in the order of declaration, and
    // the pane needs its parent frame.
    wxFrame* frame;
    OutputView* pane;
    SessionLog log;
    AnsiParser parser;
};

// The text of an HTML log's <pre> blocks with the colour of each character ("" for the page's own).
struct HtmlText
{
    // Runs in parallel with colours: ReadHtml adds one entry to each per character, so the same
    // index serves both.
    wxString text;
    std::vector<wxString> colours;
};

// Walks the page once, taking either a whole tag or one character at a time. Tags change the
// current state, and characters inside <pre> are stored with the colour in force. A closing span
// clears the colour instead of returning to an outer one, so it suits spans that are not nested.
HtmlText ReadHtml(const wxString& html)
{
    HtmlText out;
    wxString colour;
    bool inPre = false;
    for (size_t i = 0; i < html.length();) {
        if (html[i] == '<') {
            const size_t end = html.find('>', i);
            const wxString tag = html.Mid(i, end - i + 1);
            if (tag == "<pre>") inPre = true;
            if (tag == "</pre>") inPre = false;
            // The pattern would also fit inside "background-color: #...", but the first match
            // counts, and the logged styles put the text colour first. It accepts lower-case
            // digits only, which is why Hex lowers its result.
            wxRegEx style("color: (#[0-9a-f]{6})");
            // A span without a colour is remembered by its whole tag, which lets a test recognise
            // a typed command by its class.
            if (tag.StartsWith("<span")) colour = style.Matches(tag) ? style.GetMatch(tag, 1) : wxString(tag);
            if (tag == "</span>") colour.clear();
            i = end + 1;
            continue;
        }
        wxString c = html[i];
        size_t length = 1;
        // Turns an escaped character back into one character and skips the whole entity: "&lt;"
        // adds "<" and moves on by 4. What was skipped is not looked at again, so "&amp;lt;" gives
        // the text "&lt;" and not "<".
        for (const char* entity : {"&lt;", "&gt;", "&amp;"}) {
            if (html.Mid(i).StartsWith(entity)) {
                c = entity[1] == 'l' ? "<" : entity[1] == 'g' ? ">" : "&";
                length = strlen(entity);
            }
        }
        // Leaves out the page head and the start and stop lines, which stand outside <pre> and
        // have no counterpart in the pane. Line ends get an empty colour, since a colour cannot be
        // seen on them.
        if (inPre) {
            out.text += c;
            out.colours.push_back(c == "\n" ? wxString() : colour);
        }
        i += length;
    }
    return out;
}

wxString Hex(const wxColour& colour) { return colour.GetAsString(wxC2S_HTML_SYNTAX).Lower(); }

} // namespace

TEST(SessionLog, PlainTextIsWhatThePaneShows)
{
    TempDir dir;
    const wxString path = dir.File("session.txt");
    {
        PaneAndLog session(SessionLog::Format::PlainText, false, path);
        for (const wxString& read : kReads) session.Receive(read);
        session.Type("look");
        session.Receive("You see nothing.\n");
        // The log is closed before it is read, because closing writes the stop line checked below.
        EXPECT_TRUE(session.log.Close());

        const wxString logged = FromUtf8(ReadFile(path));
        const wxString header = "--- Log started 2026-12-16 21:05:09 ---\n";
        const wxString footer = "--- Log stopped 2026-12-16 21:05:09 ---\n";
        ASSERT_TRUE(logged.StartsWith(header)) << logged;
        ASSERT_TRUE(logged.EndsWith(footer)) << logged;
        wxString shown = session.pane->GetValue();
        shown.Replace("\x07", "");   // a bell shows nothing, and a log file is no place for it
        // Compares what lies between the start and stop lines, converted to UTF-8 so that a
        // failure prints legibly.
        EXPECT_EQ(U(logged.Mid(header.length(), logged.length() - header.length() - footer.length())), U(shown));
    }
}

TEST(SessionLog, HtmlHasThePanesTextAndColours)
{
    TempDir dir;
    const wxString path = dir.File("session.html");
    PaneAndLog session(SessionLog::Format::Html, false, path);
    for (const wxString& read : kReads) session.Receive(read);
    session.Type("say <b>hi</b> & bye");
    EXPECT_TRUE(session.log.Close());

    const wxString html = FromUtf8(ReadFile(path));
    EXPECT_TRUE(html.StartsWith("<!DOCTYPE html>")) << html;
    EXPECT_TRUE(html.Contains("<meta charset=\"utf-8\">"));
    EXPECT_FALSE(html.Contains("\x1b"));
    EXPECT_FALSE(html.Contains("<b>"));   // the player's text is text, not markup

    const HtmlText read = ReadHtml(html);
    wxString shown = session.pane->GetValue();
    shown.Replace("\x07", "");
    // Stops the test on a difference, as the loop below pairs characters by position and would
    // compare unrelated ones.
    ASSERT_EQ(U(read.text), U(shown));

    // Every character of server text has the colour it has in the pane; the typed command has its own.
    const long commandStart = session.pane->GetValue().Find("say <b>");
    // Counts characters in the pane, while i counts those in the log. They drift apart by one at
    // each bell, which the pane's text holds and the log leaves out.
    long position = 0;
    for (size_t i = 0; i < read.text.length(); ++i, ++position) {
        // After "and a tab" the log is at its line end while the pane is still at the bell, so
        // position takes one extra step to line up again.
        if (session.pane->GetRange(position, position + 1) == "\x07") ++position;
        if (read.text[i] == '\n') continue;
        wxTextAttr style;
        ASSERT_TRUE(session.pane->GetStyle(position, style));
        // The command was the last thing added, so everything from its start onwards belongs to
        // it. commandStart is a pane position and must be compared with position, not with i.
        if (position >= commandStart) {
            EXPECT_EQ(read.colours[i], "<span class=\"command\">");
            continue;
        }
        const wxString paneColour = Hex(style.GetTextColour());
        // White on black is the page's own look and is logged without a span, hence the empty
        // string. White on another background would still need its colour named.
        const wxString expected = paneColour == "#ffffff" && style.GetBackgroundColour() == *wxBLACK
                                      ? wxString()
                                      : paneColour;
        EXPECT_EQ(read.colours[i], expected) << "at " << i << " '" << wxString(read.text[i]).utf8_str().data() << "'";
    }
    EXPECT_TRUE(html.Contains("background-color: #")) << "the blue background is kept";
}

TEST(SessionLog, TimeStampsBeginEachLineAndAppendingKeepsTheOldSession)
{
    TempDir dir;
    const wxString path = dir.File("session.txt");
    int seconds = 0;
    // Each call moves on one second, so the expected text also shows how often the log asks for
    // the time. The counter is captured by reference and carries on into the second round, which
    // starts at 10:00:06. The remainder keeps the seconds within 0 to 59.
    auto clock = [&] { return wxDateTime(16, wxDateTime::Dec, 2026, 10, 0, seconds++ % 60); };
    for (int round = 0; round < 2; ++round) {
        SessionLog log(SessionLog::Format::PlainText, true, clock);
        ASSERT_TRUE(log.Open(path)) << log.Problem();
        // The empty line gets no stamp and uses up no second. "tw" opens a line stamped 10:00:02,
        // and the "o" of the next read continues it without a second stamp.
        log.WriteReceived(Plain("one\r\n\r\ntw"));
        log.WriteReceived(Plain("o\n> "));
        log.WriteCommand("north");
        // Leaves the line open, so that Close has to end it before writing the stop line.
        log.WriteReceived(Plain("prompt without end"));
        EXPECT_TRUE(log.Close());
    }
    EXPECT_EQ(ReadFile(path), "--- Log started 2026-12-16 10:00:00 ---\n"
                              "[10:00:01] one\n"
                              "\n"
                              "[10:00:02] two\n"
                              "[10:00:03] > north\n"
                              "[10:00:04] prompt without end\n"
                              "--- Log stopped 2026-12-16 10:00:05 ---\n"
                              "--- Log started 2026-12-16 10:00:06 ---\n"
                              "[10:00:07] one\n"
                              "\n"
                              "[10:00:08] two\n"
                              "[10:00:09] > north\n"
                              "[10:00:10] prompt without end\n"
                              "--- Log stopped 2026-12-16 10:00:11 ---\n");
}

// What the pane draws differently is told apart in the HTML log too: attributes, inverse and concealed text
// in the colours they are drawn in, and the player's own colours.
TEST(SessionLog, HtmlKeepsAttributesInverseAndThePlayersColours)
{
    struct Case
    {
        const char* received;
        const char* logged;
    };
    // With entry 1 changed to #123456, red on blue inverted swaps to text #0000bb on #123456, and
    // concealed text takes the background's #0000bb for both. White is named wherever a span is
    // needed for another attribute.
    const Case cases[] = {
        {"\x1b[4munder\x1b[24m plain",
         "<span style=\"color: #ffffff; text-decoration: underline\">under</span> plain"},
        {"\x1b[3;9mitalic struck", "<span style=\"color: #ffffff; font-style: italic; text-decoration: line-through\">"
                                   "italic struck</span>"},
        {"\x1b[1;4;9mbold both",
         "<span style=\"color: #ffffff; font-weight: bold; text-decoration: underline line-through\">bold both</span>"},
        {"\x1b[7minverse", "<span style=\"color: #000000; background-color: #ffffff\">inverse</span>"},
        {"\x1b[31;44;7mred on blue inverted",
         "<span style=\"color: #0000bb; background-color: #123456\">red on blue inverted</span>"},
        {"\x1b[31;44;8mhidden", "<span style=\"color: #0000bb; background-color: #0000bb\">hidden</span>"},
        {"\x1b[31mred", "<span style=\"color: #123456\">red</span>"},
        {"\x1b[38;2;1;2;3mtrue colour", "<span style=\"color: #010203\">true colour</span>"},
    };
    CustomPalette chosen = CustomPalette::Standard();
    chosen[CustomPalette::DarkEntry(1)] = Rgb{0x12, 0x34, 0x56};
    chosen.SetChosen(CustomPalette::DarkEntry(1), true);
    const AnsiPalette custom = AnsiPalette::Custom(chosen);
    const Rgb blue = custom.Background(4);
    // Checked first, so that a change to the palette's blue shows up here and not as a puzzling
    // mismatch in the inverse and concealed cases.
    ASSERT_EQ(Hex(wxColour(blue.r, blue.g, blue.b)), "#0000bb") << "the table's blue";

    TempDir dir;
    for (const Case& each : cases) {
        const wxString path = dir.File("case.html");
        // The cases share one file name and opening an existing log appends to it, so the previous
        // case's file has to go first.
        wxRemoveFile(path);
        SessionLog log(SessionLog::Format::Html, false, FixedClock(21, 5, 9));
        ASSERT_TRUE(log.Open(path)) << log.Problem();
        // The game session reads the game's text in the player's colours.
        AnsiParser parser(ResetColours(), custom);
        StyledText styled;
        // The reset before the line end closes the span there, which puts the newline outside it
        // as the expected text has it.
        styled.Parse(parser, wxString::FromUTF8(each.received) + "\x1b[0m\n");
        log.WriteReceived(styled);
        EXPECT_TRUE(log.Close());
        // Including both <pre> tags ties down the whole block, so a stray span or extra text
        // before or after the case fails too.
        EXPECT_TRUE(FromUtf8(ReadFile(path)).Contains(wxString("<pre>") + each.logged + "\n</pre>"))
            << each.received << "\n" << ReadFile(path);
    }
}

// The client's notes stand on lines of their own (a prompt left open ends first), in the notes' own colour
// in HTML; the log says when it started and stopped.
TEST(SessionLog, NotesStandOnTheirOwnLinesBetweenTheStartAndTheStop)
{
    TempDir dir;
    for (const auto format : {SessionLog::Format::PlainText, SessionLog::Format::Html}) {
        const bool html = format == SessionLog::Format::Html;
        const wxString path = dir.File(html ? "notes.html" : "notes.txt");
        SessionLog log(format, false, FixedClock(21, 5, 9));
        ASSERT_TRUE(log.Open(path)) << log.Problem();
        EXPECT_TRUE(log.WriteNote("Connected to 127.0.0.1:4201."));
        // "Name> " is left without a line end. The note that follows must end that line first,
        // which gives "Name> \n" in the expected text.
        log.WriteReceived(Plain("Welcome\r\nName> "));
        EXPECT_TRUE(log.WriteNote("Connection closed by the server."));
        EXPECT_TRUE(log.Close());
        const std::string logged = ReadFile(path);
        const std::string expected =
            html ? "<p class=\"time\">Log started 2026-12-16 21:05:09</p>\n<pre>"
                   "<span class=\"note\">Connected to 127.0.0.1:4201.</span>\n"
                   "Welcome\n"
                   "Name&gt; \n"
                   "<span class=\"note\">Connection closed by the server.</span>\n"
                   "</pre>\n<p class=\"time\">Log stopped 2026-12-16 21:05:09</p>\n"
                 : "--- Log started 2026-12-16 21:05:09 ---\n"
                   "Connected to 127.0.0.1:4201.\n"
                   "Welcome\n"
                   "Name> \n"
                   "Connection closed by the server.\n"
                   "--- Log stopped 2026-12-16 21:05:09 ---\n";
        // Guards the subtraction below: with a shorter log the unsigned result would wrap round
        // and substr would throw.
        ASSERT_GE(logged.size(), expected.size());
        // Only the end is compared, since an HTML log begins with a page head that is not spelled
        // out here.
        EXPECT_EQ(logged.substr(logged.size() - expected.size()), expected);
        if (html) {
            EXPECT_NE(logged.find(".note { color: #ffa040; }"), std::string::npos) << "as the pane shows them";
        }
    }
}

TEST(SessionLog, ANewLogIsThePlayersAloneAndAnOldOneKeepsItsMode)
{
    // Under this mask an ordinarily created file would get 0644 (0666 without 022), so finding
    // 0600 shows that the log itself narrows the mode.
    testsupport::ScopedUmask permissive(022);
    TempDir dir;
    for (const auto format : {SessionLog::Format::PlainText, SessionLog::Format::Html}) {
        const wxString path = dir.File(format == SessionLog::Format::Html ? "new.html" : "new.txt");
        SessionLog log(format, false);
        ASSERT_TRUE(log.Open(path)) << log.Problem();
        EXPECT_TRUE(log.Close());
        EXPECT_EQ(testsupport::PermissionsOf(path), 0600);
    }
    const wxString old = dir.File("old.txt");
    // The temporary file object is gone at the end of this statement, so the text is on disk and
    // the file closed before the log opens it.
    wxFFile(old, "w").Write("an evening\n");
    // 0640 differs from both the 0600 of a new log and the 0644 the mask would give, so either
    // kind of change would be noticed.
    ASSERT_EQ(chmod(old.fn_str(), 0640), 0);
    SessionLog log(SessionLog::Format::PlainText, false);
    ASSERT_TRUE(log.Open(old)) << log.Problem();
    EXPECT_TRUE(log.Close());
    EXPECT_EQ(testsupport::PermissionsOf(old), 0640);
    // Searching backwards from position 0 can match only at the very start, which shows that the
    // old text was neither overwritten nor moved.
    EXPECT_TRUE(ReadFile(old).rfind("an evening\n", 0) == 0);
}

TEST(SessionLog, AFileThatCannotBeWrittenIsNamedAndLoggingStops)
{
    TempDir dir;
    {
        SessionLog log(SessionLog::Format::PlainText, false);
        const wxString missing = dir.File("no such folder/session.txt");
        // The missing folder is not created. Open fails, the problem names the full path, and
        // later writes return false.
        EXPECT_FALSE(log.Open(missing));
        EXPECT_FALSE(log.IsOpen());
        EXPECT_TRUE(log.Problem().Contains(missing)) << log.Problem();
        EXPECT_FALSE(log.WriteReceived(Plain("text")));
    }
    {
        SessionLog log(SessionLog::Format::PlainText, false);
        EXPECT_FALSE(log.Open(dir.Path()));   // a folder
        EXPECT_TRUE(log.Problem().Contains(dir.Path())) << log.Problem();
    }
    {
        // A full disk: the file opens, the first write fails.
        SessionLog log(SessionLog::Format::Html, true);
        // Writes to this Linux device fail for lack of space although opening it succeeds. Open
        // can report that only because it writes the beginning of the page out to the file itself,
        // without leaving it in a buffer.
        EXPECT_FALSE(log.Open("/dev/full"));
        EXPECT_FALSE(log.IsOpen());
        EXPECT_TRUE(log.Problem().Contains("/dev/full")) << log.Problem();
        EXPECT_TRUE(log.Problem().Contains("Logging has stopped")) << log.Problem();
        // After the failure the log counts as closed, and writing to it or closing it returns
        // false.
        EXPECT_FALSE(log.WriteReceived(Plain("more")));
        EXPECT_FALSE(log.WriteCommand("look"));
        EXPECT_FALSE(log.Close());
    }
}
