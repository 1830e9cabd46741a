#pragma once

#include <vector>

namespace kestruneamp::firstrun
{
// The level of a rendered signal, in dB relative to full scale.
struct SignalLevels
{
    bool finite = true; // no NaN or infinity anywhere
    double rmsDb = -300.0;
    double peakDb = -300.0;
};

SignalLevels levelsOf (const std::vector<float>& signal);
} // namespace kestruneamp::firstrun
