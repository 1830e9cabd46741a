#pragma once

#include "capture/BandMailbox.h"
#include "chain/BiquadDesign.h"

namespace wendmark::rigplayer
{
// One EQ band of a tone section as a biquad, by the audio EQ cookbook with alpha in its Q form:
// type low_shelf (0), bell (1 and any unknown type), high_shelf (2) or tilt (3), a high shelf of
// the full gain lowered by pivot (clamped to 0..1) times that gain so that the response tilts
// about the shelf. The frequency is held within 10 Hz..0.49 × rate, Q within 0.05..20; a rate
// that is not above 0 designs at 48 kHz.
Biquad designEqBand (int type, double hz, double q, double gainDb, double pivot, double rate);
} // namespace wendmark::rigplayer
