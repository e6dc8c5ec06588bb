/*
 * Looks for UTF-8 in a list of names that arrives in pieces. The calls go Start, Add as often as
 * needed, then Finish. Add holds back the first nine bytes until EndOfStart can tell a table from
 * plain list bytes, and after that Take handles the list byte by byte.
 */
#include "telnet/CharsetRequest.h"

#include <algorithm>
#include <cctype>

namespace {

bool IsUtf8Name(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    return name == "UTF-8" || name == "UTF8";
}

} // namespace

void CharsetRequest::Start() { *this = CharsetRequest(); }

void CharsetRequest::Add(const char* data, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        if (m_pastStart) {
            Take(data[i]);
            continue;
        }
        m_start.push_back(data[i]);
        if (m_start.size() == kTableLength) EndOfStart();
    }
}

void CharsetRequest::EndOfStart()
{
    m_pastStart = true;
    static const std::string kTable = "[TTABLE]";
    if (m_start.compare(0, kTable.size(), kTable) == 0) return;   // the table and its version are skipped
    for (char byte : m_start) Take(byte);
}

void CharsetRequest::Take(char byte)
{
    if (!m_haveSeparator) {
        m_haveSeparator = true;
        m_separator = byte;
    } else if (byte == m_separator) {
        EndName();
    } else if (m_name.size() < kLongestName) {
        m_name.push_back(byte);
    } else {
        // Without this mark "UTF-8X" would be kept as "UTF-8" and match.
        m_nameTooLong = true;
    }
}

void CharsetRequest::EndName()
{
    if (m_utf8.empty() && !m_nameTooLong && IsUtf8Name(m_name)) m_utf8 = m_name;
    m_name.clear();
    m_nameTooLong = false;
}

std::string CharsetRequest::Finish()
{
    // A list shorter than nine bytes, such as ";UTF-8", is still held back at this point.
    if (!m_pastStart) EndOfStart();
    // The last name has no separator after it to end it.
    if (m_haveSeparator) EndName();
    return m_utf8;
}
