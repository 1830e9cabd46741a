#pragma once

#include "PartialFit.h"
#include "StringVerdicts.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kestruneamp
{
// The fit sweeps of a pass: each sweep resets drifted tracks to their string's model, regroups
// the tracks by frequency and fits the groups one per call, so the analyser's work budget can stop
// between groups. Three sweeps run per pass. Buffers are sized in prepare. Message thread only.
class FitSweep
{
public:
    static constexpr std::int32_t maxGroups = 128;

    // The pass, as the pitch core holds it; the fit carries the tracks.
    PartialFit* fit = nullptr;
    const StringHypothesis* hypotheses = nullptr;
    const double* targets = nullptr;
    std::int32_t stringCount = 0;
    double decimatedRate = 0.0;

    std::int32_t sweep = 0; // sweeps completed in this pass
    std::vector<FitGroup> groups;
    std::int32_t groupCount = 0;
    std::int32_t groupCursor = 0;

    void prepare();
    // Re-seeds orphaned fallback strings (from the second sweep), resets tracks that left their
    // string's model, sorts the tracks by frequency and groups them.
    void groupTracks() noexcept;
    // Fits the group at the cursor; true when the sweep has fitted its last group (the sweep
    // count is then incremented).
    bool fitNextGroup() noexcept;

private:
    std::array<PartialTrack, PartialFit::maxTracks> saved {};
    std::array<PartialTrack, PartialFit::maxTracks> trial {};
    std::array<double, kernelBins> power {};

    void setPriors (const FitGroup& group) noexcept;
};
} // namespace kestruneamp
