/*
 * Converts between MSDP's marker bytes and JSON values. Reading is a recursive descent in which
 * ReadVariables and ReadValue call each other and share one position, m_at, and one flag,
 * m_tooDeep, that stops every loop. Writing mirrors it with WriteValue calling itself, and
 * WriteMsdp undoes partial output when any part is refused.
 */
#include "telnet/MsdpMessage.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// The cast matters where char is signed: bytes from 0x80 up would be negative and count as
// reserved. Zero counts as reserved too.
bool Reserved(char c) { return static_cast<unsigned char>(c) <= msdp::kArrayClose; }

// Recursive descent over the data; the depth limit bounds the recursion.
class MsdpReader
{
public:
    explicit MsdpReader(std::string_view data) : m_data(data) {}

    bool TooDeep() const { return m_tooDeep; }

    // Reads variables up to the end, or in a table up to its close; emit takes each.
    template <typename Emit>
    void ReadVariables(int depth, bool inTable, Emit&& emit)
    {
        while (m_at < m_data.size() && !m_tooDeep) {
            const char c = m_data[m_at++];
            if (inTable && c == msdp::kTableClose) return;
            // Also passes over a table close met outside a table.
            if (c != msdp::kVar) continue;   // stray: nothing to read it as
            std::string name = ReadString();
            json values = json::array();
            while (m_at < m_data.size() && m_data[m_at] == msdp::kVal && !m_tooDeep) {
                ++m_at;
                values.push_back(ReadValue(depth));
            }
            // Leaves before emit, so a variable cut short by the depth limit is not handed on.
            if (m_tooDeep) return;
            if (values.empty())
                emit(std::move(name), json(""));
            else if (values.size() == 1)
                emit(std::move(name), std::move(values[0]));
            else
                emit(std::move(name), std::move(values));
        }
    }

private:
    // Stops at a reserved byte without taking it, so the caller sees that marker next. Values stay
    // strings: VAR HP VAL 50 gives "50", not a number.
    std::string ReadString()
    {
        const size_t start = m_at;
        while (m_at < m_data.size() && !Reserved(m_data[m_at])) ++m_at;
        return GameDataText(m_data.substr(start, m_at - start));
    }

    // A value at depth (the tables and arrays around it).
    json ReadValue(int depth)
    {
        // A VAL as the very last byte has the empty string as its value.
        if (m_at == m_data.size()) return json("");
        const char c = m_data[m_at];
        if (c != msdp::kTableOpen && c != msdp::kArrayOpen) return json(ReadString());
        ++m_at;
        // depth counts the containers already open: at 63 the 64th may still open, at 64 the next
        // is refused.
        if (depth + 1 > kMaxGameDataDepth) {
            m_tooDeep = true;
            return json();
        }
        if (c == msdp::kTableOpen) {
            json table = json::object();
            ReadVariables(depth + 1, true,
                          [&table](std::string name, json value) { table[name] = std::move(value); });
            return table;
        }
        json array = json::array();
        while (m_at < m_data.size() && !m_tooDeep) {
            const char next = m_data[m_at++];
            if (next == msdp::kArrayClose) break;
            // Bytes in an array that no VAL introduces are skipped.
            if (next == msdp::kVal) array.push_back(ReadValue(depth + 1));
        }
        return array;
    }

    std::string_view m_data;
    size_t m_at = 0;
    bool m_tooDeep = false;
};

bool WriteText(std::string_view text, std::string& out)
{
    for (char c : text) {
        if (Reserved(c)) return false;
    }
    out += text;
    return true;
}

// May leave part of a value in out when it returns false; WriteMsdp cuts that off.
bool WriteValue(const json& value, int depth, std::string& out)
{
    switch (value.type()) {
    case json::value_t::string:
        return WriteText(value.get_ref<const std::string&>(), out);
    case json::value_t::boolean:
        out += value.get<bool>() ? '1' : '0';
        return true;
    case json::value_t::null:
        // Nothing follows the VAL, so null reads back as the empty string.
        return true;
    case json::value_t::object:
        if (depth + 1 > kMaxGameDataDepth) return false;
        out += msdp::kTableOpen;
        for (const auto& [name, item] : value.items()) {
            out += msdp::kVar;
            if (!WriteText(name, out)) return false;
            out += msdp::kVal;
            if (!WriteValue(item, depth + 1, out)) return false;
        }
        out += msdp::kTableClose;
        return true;
    case json::value_t::array:
        if (depth + 1 > kMaxGameDataDepth) return false;
        out += msdp::kArrayOpen;
        for (const json& item : value) {
            out += msdp::kVal;
            if (!WriteValue(item, depth + 1, out)) return false;
        }
        out += msdp::kArrayClose;
        return true;
    default:   // numbers
        out += value.dump();
        return true;
    }
}

} // namespace

bool ReadMsdp(std::string_view data, GameDataVariables& variables, GameDataProblem& problem)
{
    problem = GameDataProblem();
    variables.clear();
    if (data.size() > kMaxGameDataMessage) {
        problem.kind = GameDataProblem::Kind::TooLarge;
        return false;
    }
    MsdpReader reader(data);
    reader.ReadVariables(0, false, [&variables](std::string name, json value) {
        variables.emplace_back(std::move(name), std::move(value));
    });
    if (!reader.TooDeep()) return true;
    // Variables read before the limit was hit are dropped as well, so a refused message gives
    // nothing.
    variables.clear();
    problem.kind = GameDataProblem::Kind::TooDeep;
    return false;
}

bool WriteMsdp(std::string_view variable, const std::vector<json>& values, std::string& out)
{
    // The length to return to on failure, which keeps what the caller already had in out.
    const size_t size = out.size();
    out += msdp::kVar;
    bool written = WriteText(variable, out);
    for (size_t i = 0; i < values.size() && written; ++i) {
        out += msdp::kVal;
        written = WriteValue(values[i], 0, out);
    }
    if (!written) out.resize(size);
    return written;
}
