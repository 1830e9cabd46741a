#pragma once

#include "capture/RigRecords.h"

namespace kestruneamp
{
// Where a device section's own setting (its "default", else its "reference") sits on 0 to 1: a
// step number over the sweep on a numbered travel, else the named position's index over the
// positions' count less one; 0.5 when the setting cannot be read or is not found.
double controlPosition (const wendmark::rigplayer::Section& section);
} // namespace kestruneamp
