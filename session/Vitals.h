#pragma once

#include "telnet/GameDataMessage.h"

#include <map>
#include <string>
#include <vector>

// A number the game reports with its maximum: hit points, mana, moves...
struct VitalGauge
{
    std::string label;   // "Health", "Mana", or the game's own name for it
    double value = 0;
    double maximum = 0;

    // "Health 350/400": what the gauge says, to the eye and to a screen reader.
    std::string Text() const;
    bool operator==(const VitalGauge& other) const
    {
        return label == other.label && value == other.value && maximum == other.maximum;
    }
};

// The player's vitals as the game reports them: each number of GMCP Char.Vitals (or Char.MaxStats,
// where some games keep the maxima) that has a maximum beside it (hp and maxhp, mp and mp_max...), and
// MSDP's HEALTH, MANA and MOVEMENT with their _MAX. Numbers may come as text, as many games send them.
class Vitals
{
public:
    // Takes what the message says; true when the gauges changed.
    bool Update(const GameDataMessage& message);
    // Health, mana and moves first, then the rest by name.
    const std::vector<VitalGauge>& Gauges() const { return m_gauges; }
    // A new connection: nothing known.
    void Reset();

private:
    struct Number
    {
        std::string name;   // as the game spelt it
        double value;
    };
    void Rebuild();
    // The gauges' numbers again, from the numbers they were made of; true when any changed.
    bool Refresh();

    std::map<std::string, Number> m_numbers;   // by lower-case name
    std::vector<VitalGauge> m_gauges;
    // For each gauge, the numbers it shows: its value and its maximum (a map's elements stay in place).
    std::vector<std::pair<const Number*, const Number*>> m_sources;
};
