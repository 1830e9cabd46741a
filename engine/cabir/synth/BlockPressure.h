#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cabir::synth
{
struct RenderContext;

// What the render's fast road prepares once on top of the render context. Everything of a
// source's sound at the microphone that does not depend on the frequency (its distance, its
// place in the microphone's pattern, its delay) is worked out per source, and the sources are
// laid out side by side so that a bin's sums run straight through memory. Read-only while the
// bins run.
struct BlockPlan
{
    // The path phasors are set afresh every blockBins bins, counted from bin 0, and turned by one
    // bin's step in between.
    static constexpr std::uint32_t blockBins = 32;

    // Sources side by side. The microphone hears each as (alpha + beta X(f)) B(f) with
    // X(f) (r + 0.02) = 0.55 proximityStrength / (j k) and B = e^(offAxisExponent share(f)).
    struct SourceSet
    {
        std::vector<double> amplitude; // image level, weight and 1/r folded together
        std::vector<double> alpha, beta;
        std::vector<double> offAxisExponent, offAxisFull;
        std::vector<double> delay;          // r/343 - t0
        std::vector<double> stepRe, stepIm; // the path phasor's turn from one bin to the next
        std::vector<double> spread;         // room images: sqrt (1 - u^2), or -1 facing away
        std::vector<std::int32_t> wallCount;
    };

    explicit BlockPlan (const RenderContext& context);

    std::size_t coneSet (std::size_t driver, std::size_t image) const { return driver * images + image; }
    std::size_t frontSet (std::size_t driver) const { return drivers * images + driver; }
    std::size_t rearSet (std::size_t driver) const { return drivers * (images + 1) + driver; }

    std::size_t drivers = 0, images = 1;
    std::vector<SourceSet> sets;                           // cone points per driver and floor image, then room images
    std::vector<SourceSet> jitters;                        // per driver: delay and step only
    std::vector<std::vector<double>> shapes;               // per driver, point-major: [p * modes + m]
    std::vector<std::vector<double>> ringShapeWeights;     // per driver, [m * rings + ring]: sum of shape times weight
    std::vector<double> ringWeight, ringRadius, ringDepth; // per ring
};

// The bins [begin, end) of the render, each equal to binPressure's value within rounding, and
// the same bit for bit however the bins are split among tasks.
void blockPressure (RenderContext& context, const BlockPlan& plan, std::uint32_t begin, std::uint32_t end);
} // namespace cabir::synth
