#pragma once

#include <wx/string.h>

#include <vector>

// The commands one typed line holds, in the order they are sent. With an empty separator the line is
// one command. Otherwise the line is split at each separator, and a doubled separator stands for the
// character itself ("say hi;; bye" with ";" is one command, "say hi; bye"). Parts left empty by the
// splitting are dropped, so "n;;" and ";n" do not send blank lines; a line typed empty stays one empty
// command, which games read as "press return".
std::vector<wxString> SplitCommands(const wxString& line, const wxString& separator);

// Pasted text cut at its line ends (CR LF, LF or CR): every line but the last was ended; the last is
// what follows the last line end, possibly empty.
std::vector<wxString> SplitPastedLines(const wxString& text);

// A line addressed to the client itself: it starts with the command character and is never sent.
struct ClientCommand
{
    enum Kind
    {
        NotACommand,   // an ordinary line for the game (also when the command character is empty)
        Literal,       // the command character doubled: the rest of the line goes to the game in `text`
        Connect,       // `host` and `port`
        Disconnect,
        Filter,        // opens a filter window on `text` (may be empty: everything)
        Help,
        Invalid,       // `error` says what is wrong, for the player
    };
    Kind kind = NotACommand;
    wxString host;
    wxString port;
    wxString text;
    wxString error;
};

// Reads a typed line as a client command when it starts with commandChar. The command's name is not
// case-sensitive and may be shortened to the first letters that tell it apart; ports are checked by
// the caller (a number or a service name).
ClientCommand ParseClientCommand(const wxString& line, const wxString& commandChar);

// What help lists, one command a line, with the command character in front.
wxString ClientCommandHelp(const wxString& commandChar);
