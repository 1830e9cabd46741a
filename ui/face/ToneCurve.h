#pragma once

#include "capture/RigRecords.h"

#include <vector>

// The small curve engraved under a tone knob: what the knob's measured section does over
// frequency, drawn from its EQ bands or its measured gains. Any thread (pure).
namespace kestruneamp::face
{
// One EQ band of a curve, as the rig file describes it.
struct ToneBand
{
    int type = wendmark::rigplayer::bell; // low shelf, bell, high shelf or tilt (rigplayer::BandType)
    double hz = 0.0;
    double q = 0.0;
    double gainDb = 0.0;
    double pivot = 0.5; // tilt: the share of the gain the whole curve moves down by
};

// The band's response in dB at a frequency, from the analogue prototype of its type; 0 for a band
// without a frequency or Q above 0, of an unknown type, or where the response is not defined.
double bandResponseDb (const ToneBand& band, double hz);

// The number of points of a tone curve and their frequencies: 30 Hz to 16 kHz, logarithmically.
inline constexpr int toneCurvePoints = 40;
double toneCurveHz (int point);

// The curve of a knob section: 40 values in 0..1 (lowest point 0, highest 1; all 0.5 when the
// curve spans less than 0.1 dB). The section's own bands at the far end of their range, else its
// last position's bands, else its last position's measured gains over the section's grid.
std::vector<float> toneCurve (const wendmark::rigplayer::Section& section);
} // namespace kestruneamp::face
