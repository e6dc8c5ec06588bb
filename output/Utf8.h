#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// UTF-8 as this program writes it: for its own stores (any code up to 0x1FFFFF, so that every wxString
// character reads back as it was), and for readers outside it (files, fonts, scripts), which take
// only characters.

inline size_t Utf8Length(uint32_t code)
{
    return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
}

// Writes the UTF-8 of a code up to 0x1FFFFF at out (room for four bytes); returns the end.
inline char* PutUtf8(char* out, uint32_t code)
{
    switch (Utf8Length(code)) {
    case 1:
        *out++ = static_cast<char>(code);
        break;
    case 2:
        *out++ = static_cast<char>(0xC0 | (code >> 6));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
        break;
    case 3:
        *out++ = static_cast<char>(0xE0 | (code >> 12));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
        break;
    default:
        *out++ = static_cast<char>(0xF0 | (code >> 18));
        *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
        break;
    }
    return out;
}

// A wxString character as a character: what is none (a lone surrogate, a value past U+10FFFF) is
// U+FFFD, which readers of UTF-8 take where they would refuse the whole text.
inline uint32_t CharacterCode(wchar_t c)
{
    const auto code = static_cast<uint32_t>(c);   // wchar_t may be signed
    return code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ? 0xFFFD : code;
}

inline void AppendUtf8(std::string& out, wchar_t c)
{
    char bytes[4];
    out.append(bytes, static_cast<size_t>(PutUtf8(bytes, CharacterCode(c)) - bytes));
}
