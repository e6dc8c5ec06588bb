#pragma once

#include <cstddef>
#include <cwchar>
#include <cstdint>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// When the eight characters at in are ASCII, writes them at out, a byte each, and says so.
inline bool AsciiBlock(const wchar_t* in, char* out)
{
#if defined(__SSE2__) && WCHAR_MAX > 0xFFFF
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4));
    const __m128i above = _mm_and_si128(_mm_or_si128(low, high), _mm_set1_epi32(~0x7F));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(above, _mm_setzero_si128())) != 0xFFFF) return false;
    const __m128i words = _mm_packs_epi32(low, high);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(words, words));
    return true;
#else
    uint32_t any = 0;
    for (size_t k = 0; k < 8; ++k) any |= static_cast<uint32_t>(in[k]);
    if (any >= 0x80) return false;
    for (size_t k = 0; k < 8; ++k) out[k] = static_cast<char>(in[k]);
    return true;
#endif
}

// Writes characters as UTF-8 at out, which has room for four bytes a character (what is no character
// as U+FFFD); returns the end. Scripts see every received line this way: runs of ASCII, most text, are
// copied a byte a character in blocks the compiler makes wide.
inline char* PutUtf8(char* out, const wchar_t* in, size_t length)
{
    constexpr size_t kBlock = 8;
    for (size_t i = 0; i < length;) {
        if (i + kBlock <= length && AsciiBlock(in + i, out)) {
            out += kBlock;
            i += kBlock;
            continue;
        }
        const auto c = static_cast<uint32_t>(in[i++]);
        if (c < 0x80)
            *out++ = static_cast<char>(c);
        else
            out = PutUtf8(out, CharacterCode(static_cast<wchar_t>(c)));
    }
    return out;
}

inline void AppendUtf8(std::string& out, const wchar_t* in, size_t length)
{
    const size_t at = out.size();
    out.resize(at + length * 4);
    out.resize(static_cast<size_t>(PutUtf8(&out[at], in, length) - out.data()));
}
