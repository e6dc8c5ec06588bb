#pragma once

#include <cstddef>
#include <string>

// The character sets a server offers in a CHARSET REQUEST (RFC 2066): an optional "[TTABLE]" with its
// version byte, then a separator and the names, each after a separator. Read in pieces, as a list may
// be longer than any subnegotiation is held whole, in constant memory: all that is kept is the name
// UTF-8 was first offered under.
class CharsetRequest
{
public:
    // A new request: its data after the REQUEST byte follows through Add.
    void Start();
    void Add(const char* data, std::size_t size);
    // The request has ended: the name UTF-8 was offered under, empty when it was not offered.
    std::string Finish();

private:
    // The first bytes are known to be a translation table or not.
    void EndOfStart();
    // One byte of the list after the translation table.
    void Take(char byte);
    void EndName();

    static constexpr std::size_t kTableLength = 9;   // "[TTABLE]" and its version byte
    static constexpr std::size_t kLongestName = 5;   // "UTF-8"

    std::string m_start;          // the first bytes, until they are known to be a table or not
    bool m_pastStart = false;
    bool m_haveSeparator = false;
    char m_separator = 0;
    std::string m_name;           // the name being read, while it may still be UTF-8
    bool m_nameTooLong = false;
    std::string m_utf8;
};
