#pragma once

#include <vector>

namespace kestruneamp
{
// Where the amp block's gain parameter (0..10) puts the gain control of a rig unit, and the
// extra level the processor's boost adds beyond the top capture.
struct GainDial
{
    double position = 0.0; // on the control's travel, 0..sweep
    float extraDb = 0.0f;

    // positions: the captures along the dial for the current settings, ascending. Without
    // smoothing the dial rests on the nearest capture; the boost moves it two captures further
    // up, and past the top capture adds 3 dB per capture it could not move.
    static GainDial of (float gain, int sweep, const std::vector<double>& positions, bool smoothing, bool boostOn);
};
} // namespace kestruneamp
