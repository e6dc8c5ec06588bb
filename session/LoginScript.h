#pragma once

#include <wx/string.h>

#include <vector>

// Logs a character in: the character's login text with {name} and {password} filled in, sent line by
// line. A login of one line goes out as soon as the connection is made (MUSH and MUX games read
// "connect Name Password" at once); a login of several lines is for games that ask on prompts of their
// own ("By what name..." then "Password:"), so each line waits for the next prompt the game sends.
//
// The filled-in values never bring line ends of their own: a name or password holding one would
// otherwise send a command of its own. Any other "{word}" stays as it is.
class LoginScript
{
public:
    LoginScript() = default;
    LoginScript(const wxString& login, const wxString& name, const wxString& password);

    // Whether the text asks for the password, so that one must be found before connecting.
    static bool UsesPassword(const wxString& login);

    // What to send now that the connection is made.
    std::vector<wxString> OnConnected();
    // What to send now that the game has shown a prompt (nothing when the login is over).
    std::vector<wxString> OnPrompt();

    bool Finished() const { return m_next >= m_lines.size(); }
    // Forgets the lines, and so the password, for good.
    void Cancel();

private:
    std::vector<wxString> TakeNext();

    std::vector<wxString> m_lines;
    size_t m_next = 0;
};
