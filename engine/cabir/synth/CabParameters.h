#pragma once

#include "cabir/synth/Cab.h"
#include "cabir/synth/Table.h"

#include <string>

// How a recipe becomes the physical model's input: the sections stacked for one microphone pair,
// read key by key into a Cab with a default for every key the recipe lacks, the cone breakup modes
// drawn from a generator seeded by the recipe, and the pair's own settings laid over the result.
// Pure functions of their inputs; any thread may call them.
namespace cabir::synth
{
// Reads a resolved map into a record. Never fails: a value that is not a number reads as 0, a
// word that is not recognised leaves its flag off, a list too short for its key leaves the key's
// fields at their defaults ("ts" and "chamber" take the missing numbers from "50,0.4,30" and
// "60,1,1").
Cab readCabParameters (const KeyValues& recipe);

// The map for one pair: the box's cap section, then the pair's speaker, cone, room and
// microphone sections where the pair names them and the table holds them.
KeyValues stackSections (const Table& table, const std::string& box, const Pair& pair);

// stackSections, readCabParameters, then the pair's microphone place, horn, wall and back.
Cab makeCab (const Table& table, const std::string& box, const Pair& pair);
} // namespace cabir::synth
