#pragma once

#include "capture/RigRecords.h"

#include <cstddef>

namespace kestruneamp::device
{
// The catalog entries of a packed capture container ("VORM", version 2 or later): its header
// extension object, each member as text (strings as they stand, flags as "true"/"false",
// integers in decimal, other numbers with six decimals, anything else as compact JSON). Empty
// for anything that is not such a container or whose extension does not parse; never throws.
//
// The same reading as the container codec's metadata reader; once the codec is in this library,
// the device library calls vorm::readMeta and this file goes.
wendmark::rigplayer::TextMap readVormCatalog (const void* data, std::size_t size);
} // namespace kestruneamp::device
