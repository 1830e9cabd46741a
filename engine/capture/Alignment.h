#pragma once

#include "capture/RigRecords.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace wendmark::rigplayer
{
// How one capture lines up with the dry signal: its lag, its polarity and the all-pass phase it
// adds. Declared in a rig description or measured by a capture fit.
struct CleanMatch
{
    std::int32_t lag = 0;                         // samples at rate
    bool invert = false;                          // the capture inverts polarity
    std::array<double, 2> allpassHz { 0.0, 0.0 }; // first-order all-pass corners; 0 = no section
    double rate = 0.0;                            // what lag counts in; 0 for a declared match
};

// How the captures of one unit line up, keyed by capture file name as the rig gives it. The
// model delays and the delay table read it.
struct Alignment
{
    std::map<std::string, int> lags; // samples at each capture's own rate
    bool hasData = false;
    std::string reference; // the unit's first named capture file
    std::map<std::string, int> inputLags;
    std::map<std::string, bool> inverted;
    bool lagsFromInput = false; // lags were derived from inputLags
    std::map<std::string, CleanMatch> cleanMatches;
};

// The alignment a unit's capture files declare: their lags (given, or derived from their input
// lags against the reference file), inversions and valid clean matches. Files without a name
// are skipped; the empty alignment when nothing is declared.
Alignment alignmentOf (const CaptureSet& captures);

// The lag offset the rig player adds to the declared lags, kept meaningful while the same rig
// stays selected and its alignment is replaced (by a selection or by arriving fits), and what it
// remembers of the alignment it last carried.
struct AlignmentCarry
{
    int lagOffset = 0; // samples, -2048..2048
    std::string key;   // the unit key, reference and lags last carried
    std::string reference;
    std::map<std::string, int> lags;

    // Carries the offset over to the next alignment of the unit with this key: from a selection of
    // another unit it starts at 0; the same lag table seen from another reference moves it by the
    // new table's lag of the old reference; any other table resets it.
    void carry (const Alignment& next, const std::string& unitKey, bool fromSelection);
};
} // namespace wendmark::rigplayer
