#pragma once

#include "capture/BandMailbox.h"
#include "capture/RigRecords.h"

#include <vector>

// The EQ bands of a unit's tone sections at their current values, for one placement.
namespace wendmark::rigplayer
{
// The bands of one placement: at most BandSet::maxBands in the set the audio thread runs, every
// band that went into it in coefficients, and the count of those that found the set full.
struct RigBands
{
    BandSet set;
    std::vector<Biquad> coefficients;
    int dropped = 0;
};

// The bands of every section placed "pre" (placement 0) or "post" (placement 1), in the unit's
// order, designed at the rate: a section without bands of its own plays those of the position its
// value names; a section with bands plays them moved from the reference toward the end on its
// value's side, or following the frequency of a selector section. A section read without a value
// gets an empty one in values.
RigBands designBands (const std::vector<Section>& sections, TextMap& values, int placement, double rate);
} // namespace wendmark::rigplayer
