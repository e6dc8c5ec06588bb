// Received bytes as characters: UTF-8 where the bytes form it, ISO-8859-1 for every other byte,
// the same however the reads cut the stream. And characters as the UTF-8 the program writes.
#include "text/Utf8.h"
#include "text/Utf8Decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds the bytes to one decoder in several reads. The cuts are offsets in ascending order, none
// past the end, or to - from would wrap around. For "\xC3\xA9" with a cut at 1, the ends are 1 and
// 2 and the decoder gets one byte twice.
wxString DecodeInReads(const std::string& bytes, const std::vector<size_t>& cuts)
{
    Utf8Decoder decoder;
    wxString text;
    size_t from = 0;
    std::vector<size_t> ends = cuts;
    ends.push_back(bytes.size());
    for (size_t to : ends) {
        decoder.Decode(bytes.data() + from, to - from, text);
        from = to;
    }
    // An unfinished sequence at the end of the stream is still held by the decoder, and only this
    // puts its bytes into the text.
    decoder.Flush(text);
    return text;
}

struct Case
{
    const char* name;
    // Built from a literal, so a zero byte would end it early. A \x escape also takes in every hex
    // digit that follows, so a letter from a to f or a digit right after one needs the literal
    // split.
    std::string bytes;
    std::wstring text;
};

const std::vector<Case>& Cases()
{
    // In "\xE2\x94x" the lead byte asks for two continuation bytes and gets one. Both bytes then
    // come out as single ISO-8859-1 characters, U+00E2 and U+0094, and the x is kept.
    static const std::vector<Case> cases = {
        {"ASCII", "plain text\r\n", L"plain text\r\n"},
        {"two-byte letters", "Anf\xC3\xBChrungszeichen caf\xC3\xA9", L"Anf\u00FChrungszeichen caf\u00E9"},
        {"box drawing", "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90", L"\u250C\u2500\u2510"},
        {"CJK and emoji", "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80", L"\u65E5\u672C \U0001F600"},
        {"Latin-1 text", "caf\xE9 na\xEFve \xFF", L"caf\u00E9 na\u00EFve \u00FF"},
        {"Latin-1 letter before ASCII", "\xE9t\xE9", L"\u00E9t\u00E9"},
        {"lead byte then a non-continuation", "\xC3(", L"\u00C3("},
        {"three-byte lead cut by ASCII", "\xE2\x94x", L"\u00E2\u0094x"},
        {"overlong forms are not UTF-8", "\xC0\xAF\xE0\x80\xAF", L"\u00C0\u00AF\u00E0\u0080\u00AF"},
        {"surrogates are not UTF-8", "\xED\xA0\x80", L"\u00ED\u00A0\u0080"},
        {"past U+10FFFF is not UTF-8", "\xF4\x90\x80\x80", L"\u00F4\u0090\u0080\u0080"},
        {"stray continuation bytes", "\x80\xBF", L"\u0080\u00BF"},
        {"a sequence at the end of the stream", "ab\xE2\x94", L"ab\u00E2\u0094"},
        {"mixed", "\xC3\xA9\xE9\xE2\x94\x80\xF0\x9F\x98", L"\u00E9\u00E9\u2500\u00F0\u009F\u0098"},
    };
    return cases;
}

} // namespace

TEST(Utf8Decoder, EveryCaseAndEverySplitGivesTheSameText)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const wxString expected(c.text);
        EXPECT_EQ(DecodeInReads(c.bytes, {}), expected);
        // Cuts at 0 and at the full size are included, so reads of no bytes are tried as well.
        for (size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            ASSERT_EQ(DecodeInReads(c.bytes, {cut}), expected) << "cut at " << cut;
        }
        // Holds the offsets from 1 to size - 1. DecodeInReads adds the end itself, which makes
        // every read exactly one byte long.
        std::vector<size_t> everyByte;
        for (size_t at = 1; at < c.bytes.size(); ++at) everyByte.push_back(at);
        EXPECT_EQ(DecodeInReads(c.bytes, everyByte), expected);
    }
}

TEST(Utf8Decoder, HoldsOnlyAnUnfinishedSequenceAndKnowsWhenItSawUtf8)
{
    Utf8Decoder decoder;
    wxString text;
    decoder.Decode("caf\xE9", 4, text);
    EXPECT_EQ(text, "caf");   // \xE9 may start a sequence
    EXPECT_FALSE(decoder.SawMultiByte());
    // A space cannot continue the sequence, so the held byte comes out as U+00E9 before it. A
    // character read as ISO-8859-1 does not count as multi-byte.
    decoder.Decode(" ", 1, text);
    EXPECT_EQ(text, wxString(L"caf\u00E9 "));
    EXPECT_FALSE(decoder.SawMultiByte());
    // The two halves of one character in separate reads: the flag is set only by a sequence that
    // was completed.
    decoder.Decode("\xC3", 1, text);
    decoder.Decode("\xA9", 1, text);
    EXPECT_EQ(text, wxString(L"caf\u00E9 \u00E9"));
    EXPECT_TRUE(decoder.SawMultiByte());
    decoder.Reset();
    EXPECT_FALSE(decoder.SawMultiByte());
}

TEST(Utf8, WhatGoesOutIsCharactersThatReadersTakeAndDecodesBack)
{
    const struct
    {
        // The rows need a wchar_t of 32 bits, since values such as 0x1F600 must fit in one.
        wchar_t character;
        std::string bytes;
    } cases[] = {
        {L'A', "A"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x4E16, "\xE4\xB8\x96"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {static_cast<wchar_t>(0xD800), "\xEF\xBF\xBD"},     // a lone surrogate is no character
        {static_cast<wchar_t>(0x110000), "\xEF\xBF\xBD"},   // nor is a value past Unicode's last
        {static_cast<wchar_t>(-1), "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        std::string out;
        AppendUtf8(out, c.character);
        EXPECT_EQ(out, c.bytes) << static_cast<uint32_t>(c.character);
        // For the last three rows the bytes written are those of U+FFFD, so CharacterCode has to
        // give U+FFFD for them too.
        EXPECT_EQ(DecodeInReads(out, {}), wxString(wxUniChar(CharacterCode(c.character))));
    }
    // Whole texts go out in blocks of ASCII: each of the characters above, at every place in texts of
    // every length around a block's, gives the same bytes as it does alone.
    for (const auto& c : cases) {
        // Lengths 1 to 20 give 210 places for each character. With é at place 1 of 3, the expected
        // bytes are "x\xC3\xA9x".
        for (size_t length = 1; length <= 20; ++length) {
            for (size_t at = 0; at < length; ++at) {
                std::wstring text(length, L'x');
                text[at] = c.character;
                std::string out;
                AppendUtf8(out, text.data(), text.size());
                EXPECT_EQ(out, std::string(at, 'x') + c.bytes + std::string(length - at - 1, 'x'))
                    << static_cast<uint32_t>(c.character) << " at " << at << " of " << length;
            }
        }
    }
}
