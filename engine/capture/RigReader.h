#pragma once

#include "capture/RigRecords.h"

#include <string_view>

namespace wendmark::rigplayer
{
// Reads the whole text of one "rig.json". Lenient about single members (a member of the wrong
// type takes its default, an unusable element is dropped), strict about what makes the file
// unusable or inconsistent. Three outcomes, reported by ok and the record alone:
//   accepted     ok true,  the header and every unit;
//   refused      ok false, an empty record;
//   header only  ok false, the six header texts and no units ("chain" missing or not an array).
// A pure function of the text: it opens nothing, keeps nothing and never throws.
Rig parseRig (std::string_view text, bool& ok);
} // namespace wendmark::rigplayer
