#pragma once

#include "cabir/synth/Table.h"

namespace cabir::synth
{
// The two embedded recipe texts, parsed with every option applied: the bass boxes'
// "cabinets.txt" and the guitar boxes' "guitar-cabinets.txt".
struct RecipeTables
{
    Table bass;
    Table guitar;
};

// Both tables, built together on the first call (concurrent first callers wait for it) and
// read-only until the process ends; any thread may read them without a lock.
const RecipeTables& recipeTables();
} // namespace cabir::synth
