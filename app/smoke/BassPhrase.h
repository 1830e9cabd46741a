#pragma once

#include <vector>

// Generated bass playing for the first run and the default-sound checks: plucked strings made of
// decaying partials, so that no recording needs to ship.
namespace kestruneamp::firstrun
{
// Note frequencies of the open strings.
inline constexpr double e1Hz = 41.2034;
inline constexpr double a1Hz = 55.0;
inline constexpr double d2Hz = 73.4162;
inline constexpr double g2Hz = 97.9989;

// One plucked string: partials up to 10 kHz, slightly stretched as a real string's are, the
// higher ones weaker and dying faster, after a 2 ms attack. Peak about 1.
std::vector<float> bassPluck (double hz, double seconds, double rate);

// Plucks one after another, each noteSeconds long, scaled so that the loudest sample is peak.
std::vector<float> bassLine (const std::vector<double>& notesHz, double noteSeconds, double rate, float peak);

// The phrase the first run plays: a few seconds over the four open strings at -6 dBFS peak.
std::vector<float> bassPhrase (double rate);
} // namespace kestruneamp::firstrun
