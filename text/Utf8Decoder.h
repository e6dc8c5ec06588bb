#pragma once

#include <wx/string.h>

#include <cstddef>
#include <string>

// Reads received bytes as characters: every well-formed UTF-8 sequence is one character, and any
// other byte is the ISO-8859-1 character of that value, so games that send Latin-1 still read right.
// A sequence cut at the end of a read is held back and joined with the next read: decoding a stream
// in pieces gives the same characters as decoding it whole.
class Utf8Decoder
{
public:
    // Appends the characters of bytes to text.
    void Decode(const char* bytes, size_t count, wxString& text);
    // Appends what is held back, as ISO-8859-1: the stream has ended.
    void Flush(wxString& text);
    void Reset();

    // Whether a well-formed multi-byte sequence has been read since the last Reset.
    bool SawMultiByte() const { return m_sawMultiByte; }

private:
    // Decodes one character starting at in; returns its length in bytes, or 0 when the bytes end
    // before the sequence does.
    size_t DecodeOne(const unsigned char* in, const unsigned char* end, wchar_t& out);

    unsigned char m_held[4] = {};
    size_t m_heldCount = 0;
    bool m_sawMultiByte = false;
    std::wstring m_out;   // reused for each read
};
