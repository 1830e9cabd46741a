#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace cabir::synth
{
// A recipe section's keys and values, or the map that resolving and stacking sections yields.
// Values stay text; the parameter reader converts them. Ordered by key in byte order.
using KeyValues = std::map<std::string, std::string>;

struct Section
{
    std::string name;
    KeyValues values;

    bool operator== (const Section&) const = default;
};

// The sections of one recipe text in text order, option sections already laid over their targets.
// The same name may appear more than once; every such section counts, later ones on top.
using Table = std::vector<Section>;

// Reads one recipe text. Options named in switchedOff are dropped; every other option is laid
// over the sections it names (all but its "label"). Malformed lines are skipped without a trace.
Table parseTable (std::string_view text, const std::vector<std::string>& switchedOff);

// Every section called name, each above its inherit list (first parent at the bottom), later
// sections above earlier ones. Parents are followed while depth is at most 7, which also ends
// cycles. Callers pass depth 0. A name that no section carries gives an empty map.
KeyValues resolveInherit (const Table& table, const std::string& name, int depth);

// Sets every key of above in below, adding or replacing; keys that above lacks stay.
void layOver (KeyValues& below, const KeyValues& above);
} // namespace cabir::synth
