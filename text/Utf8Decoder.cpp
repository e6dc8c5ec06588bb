#include "text/Utf8Decoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The length of the sequence a lead byte starts, 0 for a byte that cannot start one; and the range
// its second byte must be in, which rules out overlong forms, surrogates and values past U+10FFFF.
struct Lead
{
    size_t length;
    unsigned char low;
    unsigned char high;
};

Lead LeadOf(unsigned char byte)
{
    if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x80, 0xBF};
    if (byte == 0xE0) return {3, 0xA0, 0xBF};
    if (byte == 0xED) return {3, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF) return {3, 0x80, 0xBF};
    if (byte == 0xF0) return {4, 0x90, 0xBF};
    if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x80, 0xBF};
    if (byte == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

} // namespace

size_t Utf8Decoder::DecodeOne(const unsigned char* in, const unsigned char* end, wchar_t& out)
{
    const Lead lead = LeadOf(in[0]);
    if (lead.length == 0) {
        out = in[0];
        return 1;
    }
    const size_t available = static_cast<size_t>(end - in);
    for (size_t i = 1; i < lead.length; ++i) {
        if (i == available) return 0;   // may go on in the next read
        const unsigned char low = i == 1 ? lead.low : 0x80;
        const unsigned char high = i == 1 ? lead.high : 0xBF;
        if (in[i] < low || in[i] > high) {
            out = in[0];   // not UTF-8: the lead byte is a Latin-1 character on its own
            return 1;
        }
    }
    uint32_t value = in[0] & (0x7F >> lead.length);
    for (size_t i = 1; i < lead.length; ++i) value = (value << 6) | (in[i] & 0x3F);
    out = static_cast<wchar_t>(value);
    m_sawMultiByte = true;
    return lead.length;
}

void Utf8Decoder::Decode(const char* bytes, size_t count, wxString& text)
{
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    const auto* const end = in + count;
    m_out.resize(count + m_heldCount);
    wchar_t* out = &m_out[0];

    // A sequence held from the last read is completed with the first bytes of this one.
    while (m_heldCount > 0 && in < end) {
        const size_t added = std::min(sizeof m_held - m_heldCount, static_cast<size_t>(end - in));
        unsigned char joined[sizeof m_held];
        std::memcpy(joined, m_held, m_heldCount);
        std::memcpy(joined + m_heldCount, in, added);
        wchar_t character;
        const size_t length = DecodeOne(joined, joined + m_heldCount + added, character);
        if (length == 0) {   // still not complete: the whole read was part of it
            std::memcpy(m_held + m_heldCount, in, added);
            m_heldCount += added;
            in += added;
            break;
        }
        *out++ = character;
        if (length >= m_heldCount) {
            in += length - m_heldCount;
            m_heldCount = 0;
        } else {   // only the first held byte was used: the others start again
            std::memmove(m_held, m_held + length, m_heldCount - length);
            m_heldCount -= length;
        }
    }

    while (in < end) {
        // Plain ASCII is nearly all a game sends: copied without further checks.
        if (*in < 0x80) {
            *out++ = *in++;
            continue;
        }
        wchar_t character;
        const size_t length = DecodeOne(in, end, character);
        if (length == 0) {
            m_heldCount = static_cast<size_t>(end - in);
            std::memcpy(m_held, in, m_heldCount);
            break;
        }
        *out++ = character;
        in += length;
    }
    text.append(m_out.data(), static_cast<size_t>(out - m_out.data()));
}

void Utf8Decoder::Flush(wxString& text)
{
    for (size_t i = 0; i < m_heldCount; ++i) text.append(1, static_cast<wchar_t>(m_held[i]));
    m_heldCount = 0;
}

void Utf8Decoder::Reset()
{
    m_heldCount = 0;
    m_sawMultiByte = false;
}
