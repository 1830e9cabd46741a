#pragma once

#include "capture/RigJson.h"
#include "capture/RigRecords.h"

#include <vector>

// The step of the rig description reader that reads a neural-capture unit's tone sections and
// dry/wet blends. An element that is merely incomplete is dropped in silence; a description that
// contradicts itself (forms mixed, a selector section nobody uses, a band whose frequency differs
// from the selector it follows) refuses the whole file.
namespace wendmark::rigplayer
{
// Fills tone from the unit's "tone" member, cross-checks included. False refuses the file.
bool readTone (const Json& unit, std::vector<Section>& tone);

// Fills blends from the unit's "blend" member. False refuses the file.
bool readBlends (const Json& unit, std::vector<Blend>& blends);

// Both, tone first; unit.tone and unit.blend are filled only when the file is not refused.
bool readToneAndBlend (const Json& unitValue, RigUnit& unit);
} // namespace wendmark::rigplayer
