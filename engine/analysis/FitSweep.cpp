#include "FitSweep.h"

#include "StringModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestruneamp
{
namespace
{
constexpr double twoPi = 6.283185307179586476925;
constexpr double threeCentsSquared = 3.002831336988759e-6;
constexpr double twoCentsSquared = 1.3345917053283373e-6;

void restart (PartialTrack& track, double omega) noexcept
{
    track.omega = omega;
    track.amplitude = {};
    track.omegaVariance = std::numeric_limits<double>::infinity();
}

double midWindowAmplitude (const PartialTrack& track, std::int32_t passLength) noexcept
{
    return 2.0 * std::abs (track.amplitude) * std::exp (-0.5 * passLength * track.alpha);
}
} // namespace

void FitSweep::prepare()
{
    groups.assign (maxGroups, {});
}

void FitSweep::groupTracks() noexcept
{
    PartialTrack* tracks = fit->tracks;
    const std::int32_t count = fit->trackCount;
    const std::int32_t length = fit->passLength;
    const double binStep = twoPi / length;
    auto directly = [&] (std::int32_t s) { return s >= 0 && s < stringCount && hypotheses[s].state == 1; };

    // A fallback string whose peak another string's partial has pulled far off its prior is
    // re-seeded on that partial, unless it holds a real fundamental of its own.
    if (sweep >= 1)
        for (std::int32_t a = 0; a < stringCount; ++a)
        {
            if (hypotheses[a].state != 2)
                continue;
            std::int32_t own = -1, found = -1;
            bool hasTracks = false;
            double largest = 25.0;
            for (std::int32_t t = 0; t < count; ++t)
            {
                const PartialTrack& track = tracks[t];
                if (track.string == a)
                {
                    hasTracks = true;
                    if (track.harmonic == 1)
                        own = t;
                    continue;
                }
                if (track.string < 0 || ! (track.priorOmegaSigma > 0.0) || track.amplitude == std::complex<double>())
                    continue;
                const double centsOff = 1731.2340490667561 * std::abs (std::log (track.omega / (twoPi * targets[a] / decimatedRate)));
                if (centsOff > 100.0)
                    continue;
                const double z = (track.omega - track.priorOmega) / track.priorOmegaSigma;
                if (z * z > largest)
                {
                    largest = z * z;
                    found = t;
                }
            }
            if (! hasTracks || found < 0)
                continue;
            const double ownStrength = own >= 0 ? midWindowAmplitude (tracks[own], length) : 0.0;
            if (ownStrength > 0.1 * midWindowAmplitude (tracks[found], length))
                continue;
            const double omegaFound = tracks[found].omega;
            for (std::int32_t t = 0; t < count; ++t)
                if (tracks[t].string == a)
                {
                    const double k = tracks[t].harmonic;
                    restart (tracks[t], k * omegaFound * std::sqrt ((1.0e-4 * k * k + 1.0) / 1.0001));
                }
        }

    // A track that drifted off its string's model starts again from the model.
    for (std::int32_t t = 0; t < count; ++t)
    {
        PartialTrack& track = tracks[t];
        if (track.string < 0)
            continue;
        const StringModel model = fitStringModel (tracks, count, track.string, t, directly (track.string));
        if (! model.valid)
            continue;
        const double predicted = std::exp (model.predictedLog (track.harmonic));
        const double variance = model.predictedVariance (track.harmonic);
        if (std::abs (track.omega - predicted) > std::max (0.5 * binStep, 5.0 * predicted * std::sqrt (variance + threeCentsSquared)))
            restart (track, predicted);
    }

    // Insertion sort: stable and allocation-free for the at most 128 tracks.
    for (std::int32_t i = 1; i < count; ++i)
    {
        const PartialTrack moving = tracks[i];
        std::int32_t j = i;
        for (; j > 0 && tracks[j - 1].omega > moving.omega; --j)
            tracks[j] = tracks[j - 1];
        tracks[j] = moving;
    }

    groupCount = 0;
    for (std::int32_t t = 0; t < count; ++t)
    {
        FitGroup* last = groupCount > 0 ? &groups[static_cast<std::size_t> (groupCount - 1)] : nullptr;
        if (last != nullptr && last->trackCount <= 7 && tracks[t].omega - tracks[t - 1].omega < 3.5 * binStep)
            ++last->trackCount;
        else if (groupCount < maxGroups)
            groups[static_cast<std::size_t> (groupCount++)] = FitGroup { t, 1, 0, 0, 0.0, 0.0, 0.0 };
        else
            break; // a full group list drops the rest
    }

    const double binOmega = twoPi / fit->fftSize;
    for (std::int32_t g = 0; g < groupCount; ++g)
    {
        FitGroup& group = groups[static_cast<std::size_t> (g)];
        const double first = tracks[group.firstTrack].omega;
        const double last = tracks[group.firstTrack + group.trackCount - 1].omega;
        group.lowestBin = std::max (1, static_cast<std::int32_t> (std::floor ((first - 2.5 * binStep) / binOmega)));
        group.highestBin = std::min ({ fit->fftSize / 2 - 1,
                                       static_cast<std::int32_t> (std::ceil ((last + 2.5 * binStep) / binOmega)),
                                       group.lowestBin + kernelBins - 1 });
        for (std::int32_t t = group.firstTrack; t < group.firstTrack + group.trackCount; ++t)
        {
            tracks[t].bandLo = (group.lowestBin + 0.5) * binOmega;
            tracks[t].bandHi = (group.highestBin - 0.5) * binOmega;
            tracks[t].omega = std::clamp (tracks[t].omega, tracks[t].bandLo, tracks[t].bandHi);
        }
    }
    groupCursor = 0;
}

void FitSweep::setPriors (const FitGroup& group) noexcept
{
    for (std::int32_t t = group.firstTrack; t < group.firstTrack + group.trackCount; ++t)
    {
        PartialTrack& track = fit->tracks[t];
        if (track.string < 0)
            continue;
        const bool directly = track.string < stringCount && hypotheses[track.string].state == 1;
        const StringModel model = fitStringModel (fit->tracks, fit->trackCount, track.string, t, directly);
        if (model.valid)
        {
            track.priorOmega = std::exp (model.predictedLog (track.harmonic));
            track.priorOmegaSigma = track.priorOmega * std::sqrt (model.predictedVariance (track.harmonic) + twoCentsSquared);
        }
        else
            track.priorOmegaSigma = 0.0;
    }
}

bool FitSweep::fitNextGroup() noexcept
{
    if (groupCursor < groupCount)
    {
        FitGroup& group = groups[static_cast<std::size_t> (groupCursor++)];
        PartialTrack* tracks = fit->tracks + group.firstTrack;
        const std::int32_t n = std::min (group.trackCount, PartialFit::maxTracks);
        const std::int32_t iterations = sweep == 0 ? 40 : 20;
        setPriors (group);

        bool anyFallback = false, oneString = true;
        std::int32_t string = -1;
        for (std::int32_t t = 0; t < n; ++t)
        {
            if (tracks[t].string < 0)
                continue;
            anyFallback = anyFallback || tracks[t].fallback;
            if (string >= 0 && tracks[t].string != string)
                oneString = false;
            string = tracks[t].string;
        }

        if (! anyFallback && oneString)
            fit->fitGroup (group, iterations, false);
        else
        {
            // Strings contest the group: fit it from a fresh start on the models and keep the
            // better of that and a continued fit.
            std::copy (tracks, tracks + n, saved.begin());
            double trialCost = std::numeric_limits<double>::infinity();
            if (sweep >= 1)
            {
                fit->fitGroup (group, 20, false);
                trialCost = group.normalisedCost;
                std::copy (tracks, tracks + n, trial.begin());
                std::copy (saved.begin(), saved.begin() + n, tracks);
            }
            for (std::int32_t t = 0; t < n; ++t)
            {
                PartialTrack& track = tracks[t];
                if (track.string >= 0 && track.fallback)
                    track.active = 0;
                else if (track.priorOmegaSigma > 0.0)
                    track.omega = std::clamp (track.priorOmega, track.bandLo, track.bandHi);
                track.amplitude = {};
            }
            fit->fitGroup (group, 0, true);
            if (anyFallback)
            {
                fit->residualPower (group, power.data());
                const double binOmega = twoPi / fit->fftSize;
                const std::int32_t bins = std::min (group.highestBin - group.lowestBin + 1, kernelBins);
                for (std::int32_t t = 0; t < n; ++t)
                {
                    PartialTrack& track = tracks[t];
                    if (track.string < 0 || ! track.fallback)
                        continue;
                    std::int32_t best = -1;
                    for (std::int32_t j = 0; j < bins; ++j)
                    {
                        const double centre = (group.lowestBin + j) * binOmega;
                        if (centre >= track.bandLo && centre <= track.bandHi
                            && (best < 0 || power[static_cast<std::size_t> (j)] > power[static_cast<std::size_t> (best)]))
                            best = j;
                    }
                    track.active = 1;
                    track.amplitude = {};
                    if (best >= 0)
                        track.omega = (group.lowestBin + best) * binOmega;
                }
            }
            fit->fitGroup (group, iterations, false);
            if (group.normalisedCost > trialCost)
            {
                std::copy (trial.begin(), trial.begin() + n, tracks);
                fit->fitGroup (group, 0, true);
            }
        }
        if (groupCursor < groupCount)
            return false;
    }
    ++sweep;
    return true;
}
} // namespace kestruneamp
