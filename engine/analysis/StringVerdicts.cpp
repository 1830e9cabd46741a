#include "StringVerdicts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace kestruneamp
{
namespace
{
using Complex = std::complex<double>;
constexpr double twoPi = 6.283185307179586476925;
constexpr double centsPerLog = 1731.2340490667561; // 1,200 / ln 2
constexpr double steadyDecay = 0.125;              // per second: slower counts as an undamped tone
constexpr std::int32_t maxTracksPerPass = 128;
constexpr std::int32_t maxGroupsPerPass = 128;

double trackHz (const PartialTrack& track, double rate) noexcept
{
    return track.omega * rate / twoPi;
}

bool onMains (double frequency, double tolerance, double base) noexcept
{
    const double q = std::round (frequency / base);
    return q >= 1.0 && std::abs (frequency - base * q) < std::max (0.3 * q, tolerance);
}
} // namespace

bool isHumLine (double frequency, double tolerance, double humHz, std::uint32_t humMask) noexcept
{
    if (! (humHz > 0.0))
        return false;
    const double q = std::round (frequency / humHz);
    if (q < 1.0 || q > 20.0)
        return false;
    const auto harmonic = static_cast<std::uint32_t> (q);
    return (humMask >> harmonic & 1u) != 0 && std::abs (frequency - q * humHz) < tolerance + 0.06 * q;
}

bool isNearMains (double frequency, double tolerance) noexcept
{
    return onMains (frequency, tolerance, 50.0) || onMains (frequency, tolerance, 60.0);
}

void StringVerdicts::prepare()
{
    savedTracks.assign (maxTracksPerPass, {});
    savedGroups.assign (maxGroupsPerPass, {});
    kernelScratch.assign (4 * kernelBins, {});
    modelScratch.assign (kernelBins, {});
}

double StringVerdicts::passSeconds() const noexcept
{
    return fit->passLength / decimatedRate;
}

double StringVerdicts::midWindowAmplitude (const PartialTrack& track) const noexcept
{
    return 2.0 * std::abs (track.amplitude) * std::exp (-0.5 * fit->passLength * track.alpha);
}

void StringVerdicts::preparePass() noexcept
{
    if (pass == 0)
    {
        for (auto& row : partialWeights)
            row.fill (0.0);
        for (auto& row : overlapped)
            row.fill (0);
        refined.fill (false);
    }

    levels.fill (0.0);
    for (std::int32_t t = 0; t < fit->trackCount; ++t)
    {
        const PartialTrack& track = fit->tracks[t];
        if (track.string >= 0 && track.string < 6 && track.harmonic <= 2)
            levels[static_cast<std::size_t> (track.string)] =
                std::max (levels[static_cast<std::size_t> (track.string)], midWindowAmplitude (track));
    }
    loudestLevel = *std::max_element (levels.begin(), levels.end());

    // Unexplained peaks on mains harmonics betray interference that a fit may take for a string.
    const double tolerance = 1.0 / passSeconds();
    mainsInterference = false;
    for (const double base : { 50.0, 60.0 })
    {
        int count = 0;
        for (int m = 1; m <= 20 && base * m <= upper; ++m)
        {
            const double line = base * m;
            for (std::int32_t p = 0; p < peakCount; ++p)
            {
                const SpectralPeak& peak = peaks[p];
                if (! peak.alive || peak.amplitude < peakThreshold
                    || std::abs (peak.frequency - line) >= std::max (0.3 * m, tolerance))
                    continue;
                bool explained = false;
                if (humHz > 0.0)
                {
                    const double q = std::round (peak.frequency / humHz);
                    explained = q >= 1.0 && q <= 20.0 && (humMask >> static_cast<std::uint32_t> (q) & 1u) != 0
                                && std::abs (peak.frequency - q * humHz) < 0.06 * q + tolerance;
                }
                for (std::int32_t t = 0; t < fit->trackCount && ! explained; ++t)
                {
                    const PartialTrack& track = fit->tracks[t];
                    explained = track.string >= 0 && track.active
                                && std::abs (trackHz (track, decimatedRate) - peak.frequency) < tolerance;
                }
                if (! explained)
                {
                    ++count;
                    break;
                }
            }
        }
        mainsInterference = mainsInterference || count > 2;
    }
}

bool StringVerdicts::groupHoldsActiveTrackOf (const FitGroup& group, std::int32_t a) const noexcept
{
    for (std::int32_t t = group.firstTrack; t < group.firstTrack + group.trackCount && t < fit->trackCount; ++t)
        if (fit->tracks[t].string == a && fit->tracks[t].active)
            return true;
    return false;
}

// A fallback string must explain cost that the other strings cannot take over.
bool StringVerdicts::isNeeded (std::int32_t a) noexcept
{
    const std::int32_t trackCount = std::min (fit->trackCount, maxTracksPerPass);
    const std::int32_t groupTotal = std::min (groupCount, maxGroupsPerPass);
    std::copy (fit->tracks, fit->tracks + trackCount, savedTracks.begin());
    std::copy (groups, groups + groupTotal, savedGroups.begin());

    double energy = 0.0, costWith = 0.0;
    for (std::int32_t g = 0; g < groupTotal; ++g)
    {
        const FitGroup& group = groups[g];
        if (! groupHoldsActiveTrackOf (group, a))
            continue;
        costWith += group.cost;
        const std::int32_t bins = std::clamp (group.highestBin - group.lowestBin + 1, 0, kernelBins);
        std::fill (modelScratch.begin(), modelScratch.begin() + bins, Complex());
        for (std::int32_t t = group.firstTrack; t < group.firstTrack + group.trackCount && t < trackCount; ++t)
        {
            const PartialTrack& track = fit->tracks[t];
            if (track.string != a || ! track.active)
                continue;
            const bool mirror = 2.0 * track.omega / (twoPi / fit->passLength) < 80.0;
            fit->workDone += dampedSpectrum (fit->passLength, fit->fftSize, group.lowestBin, bins, track.omega, track.alpha, mirror, kernelScratch.data());
            for (std::int32_t j = 0; j < bins; ++j)
                modelScratch[static_cast<std::size_t> (j)] +=
                    track.amplitude * kernelScratch[static_cast<std::size_t> (j)]
                    + (mirror ? std::conj (track.amplitude) * kernelScratch[static_cast<std::size_t> (kernelBins + j)] : Complex());
        }
        for (std::int32_t j = 0; j < bins; ++j)
            energy += std::norm (modelScratch[static_cast<std::size_t> (j)]);
    }

    std::array<bool, maxGroupsPerPass> held {};
    for (std::int32_t g = 0; g < groupTotal; ++g)
        held[static_cast<std::size_t> (g)] = groupHoldsActiveTrackOf (groups[g], a);
    for (std::int32_t t = 0; t < trackCount; ++t)
        if (fit->tracks[t].string == a)
            fit->tracks[t].active = 0;
    double costWithout = 0.0;
    for (std::int32_t g = 0; g < groupTotal; ++g)
    {
        if (! held[static_cast<std::size_t> (g)])
            continue;
        FitGroup& group = groups[g];
        for (std::int32_t t = group.firstTrack; t < group.firstTrack + group.trackCount && t < trackCount; ++t)
        {
            PartialTrack& track = fit->tracks[t];
            if (track.string < 0 || track.string == a || ! track.active || ! (track.priorOmegaSigma > 0.0))
                continue;
            track.bandLo = std::max (track.bandLo, track.priorOmega - 3.0 * track.priorOmegaSigma);
            track.bandHi = std::min (track.bandHi, track.priorOmega + 3.0 * track.priorOmegaSigma);
            track.omega = std::clamp (track.priorOmega, track.bandLo, track.bandHi);
            track.amplitude = {};
        }
        fit->fitGroup (group, 20, false);
        costWithout += group.cost;
    }

    std::copy (savedTracks.begin(), savedTracks.begin() + trackCount, fit->tracks);
    std::copy (savedGroups.begin(), savedGroups.begin() + groupTotal, groups);
    return costWithout - costWith > std::max (50.0 * fit->fitNoiseScale, 0.01 * energy);
}

void StringVerdicts::markRetry (std::int32_t a, double frequency) noexcept
{
    if (windowRunning && pass == 0 && retryCount < 3 && hypotheses[a].state == 1)
    {
        avoidedFundamentals[static_cast<std::size_t> (a)] = frequency;
        retryFlag = true;
    }
}

bool StringVerdicts::isSteadyHarmonicSeries (std::int32_t a, std::int32_t b) const noexcept
{
    const PartialTrack& fundamental = fit->tracks[b];
    const double sigmaB = std::sqrt (fundamental.omegaVariance) / fundamental.omega * centsPerLog;
    int count = 0;
    for (std::int32_t t = 0; t < fit->trackCount; ++t)
    {
        const PartialTrack& track = fit->tracks[t];
        if (track.string != a || ! track.active || track.aboveCeiling || track.harmonic < 2
            || ! std::isfinite (track.omegaVariance))
            continue;
        const double sigma = std::sqrt (track.omegaVariance) / track.omega * centsPerLog;
        if (sigma > 0.5)
            continue;
        const double offset = std::abs (std::log (track.omega / (track.harmonic * fundamental.omega))) * centsPerLog;
        if (offset > 3.0 * std::sqrt (sigma * sigma + sigmaB * sigmaB) + 0.03
            || track.alpha * decimatedRate >= steadyDecay)
            return false;
        ++count;
    }
    return count > 1;
}

bool StringVerdicts::hasSubharmonicEvidence (std::int32_t a, double f, double tolerance) const noexcept
{
    auto counts = [&] (double m) {
        if (m < 18.0 || m > upper || isNearMains (m, tolerance))
            return false;
        const double distance = std::max (3.0 * m / centsPerLog, tolerance);
        for (std::int32_t t = 0; t < fit->trackCount; ++t)
        {
            const PartialTrack& track = fit->tracks[t];
            if (track.string >= 0 && track.string != a && track.active && hypotheses[track.string].state != 0
                && std::abs (trackHz (track, decimatedRate) - m) < distance)
                return false;
        }
        for (std::int32_t p = 0; p < peakCount; ++p)
            if (peaks[p].alive && peaks[p].amplitude >= peakThreshold && std::abs (peaks[p].frequency - m) < distance)
                return true;
        return false;
    };
    int halves = 0;
    for (const double ratio : { 0.5, 1.5, 2.5 })
        halves += counts (ratio * f) ? 1 : 0;
    if (halves > 1)
        return true;
    int thirds = 0;
    for (const double ratio : { 1.0 / 3.0, 2.0 / 3.0, 4.0 / 3.0, 5.0 / 3.0, 7.0 / 3.0 })
        thirds += counts (ratio * f) ? 1 : 0;
    return thirds > 1;
}

std::pair<double, double> StringVerdicts::refineFundamental (std::int32_t a, std::int32_t b) noexcept
{
    const double binStep = twoPi / fit->passLength;
    auto usable = [&] (const PartialTrack& track) {
        return track.string == a && track.active && ! track.aboveCeiling && std::isfinite (track.omegaVariance)
               && track.harmonic >= 1 && track.harmonic <= 40 && track.omega > 0.0;
    };
    auto& weights = partialWeights[static_cast<std::size_t> (a)];
    auto& overlaps = overlapped[static_cast<std::size_t> (a)];

    if (pass == 0)
        for (std::int32_t t = 0; t < fit->trackCount; ++t)
        {
            const PartialTrack& track = fit->tracks[t];
            if (! usable (track))
                continue;
            const auto k = static_cast<std::size_t> (track.harmonic);
            weights[k] = std::pow (track.harmonic * midWindowAmplitude (track), 2.0);
            bool overlap = false;
            for (std::int32_t u = 0; u < fit->trackCount && ! overlap; ++u)
            {
                const PartialTrack& other = fit->tracks[u];
                overlap = other.string >= 0 && other.string != a && other.active && hypotheses[other.string].state != 0
                          && std::abs (other.omega - track.omega) < 3.5 * binStep;
            }
            // A fallback string's fundamental may be a multiple of any other track in its range.
            for (std::int32_t o = 0; o < stringCount && ! overlap; ++o)
            {
                if (o == a || hypotheses[o].state != 2)
                    continue;
                for (std::int32_t u = 0; u < fit->trackCount && ! overlap; ++u)
                {
                    const PartialTrack& other = fit->tracks[u];
                    const double hz = trackHz (other, decimatedRate);
                    if (other.string == o || ! other.active || ! (other.omega > 0.0) || hz < hypotheses[o].lo || hz > hypotheses[o].hi)
                        continue;
                    const double multiple = std::max (1.0, std::round (track.omega / other.omega));
                    overlap = std::abs (multiple * other.omega - track.omega) < 3.5 * binStep;
                }
            }
            overlaps[k] = overlap ? 1 : 0;
        }

    // The clean partials, fitted to the stiff-string model, give the first partial: a stiff
    // string's partials sit sharp of k f1, so their mean would read sharp. An overlapped partial
    // measures another string as much as this one and is left out, unless no clean one is left.
    std::array<WeightedPartial, 41> clean {}, every {};
    std::int32_t cleanCount = 0, everyCount = 0;
    bool anyOverlapped = false;
    for (std::int32_t t = 0; t < fit->trackCount; ++t)
    {
        const PartialTrack& track = fit->tracks[t];
        if (! usable (track) || everyCount == 41)
            continue;
        const auto k = static_cast<std::size_t> (track.harmonic);
        const double w = weights[k];
        if (! (w > 0.0))
            continue;
        double var = track.omegaVariance / (track.omega * track.omega);
        if (track.priorOmegaSigma > 0.0)
            var = 1.0 / (std::pow (track.priorOmega / track.priorOmegaSigma, 2.0) + 1.0 / var);
        const WeightedPartial partial { track.harmonic, std::log (track.omega / double (k)), w, var };
        every[static_cast<std::size_t> (everyCount++)] = partial;
        if (overlaps[k])
            anyOverlapped = true;
        else
            clean[static_cast<std::size_t> (cleanCount++)] = partial;
    }
    const auto first = cleanCount > 0 ? fitFirstPartial (clean.data(), cleanCount) : fitFirstPartial (every.data(), everyCount);
    if (pass == 0)
        refined[static_cast<std::size_t> (a)] = anyOverlapped && cleanCount > 0 && first.valid;

    if (everyCount == 0)
    {
        const PartialTrack& fundamental = fit->tracks[b];
        return { trackHz (fundamental, decimatedRate), std::sqrt (fundamental.omegaVariance) / fundamental.omega * centsPerLog };
    }
    // A fit that overflowed is no number, and the verdict takes it for no measurement.
    if (! first.valid)
        return { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN() };
    return { std::exp (first.lnFirst) * decimatedRate / twoPi, std::sqrt (first.variance) * centsPerLog };
}

StringReading StringVerdicts::judge (std::int32_t a) noexcept
{
    const auto s = static_cast<std::size_t> (a);
    const double target = targets[a];
    StringReading reading;
    reading.target = static_cast<float> (target);
    reading.level = levels[s] > 0.0 ? static_cast<float> (20.0 * std::log10 (levels[s])) : -200.0f;

    const StringHypothesis& hypothesis = hypotheses[a];
    if (hypothesis.state == 0)
        return reading;
    const std::uint8_t unmeasured = hypothesis.state == 2 && ! hypothesis.onHumLine ? 1 : 0;
    if (levels[s] < std::max (0.01 * loudestLevel, 0.1 * floorAmplitude))
        return reading;
    if (hypothesis.state == 2 && ! isNeeded (a))
    {
        reading.state = unmeasured;
        return reading;
    }

    std::int32_t b = -1;
    for (std::int32_t t = 0; t < fit->trackCount; ++t)
        if (fit->tracks[t].string == a && fit->tracks[t].active && fit->tracks[t].harmonic == 1)
            b = t;
    const PartialTrack* fundamental = b >= 0 ? &fit->tracks[b] : nullptr;
    const double f = fundamental != nullptr ? trackHz (*fundamental, decimatedRate) : 0.0;
    if (fundamental == nullptr || ! std::isfinite (fundamental->omegaVariance) || f < 0.999 * hypothesis.lo
        || f > 1.001 * hypothesis.hi)
    {
        reading.state = unmeasured;
        return reading;
    }

    const double tolerance = 1.0 / passSeconds();
    for (std::int32_t t = 0; t < fit->trackCount; ++t)
    {
        const PartialTrack& other = fit->tracks[t];
        if (other.string < 0 || other.string == a || ! other.active || hypotheses[other.string].state == 0)
            continue;
        const double r = trackHz (other, decimatedRate);
        const bool prior = other.priorOmegaSigma > 0.0;
        const double p = prior ? other.priorOmega * decimatedRate / twoPi : r;
        if (std::abs (f - r) < tolerance || (prior && std::abs (f - p) < 7.0 * p / centsPerLog + tolerance))
        {
            reading.state = 1;
            return reading;
        }
    }

    double sigma = std::sqrt (fundamental->omegaVariance) / fundamental->omega * centsPerLog;
    const double d = fundamental->alpha * decimatedRate;
    if (isHumLine (f, tolerance, humHz, humMask))
    {
        if (d < steadyDecay)
            markRetry (a, f);
        return reading;
    }
    if (isNearMains (f, tolerance))
    {
        if (d < steadyDecay)
        {
            markRetry (a, f);
            return reading;
        }
        if (mainsInterference)
            return reading;
    }
    else if (d < steadyDecay && isSteadyHarmonicSeries (a, b))
    {
        markRetry (a, f);
        return reading;
    }
    if (hypothesis.state == 1 && hasSubharmonicEvidence (a, f, tolerance))
        return reading;

    const StringModel model = fitStringModel (fit->tracks, fit->trackCount, a, b, hypothesis.state == 1);
    if (model.valid)
    {
        const double deviation = std::abs (std::log (fundamental->omega) - model.lnF0 - 0.5 * std::log1p (model.b)) * centsPerLog;
        if (deviation > std::max (15.0, 3.0 * std::sqrt (model.predictedVariance (1) * centsPerLog * centsPerLog + sigma * sigma)))
        {
            reading.state = unmeasured;
            return reading;
        }
    }

    double frequency = f;
    double cents = 1200.0 * std::log2 (frequency / target);
    if (std::abs (cents) <= 3.0 * sigma + 100.0)
    {
        std::tie (frequency, sigma) = refineFundamental (a, b);
        cents = 1200.0 * std::log2 (frequency / target);
    }
    const double limit = (pass == 0 ? 0.5 : 1.415) * (refined[s] ? 2.0 : 1.0);
    // A reading that is not a finite number is no measurement (a frequency clamped to 0 would
    // give minus infinity cents).
    if (sigma > limit || ! std::isfinite (cents) || ! std::isfinite (frequency) || ! std::isfinite (sigma))
        return reading;

    decay[s] = d;
    reading.cents = static_cast<float> (cents);
    reading.frequency = static_cast<float> (frequency);
    reading.sigma = static_cast<float> (sigma);
    reading.state = std::abs (cents) > 100.0 ? 3 : 2;
    return reading;
}
} // namespace kestruneamp
