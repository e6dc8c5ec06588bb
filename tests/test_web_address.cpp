// Web addresses in a line of the game's text, without a display: where one starts and ends, and which
// targets may be handed to the desktop to open.
#include "text/OutputBuffer.h"
#include "text/WebAddress.h"

#include <gtest/gtest.h>

namespace {

// The address around the character at the first '^' of marks, or "" when none.
wxString AddressAt(const wxString& text, size_t offset)
{
    OutputBuffer buffer;
    buffer.Append(text.wx_str(), text.length(), TextStyle());
    TextSpan span;
    if (!WebAddressAt(buffer.Line(0), offset, span)) return wxString();
    return text.Mid(span.from, span.to - span.from);
}

} // namespace

TEST(WebAddress, RunsFromItsSchemeToWhereTheSentenceGoesOn)
{
    const struct
    {
        const wchar_t* text;
        size_t offset;
        const wchar_t* address;
    } cases[] = {
        {L"See http://example.com/map.", 8, L"http://example.com/map"},
        {L"See http://example.com/map.", 4, L"http://example.com/map"},       // its first character
        {L"See http://example.com/map.", 25, L"http://example.com/map"},      // its last
        {L"See http://example.com/map.", 26, L""},                            // the full stop after it
        {L"See http://example.com/map.", 1, L""},
        {L"(HTTPS://en.wikipedia.org/wiki/Foo_(bar)), then", 10, L"HTTPS://en.wikipedia.org/wiki/Foo_(bar)"},
        {L"<https://a.org/x?y=1&z=2>", 5, L"https://a.org/x?y=1&z=2"},
        {L"'http://a.org/q'", 3, L"http://a.org/q"},
        {L"http://a.orghttps://b.org", 20, L"https://b.org"},
        {L"http://a.orghttps://b.org", 3, L"http://a.org"},
        {L"http:// nothing", 2, L""},
        {L"ftp://a.org", 3, L""},
        {L"https://\u4f8b\u3048.jp/\u5730\u56f3\u3002", 9, L"https://\u4f8b\u3048.jp/\u5730\u56f3\u3002"},
        {L"", 0, L""},
    };
    for (const auto& c : cases) EXPECT_EQ(AddressAt(c.text, c.offset), c.address) << c.text << " at " << c.offset;
}

TEST(WebAddress, OnlyWebAndMailAddressesMayBeOpened)
{
    for (const char* target : {"http://example.com", "HTTPS://example.com/a?b", "mailto:someone@example.com"})
        EXPECT_TRUE(MayOpenLink(target)) << target;
    for (const char* target : {"javascript:alert(1)", "file:///etc/passwd", "/usr/bin/xterm", "https://", "http://a b",
                               "http://a\nb", "ssh://host", "", "smb://server/share"})
        EXPECT_FALSE(MayOpenLink(target)) << target;
}
