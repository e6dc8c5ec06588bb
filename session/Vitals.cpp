/*
 * Turns the numbers in GMCP and MSDP messages into gauges by pairing each value with a maximum
 * found by its name. Update stores the numbers in m_numbers under lower-case names; then Refresh
 * copies new values into the existing gauges, or Rebuild pairs everything again when the set may
 * differ. m_sources runs index for index with m_gauges and points into m_numbers, so numbers may
 * be changed in place but not erased without rebuilding or clearing the other two.
 */
#include "session/Vitals.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using nlohmann::json;

namespace {

// Names kept, beyond which a game that invents new ones is not followed: real games send a dozen.
constexpr size_t kMaxNumbers = 256;

// Each known vital: the names games give it, lower case, and the label it is shown with.
struct Known
{
    const char* label;
    std::vector<std::string> names;
};

const std::vector<Known>& KnownVitals()
{
    // The order here is the order of display, since Rank returns the index.
    static const std::vector<Known> known = {
        {"Health", {"hp", "health", "hits"}},     {"Mana", {"mp", "mana", "sp"}},
        {"Moves", {"mv", "moves", "movement"}},   {"Endurance", {"ep", "endurance"}},
        {"Willpower", {"wp", "willpower"}},       {"Energy", {"energy"}},
    };
    return known;
}

std::string Lower(std::string text)
{
    // Only ASCII letters change, whatever the locale, so the bytes of UTF-8 names stay whole.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

bool ToNumber(const json& value, double& number)
{
    if (value.is_number()) {
        number = value.get<double>();
    } else if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        char* end = nullptr;
        number = std::strtod(text.c_str(), &end);
        // The whole text must be a number: "350" passes, while "350/400" stops at the slash and is
        // refused. Empty text needs its own test, because there the end equals the start.
        if (text.empty() || end != text.c_str() + text.size()) return false;
    } else {
        return false;
    }
    // strtod also accepts "inf" and "nan", which no gauge can show.
    return std::isfinite(number);
}

bool IsMaximumName(const std::string& name)
{
    // True for "maxhp", "hpmax" and "mp_max", and for "max" alone through the first test. Rebuild
    // uses it to keep a maximum from being taken as a value.
    return name.compare(0, 3, "max") == 0 || (name.size() > 3 && name.compare(name.size() - 3, 3, "max") == 0);
}

std::string FormatNumber(double number)
{
    char text[32];
    // Whole numbers are shown in full, 350 as "350", and others with four significant digits,
    // 12.3456 as "12.35". The limit keeps the full form within the buffer.
    if (number == std::floor(number) && std::fabs(number) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", number);
    else
        std::snprintf(text, sizeof text, "%.4g", number);
    return text;
}

// Where a vital stands among the gauges: the known ones in their order, then the rest.
size_t Rank(const std::string& name)
{
    const std::vector<Known>& known = KnownVitals();
    for (size_t i = 0; i < known.size(); ++i) {
        if (std::find(known[i].names.begin(), known[i].names.end(), name) != known[i].names.end()) return i;
    }
    return known.size();
}

} // namespace

std::string VitalGauge::Text() const { return label + " " + FormatNumber(value) + "/" + FormatNumber(maximum); }

void Vitals::Reset()
{
    m_numbers.clear();
    m_gauges.clear();
    m_sources.clear();
}

bool Vitals::Update(const GameDataMessage& message)
{
    const json& value = *message.value;
    bool taken = false;
    // A name not seen before, or a number that rose above 0 or fell to it, may pair the gauges otherwise.
    bool reshaped = false;
    auto take = [this, &taken, &reshaped](const std::string& name, const json& item) {
        double number = 0;
        if (!ToNumber(item, number)) return;
        const std::string key = Lower(name);
        const auto known = m_numbers.find(key);
        if (known != m_numbers.end()) {
            // Rebuild ignores maxima that are not above 0, so "maxhp" going from 0 to 400 gives
            // "hp" a gauge it did not have.
            reshaped = reshaped || (known->second.value > 0) != (number > 0);
            known->second.value = number;
        } else {
            // The limit refuses new names only; those already kept go on being updated.
            if (m_numbers.size() >= kMaxNumbers) return;
            m_numbers.emplace(key, Number{name, number});
            reshaped = true;
        }
        taken = true;
    };
    if (message.protocol == GameDataProtocol::Gmcp &&
        (SameGameDataName(message.name, "Char.Vitals") || SameGameDataName(message.name, "Char.MaxStats"))) {
        if (!value.is_object()) return false;
        for (auto item = value.cbegin(); item != value.cend(); ++item) take(item.key(), item.value());
    } else if (message.protocol == GameDataProtocol::Msdp) {
        const std::string name = Lower(message.name);
        // Both halves of a pair pass the test below: "HEALTH_MAX" becomes "health_max" and then
        // "health". The number is still stored under its full name.
        const std::string base = name.size() > 4 && name.compare(name.size() - 4, 4, "_max") == 0 ? name.substr(0, name.size() - 4) : name;
        if (base != "health" && base != "mana" && base != "movement") return false;
        take(message.name, value);
    }
    if (!taken) return false;
    // Most messages bring new values of the same names: the gauges stay the same ones.
    if (!reshaped) return Refresh();
    // A rebuild may end in the same gauges, for instance after a new number without a maximum, so
    // the result is compared.
    const std::vector<VitalGauge> before = m_gauges;
    Rebuild();
    return m_gauges != before;
}

bool Vitals::Refresh()
{
    bool changed = false;
    for (size_t i = 0; i < m_gauges.size(); ++i) {
        const auto [value, maximum] = m_sources[i];
        VitalGauge& gauge = m_gauges[i];
        changed = changed || gauge.value != value->value || gauge.maximum != maximum->value;
        gauge.value = value->value;
        gauge.maximum = maximum->value;
    }
    return changed;
}

void Vitals::Rebuild()
{
    struct Found
    {
        size_t rank;
        std::string key;
        VitalGauge gauge;
        std::pair<const Number*, const Number*> sources;
    };
    std::vector<Found> found;
    for (const auto& [key, number] : m_numbers) {
        if (IsMaximumName(key)) continue;
        // The first spelling with a maximum above 0 wins. For "hp" these are "maxhp", "max_hp",
        // "hpmax" and "hp_max"; one that holds 0 is passed over.
        for (const std::string& maximumName : {"max" + key, "max_" + key, key + "max", key + "_max"}) {
            const auto maximum = m_numbers.find(maximumName);
            if (maximum == m_numbers.end() || maximum->second.value <= 0) continue;
            const size_t rank = Rank(key);
            const std::string label = rank < KnownVitals().size() ? KnownVitals()[rank].label : number.name;
            found.push_back({rank, key, {label, number.value, maximum->second.value}, {&number, &maximum->second}});
            break;
        }
    }
    // The map delivers names in alphabetical order, and a stable sort keeps that order among equal
    // ranks, as all unknown vitals have.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.rank < b.rank; });
    m_gauges.clear();
    m_sources.clear();
    for (const Found& f : found) {
        m_gauges.push_back(f.gauge);
        m_sources.push_back(f.sources);
    }
}
