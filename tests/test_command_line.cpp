/*
 * Checks how typed or pasted text becomes lines, game commands and client commands, and how the
 * password of a login is hidden before the text is shown or kept. Apart from the help text, the
 * cases are tables: a loop passes one row at a time to the function under test and compares the
 * result with the row. SCOPED_TRACE names the row in a failure, and the EXPECT checks let the
 * remaining rows run. The rows share no state, so their order does not matter. Text outside ASCII
 * is written as UTF-8 bytes and has to go through wxString::FromUTF8 on the way in.
 */
#include "session/CommandLine.h"
#include "session/LoginPasswordMask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Utf8(const std::vector<wxString>& parts)
{
    std::vector<std::string> out;
    // The buffer from utf8_str() is a temporary, so its bytes must be copied into the string
    // within this statement. The copy stops at the first NUL.
    for (const wxString& part : parts) out.emplace_back(part.utf8_str().data());
    return out;
}

} // namespace

// CR LF counts as one line end, but LF CR as two, so "a\n\rb" gives "a", "" and "b". The last
// element is what follows the final line end, so "say one\n" gives two lines, the second empty;
// even empty text gives one line.
TEST(CommandLine, PastedTextIsCutAtEveryKindOfLineEnd)
{
    const struct {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"look", {"look"}},
        {"n\ne\r\ns\rw", {"n", "e", "s", "w"}},
        {"say one\n", {"say one", ""}},
        {"\n\nsay", {"", "", "say"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"", {""}},
        {"caf\xc3\xa9\nth\xc3\xa9", {"caf\xc3\xa9", "th\xc3\xa9"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Utf8(SplitPastedLines(wxString::FromUTF8(c.text))), c.lines);
    }
}

// Separators are paired from the left: in "say a;;;n" the first two become one ";" and the third
// splits, giving "say a;" and "n". Empty pieces are dropped, so ";" alone gives no command at all,
// while spaces around a command are kept.
TEST(CommandLine, SplitsAtTheSeparatorAndADoubledSeparatorIsTheCharacter)
{
    const struct {
        const char* line;
        const char* separator;
        std::vector<std::string> commands;
    } cases[] = {
        {"n;e;s", ";", {"n", "e", "s"}},
        {"say hi;; bye", ";", {"say hi; bye"}},
        {"say a;;;n", ";", {"say a;", "n"}},
        {"say ;;;;", ";", {"say ;;"}},
        {"n;;", ";", {"n;"}},
        {";n;", ";", {"n"}},
        {"n;;;", ";", {"n;"}},
        {";", ";", {}},
        {"", ";", {""}},                      // Enter on an empty field: one empty line for the game
        {"n;e", "", {"n;e"}},                 // no separator: no split
        {"get all|put all in bag", "|", {"get all", "put all in bag"}},
        {"  spaced ; kept  ", ";", {"  spaced ", " kept  "}},
        {"caf\xc3\xa9\xc2\xa7tea", "\xc2\xa7", {"caf\xc3\xa9", "tea"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The separator needs the UTF-8 conversion too: "\xc2\xa7" is two bytes but a single
        // character.
        EXPECT_EQ(Utf8(SplitCommands(wxString::FromUTF8(c.line), wxString::FromUTF8(c.separator))), c.commands);
    }
}

// Command words match in either case and may be shortened, even to one letter as in "#d". A
// rejected command leaves host, port and text empty, so a caller finds no half-read address in
// "#connect mud".
TEST(CommandLine, ClientCommandsAreRecognisedAndBadOnesExplained)
{
    using K = ClientCommand::Kind;
    const struct {
        const char* line;
        const char* commandChar;
        K kind;
        const char* host;
        const char* port;
        const char* text;
        const char* errorMentions;
    } cases[] = {
        {"#connect mud.example.org 4000", "#", K::Connect, "mud.example.org", "4000", "", ""},
        {"#CONNECT  127.0.0.1   telnet ", "#", K::Connect, "127.0.0.1", "telnet", "", ""},
        {"#co mud 23", "#", K::Connect, "mud", "23", "", ""},
        {"#disconnect", "#", K::Disconnect, "", "", "", ""},
        {"#dis", "#", K::Disconnect, "", "", "", ""},
        {"#filter tells you", "#", K::Filter, "", "", "tells you", ""},
        {"#filter", "#", K::Filter, "", "", "", ""},
        {"#help", "#", K::Help, "", "", "", ""},
        {"/help", "/", K::Help, "", "", "", ""},
        {"##hash tag", "#", K::Literal, "", "", "#hash tag", ""},
        {"say #help", "#", K::NotACommand, "", "", "", ""},
        {"#help", "", K::NotACommand, "", "", "", ""},   // no command character: everything goes to the game
        {"", "#", K::NotACommand, "", "", "", ""},
        {"#connect mud", "#", K::Invalid, "", "", "", "connect HOST PORT"},
        {"#connect mud 23 extra", "#", K::Invalid, "", "", "", "connect HOST PORT"},
        {"#disconnect now", "#", K::Invalid, "", "", "", "#disconnect"},
        {"#dance", "#", K::Invalid, "", "", "", "#dance"},
        {"#", "#", K::Invalid, "", "", "", "#help"},
        {"#d", "#", K::Disconnect, "", "", "", ""},
        {"#c", "#", K::Connect, "", "", "", "connect HOST PORT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const ClientCommand command = ParseClientCommand(wxString::FromUTF8(c.line), c.commandChar);
        // A row that names an error text expects Invalid whatever its kind column says: "#c" is
        // listed as Connect but must fail for want of a host and port.
        const K expected = std::string(c.errorMentions).empty() ? c.kind : K::Invalid;
        EXPECT_EQ(command.kind, expected) << command.error.utf8_str().data();
        EXPECT_EQ(command.host, c.host);
        EXPECT_EQ(command.port, c.port);
        EXPECT_EQ(command.text, c.text);
        if (expected == K::Invalid) {
            // Only a part of the message is looked for, so its wording can change as long as it
            // still mentions the usage or the command.
            EXPECT_NE(command.error.Find(c.errorMentions), wxNOT_FOUND) << command.error.utf8_str().data();
        }
    }
}

TEST(CommandLine, HelpListsEveryCommandWithTheCommandCharacter)
{
    // Passing "/" rather than "#" shows that the character is filled in; "//TEXT" is the doubled
    // form that sends a literal one.
    const wxString help = ClientCommandHelp("/");
    for (const char* usage : {"/connect HOST PORT", "/disconnect", "/filter TEXT", "/help", "//TEXT"}) {
        EXPECT_NE(help.Find(usage), wxNOT_FOUND) << usage;
    }
}

// The mask is eight asterisks whatever the password's length: "x" and "potrzebie" look the same.
// Spacing and letter case around it stay as typed. "ch" and "cd" count as logins only with exactly
// a name and one more word, so "ch public hello there" is left alone.
TEST(LoginPasswordMask, HidesThePasswordOfALoginTypedByHandAndNothingElse)
{
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"connect Wizard potrzebie", "connect Wizard ********"},
        {"CONNECT wizard x", "CONNECT wizard ********"},
        {"  connect\tWizard   potrzebie  ", "  connect\tWizard   ********  "},
        {"connect \"Sir Robin\" run away", "connect \"Sir Robin\" ********"},   // the rest of the line
        {"connect \"Sir Robin run away", "connect ********"},                  // unclosed: all of it
        {"create Newbie s3cret", "create Newbie ********"},
        {"ch Wizard potrzebie", "ch Wizard ********"},
        {"cd Wizard potrzebie", "cd Wizard ********"},
        {"connect caf\xc3\xa9 m\xc3\xb8t", "connect caf\xc3\xa9 ********"},
        // Not logins: no password, another command, or "ch" and "cd" in another shape.
        {"connect Guest", "connect Guest"},
        {"connect", "connect"},
        {"connect   ", "connect   "},
        {"connected players", "connected players"},
        {"say connect Wizard potrzebie", "say connect Wizard potrzebie"},
        {"ch public hello there", "ch public hello there"},
        {"cd ..", "cd .."},
        {"look", "look"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(MaskLoginPassword(wxString::FromUTF8(c.typed)).utf8_string(), c.shown);
    }
}

// Unlike SplitCommands, masking gives back the whole line with its separators, doubled ones
// included. A password ends at the next separator; with no separator set it runs to the end of the
// line, so ";look" is hidden with it.
TEST(LoginPasswordMask, ALineOfSeveralCommandsIsMaskedCommandByCommand)
{
    const struct {
        const char* typed;
        const char* separator;
        const char* kept;
    } cases[] = {
        {"look;connect Wizard potrzebie;say hi;; there", ";", "look;connect Wizard ********;say hi;; there"},
        {"connect Wizard potrzebie;look", ";", "connect Wizard ********;look"},
        {"connect Wizard potrzebie;look", "", "connect Wizard ********"},   // one command: all of it
        {"n;;e;s", ";", "n;;e;s"},                                          // kept as typed
        {";n;", ";", ";n;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(MaskLoginPasswords(c.typed, c.separator).utf8_string(), c.kept);
    }
}
