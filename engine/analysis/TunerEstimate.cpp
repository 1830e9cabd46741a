#include "TunerAnalysis.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestruneamp
{
namespace
{
constexpr double twoPi = 6.283185307179586476925;
constexpr double centsPerLog = 1731.2340490667561; // 1,200 / ln 2

// The stiff-string model of stage 0 linearised as ln (f_k / k) = ln f0 + B k^2 / 2, fitted by
// weighted least squares with the prior on B folded into the sums, so each new partial adds one
// measurement and the 2 x 2 system is solved again.
struct PredictionFit
{
    double s00 = 0.0, s01 = 0.0, s11 = stringPriorPrecision;
    double r0 = 0.0, r1 = stringPriorPrecision * stringPriorB;
    double lnF0 = 0.0, b = 0.0, varLnF0 = 0.0, covariance = 0.0, varB = 0.0;

    void add (double x, double y, double variance) noexcept
    {
        const double w = 1.0 / variance;
        s00 += w;
        s01 += w * x;
        s11 += w * x * x;
        r0 += w * y;
        r1 += w * x * y;
    }

    // Keeps the previous solution when the system is not positive definite.
    void solve() noexcept
    {
        const double determinant = s00 * s11 - s01 * s01;
        if (! (determinant > 0.0))
            return;
        lnF0 = (s11 * r0 - s01 * r1) / determinant;
        b = std::clamp ((s00 * r1 - s01 * r0) / determinant, 0.0, stringMaxB);
        varLnF0 = s11 / determinant;
        covariance = -s01 / determinant;
        varB = s00 / determinant;
    }
};

double centsOff (double hz, double referenceHz) noexcept
{
    return std::abs (std::log (hz / referenceHz)) * centsPerLog;
}

// A peak bin refined on the logs of its magnitude and its neighbours': frequency in bins and
// amplitude.
std::pair<double, double> refinedPeak (const std::vector<double>& magnitude, std::int32_t k) noexcept
{
    const double lm = std::log (magnitude[static_cast<std::size_t> (k - 1)] + 1e-300);
    const double l0 = std::log (magnitude[static_cast<std::size_t> (k)] + 1e-300);
    const double lp = std::log (magnitude[static_cast<std::size_t> (k + 1)] + 1e-300);
    const double curvature = lm - 2.0 * l0 + lp;
    const double delta = curvature < 0.0 ? std::clamp (0.5 * (lm - lp) / curvature, -0.5, 0.5) : 0.0;
    return { k + delta, std::exp (l0 - 0.25 * (lm - lp) * delta) };
}

bool nearMainsMultiple (double hz, double seconds) noexcept
{
    for (const double base : { 50.0, 60.0 })
    {
        const double m = std::max (1.0, std::round (hz / base));
        if (std::abs (hz - m * base) < std::max (0.3 * m, 1.0 / seconds))
            return true;
    }
    return false;
}

void clearReading (StringReading& reading) noexcept
{
    reading.state = 0;
    reading.cents = reading.frequency = reading.sigma = reading.level = 0.0f;
}
} // namespace

std::int32_t TunerAnalysis::estimatePitch() noexcept
{
    std::int32_t outcome = 0;
    switch (stage)
    {
        case 0:
            outcome = spectrumAndHypotheses();
            break;
        case 1:
            sweeps.groupTracks();
            groupCursor = sweeps.groupCursor;
            stage = 2;
            break;
        case 2:
            if (sweeps.fitNextGroup())
            {
                fitSweep = sweeps.sweep;
                if (fitSweep < 3)
                    stage = 1;
                else
                {
                    setPassInputs();
                    verdicts.preparePass();
                    verdictCursor = 0;
                    stage = 3;
                }
            }
            groupCursor = sweeps.groupCursor;
            break;
        case 3:
            if (verdictCursor < stringCount)
            {
                verdicts.windowRunning = analysisRunning;
                verdicts.retryCount = retryCount;
                verdicts.retryFlag = retryFlag;
                verdicts.avoidedFundamentals = avoidedFundamentals;
                passResults[static_cast<std::size_t> (pass)].readings[static_cast<std::size_t> (verdictCursor)] = verdicts.judge (verdictCursor);
                retryFlag = verdicts.retryFlag;
                avoidedFundamentals = verdicts.avoidedFundamentals;
                ++verdictCursor;
            }
            if (verdictCursor >= stringCount)
                stage = 4;
            break;
        default:
            outcome = endPass();
            break;
    }
    // The fits count their kernels and normal equations; the budget sees them here.
    workDone += static_cast<double> (fit.workDone);
    fit.workDone = 0;
    return outcome;
}

void TunerAnalysis::clearPassResult (TunerResult& r) const noexcept
{
    r = TunerResult {};
    r.count = stringCount;
    for (std::size_t k = 0; k < targets.size(); ++k)
        r.readings[k].target = static_cast<float> (targets[k]);
}

void TunerAnalysis::setPassInputs() noexcept
{
    fit.spectrum = spectrum.data();
    fit.passLength = passLength;
    fit.fftSize = fftSize;
    fit.noisePower = noisePower;
    fit.tracks = tracks.data();
    fit.trackCount = trackCount;

    sweeps.fit = &fit;
    sweeps.hypotheses = hypotheses.data();
    sweeps.targets = targets.data();
    sweeps.stringCount = stringCount;
    sweeps.decimatedRate = decimatedRate;

    verdicts.pass = pass;
    verdicts.decimatedRate = decimatedRate;
    verdicts.upper = upperLimit;
    verdicts.floorAmplitude = floorAmplitude;
    verdicts.peakThreshold = peakThreshold;
    verdicts.humHz = humSnapshotHz;
    verdicts.humMask = static_cast<std::uint32_t> (humSnapshotMask);
    verdicts.peaks = peaks.data();
    verdicts.peakCount = peakCount;
    verdicts.hypotheses = hypotheses.data();
    verdicts.targets = targets.data();
    verdicts.stringCount = stringCount;
    verdicts.fit = &fit;
    verdicts.groups = sweeps.groups.data();
    verdicts.groupCount = sweeps.groupCount;
}

std::int32_t TunerAnalysis::spectrumAndHypotheses() noexcept
{
    const double fd = decimatedRate;
    passLength = pass == 0 ? windowLength : windowLength / 2;
    const std::int64_t start = windowStart + (pass == 2 ? windowLength - passLength : 0);
    fftSize = 2;
    while (fftSize < 2 * passLength)
        fftSize *= 2;
    const std::int32_t n = fftSize, length = passLength;
    auto& passResult = passResults[static_cast<std::size_t> (pass)];
    clearPassResult (passResult);
    verdicts.decay.fill (0.0);

    // The Hann-windowed pass and the energy of the plain one.
    double energy = 0.0;
    const double windowStep = twoPi / length;
    for (std::int32_t i = 0; i < length; ++i)
    {
        const auto x = static_cast<double> (history[static_cast<std::size_t> ((start + i) % historySize)]);
        energy += x * x;
        spectrum[static_cast<std::size_t> (i)] = x * (0.5 - 0.5 * std::cos (windowStep * i));
    }
    if (floorAmplitude > std::sqrt (energy / length))
    {
        levelOk[static_cast<std::size_t> (pass)] = false;
        if (pass == 0)
        {
            analysisRunning = false;
            return -1;
        }
        stage = 4;
        return 0;
    }
    levelOk[static_cast<std::size_t> (pass)] = true;
    std::fill (spectrum.begin() + length, spectrum.begin() + n, Complex {});
    fft (spectrum.data(), n);
    for (std::int32_t k = 0; k <= n / 2; ++k)
        magnitudes[static_cast<std::size_t> (k)] = std::abs (spectrum[static_cast<std::size_t> (k)]);

    // The noise floor: a low percentile of the bin powers over the searched band.
    const auto bandTop = static_cast<std::int32_t> (std::lround ((upperLimit + 20.0) * n / fd));
    const auto bandBottom = static_cast<std::int32_t> (std::lround (18.0 * n / fd));
    {
        const std::int32_t lo = std::max (1, bandBottom), hi = std::min (n / 2 - 1, bandTop);
        std::int32_t count = 0;
        double largest = 0.0;
        for (std::int32_t k = lo; k <= hi; ++k)
        {
            const double p = magnitudes[static_cast<std::size_t> (k)] * magnitudes[static_cast<std::size_t> (k)];
            sortScratch[static_cast<std::size_t> (count++)] = p;
            largest = std::max (largest, p);
        }
        double percentile = 0.0;
        if (count > 0)
        {
            const auto rank = sortScratch.begin() + static_cast<std::ptrdiff_t> (std::floor (0.3 * count));
            std::nth_element (sortScratch.begin(), rank, sortScratch.begin() + count);
            percentile = *rank;
        }
        noisePower = std::max (1e-14 * largest + 1e-30, percentile / 0.357);
        noiseAmplitude = std::sqrt (noisePower);
        fit.fitNoiseScale = std::max (1e-7 * largest, noisePower) * 0.5 * n / length;
    }

    findPeaks();
    peakThreshold = std::max (largestPeak * std::pow (10.0, -2.5), 5.6 * noiseAmplitude);

    knownLineCount = 0;
    for (std::int32_t k = 1; k <= 20; ++k)
        if ((humSnapshotMask >> k & 1) != 0)
            addKnownLine (k * humSnapshotHz, true);
    for (const double v : avoidedFundamentals)
        if (v > 0.0)
            for (std::int32_t j = 1; j * v <= upperLimit; ++j)
                addKnownLine (j * v, true);

    for (auto& h : hypotheses)
        h = StringHypothesis {};
    for (auto& row : predictedPartials)
        row.fill (0.0);
    for (std::int32_t i = 0; i < stringCount; ++i)
        hypothesise (stringOrder[static_cast<std::size_t> (i)], i);

    buildTracks();
    setPassInputs();
    sweeps.sweep = fitSweep = 0;
    stage = 1;
    return 0;
}

void TunerAnalysis::findPeaks() noexcept
{
    const double fd = decimatedRate;
    const std::int32_t n = fftSize;
    const double seconds = passLength / fd;
    const std::int32_t lo = std::max (2, static_cast<std::int32_t> (std::lround (18.0 * n / fd)));
    const std::int32_t hi = std::min (n / 2 - 2, static_cast<std::int32_t> (std::lround ((upperLimit + 20.0) * n / fd)));
    peakCount = 0;
    largestPeak = 0.0;
    for (std::int32_t k = lo; k <= hi && peakCount < maxPeaks; ++k)
    {
        const double m = magnitudes[static_cast<std::size_t> (k)];
        if (! (magnitudes[static_cast<std::size_t> (k - 1)] < m && m >= magnitudes[static_cast<std::size_t> (k + 1)] && m > 2.0 * noiseAmplitude))
            continue;
        const auto [bin, amplitude] = refinedPeak (magnitudes, k);
        peaks[static_cast<std::size_t> (peakCount++)] = { bin * fd / n, amplitude, true };
        largestPeak = std::max (largestPeak, amplitude);
    }

    // Leakage: a weak peak within 2..14 bins of the unpadded pass of a much stronger one is its
    // window's sidelobe. The peaks ascend in frequency, so only near neighbours are looked at.
    for (std::int32_t j = 0; j < peakCount; ++j)
    {
        SpectralPeak& weak = peaks[static_cast<std::size_t> (j)];
        auto masks = [&] (const SpectralPeak& strong) {
            const double distance = std::abs (weak.frequency - strong.frequency) * seconds;
            return strong.amplitude > weak.amplitude && distance >= 2.0 && distance <= 14.0
                   && weak.amplitude < 0.18 * strong.amplitude * std::pow (2.5 / std::max (2.5, distance), 3.0);
        };
        for (std::int32_t k = j - 1; k >= 0 && weak.alive; --k)
        {
            if ((weak.frequency - peaks[static_cast<std::size_t> (k)].frequency) * seconds > 14.0)
                break;
            weak.alive = ! masks (peaks[static_cast<std::size_t> (k)]);
        }
        for (std::int32_t k = j + 1; k < peakCount && weak.alive; ++k)
        {
            if ((peaks[static_cast<std::size_t> (k)].frequency - weak.frequency) * seconds > 14.0)
                break;
            weak.alive = ! masks (peaks[static_cast<std::size_t> (k)]);
        }
    }
}

void TunerAnalysis::addKnownLine (double hz, bool avoid) noexcept
{
    if (knownLineCount < maxKnownLines)
        knownLines[static_cast<std::size_t> (knownLineCount++)] = { hz, avoid };
}

void TunerAnalysis::hypothesise (std::int32_t s, std::int32_t orderIndex) noexcept
{
    const double seconds = passLength / decimatedRate;
    const double t = targets[static_cast<std::size_t> (s)];
    StringHypothesis& h = hypotheses[static_cast<std::size_t> (s)];
    // Each string's range ends at the geometric midpoints to its neighbours.
    h.lo = t * 0.8806658735961485;
    h.hi = t * 1.1355044290708773;
    if (orderIndex > 0)
        h.lo = std::max (h.lo, std::sqrt (t * targets[static_cast<std::size_t> (stringOrder[static_cast<std::size_t> (orderIndex - 1)])]));
    if (orderIndex + 1 < stringCount)
        h.hi = std::min (h.hi, std::sqrt (t * targets[static_cast<std::size_t> (stringOrder[static_cast<std::size_t> (orderIndex + 1)])]));

    auto nearKnownLine = [&] (double f) {
        for (std::int32_t l = 0; l < knownLineCount; ++l)
            if (std::abs (f - knownLines[static_cast<std::size_t> (l)].frequency) < 0.002 * f + 1.5 / seconds)
                return true;
        return false;
    };

    std::int32_t direct = -1, fallback = -1;
    for (std::int32_t p = 0; p < peakCount; ++p)
    {
        const SpectralPeak& peak = peaks[static_cast<std::size_t> (p)];
        if (! peak.alive || peak.frequency < h.lo || peak.frequency > h.hi || peak.amplitude < peakThreshold)
            continue;
        if (! nearKnownLine (peak.frequency))
        {
            if (direct < 0 || peak.amplitude > peaks[static_cast<std::size_t> (direct)].amplitude)
                direct = p;
        }
        else if (centsOff (peak.frequency, t) <= 100.0
                 && (fallback < 0 || centsOff (peak.frequency, t) < centsOff (peaks[static_cast<std::size_t> (fallback)].frequency, t)))
            fallback = p;
    }

    double f1 = 0.0;
    if (direct >= 0)
    {
        h.state = 1;
        f1 = peaks[static_cast<std::size_t> (direct)].frequency;
    }
    else
    {
        // The octave rescue: a fundamental too weak to show may be found through its second
        // partial, when no other string sits near twice this one.
        const double octaveLo = 2.0 * t * 0.9384379966711431, octaveHi = 2.0 * t * 1.0656005016284842;
        bool octaveFree = true;
        for (std::int32_t o = 0; o < stringCount; ++o)
        {
            const double other = targets[static_cast<std::size_t> (o)];
            octaveFree = octaveFree && (o == s || other < octaveLo || other > octaveHi);
        }
        std::int32_t octave = -1;
        for (std::int32_t p = 0; p < peakCount && octaveFree; ++p)
        {
            const SpectralPeak& peak = peaks[static_cast<std::size_t> (p)];
            if (! peak.alive || peak.frequency < octaveLo || peak.frequency > octaveHi || peak.amplitude < peakThreshold
                || nearKnownLine (peak.frequency) || nearMainsMultiple (peak.frequency, seconds))
                continue;
            if (octave < 0 || peak.amplitude > peaks[static_cast<std::size_t> (octave)].amplitude)
                octave = p;
        }
        if (octave >= 0)
        {
            h.state = 1;
            f1 = peaks[static_cast<std::size_t> (octave)].frequency * 0.5 * 0.9998500487333184;
        }
        else if (fallback >= 0)
        {
            h.state = 2;
            f1 = peaks[static_cast<std::size_t> (fallback)].frequency;
            h.onHumLine = true;
            for (std::int32_t l = 0; l < knownLineCount; ++l)
            {
                const KnownLine& line = knownLines[static_cast<std::size_t> (l)];
                if (std::abs (f1 - line.frequency) < 0.002 * f1 + 1.5 / seconds && ! line.avoid)
                    h.onHumLine = false;
            }
        }
    }
    if (h.state != 0)
        predictPartials (s, f1);
}

void TunerAnalysis::predictPartials (std::int32_t s, double f1) noexcept
{
    const double seconds = passLength / decimatedRate;
    StringHypothesis& h = hypotheses[static_cast<std::size_t> (s)];
    auto& partials = predictedPartials[static_cast<std::size_t> (s)];
    h.partialCount = std::clamp (static_cast<std::int32_t> (upperLimit / f1), 1, maxPartials);
    partials[1] = f1;

    PredictionFit model;
    model.add (0.5, std::log (f1), std::pow (0.1 / (f1 * seconds), 2.0));
    model.solve();
    for (std::int32_t k = 2; k <= h.partialCount; ++k)
    {
        const double x = 0.5 * k * k;
        const double fk = k * std::exp (model.lnF0) * std::sqrt (1.0 + model.b * k * k);
        const double variance = model.varB * x * x + 2.0 * model.covariance * x + model.varLnF0;
        const double tolerance = std::max (2.5 * std::sqrt (std::max (variance, 0.0)) * fk, 0.6 / seconds);
        std::int32_t nearest = -1;
        for (std::int32_t p = 0; p < peakCount; ++p)
        {
            const SpectralPeak& peak = peaks[static_cast<std::size_t> (p)];
            const double distance = std::abs (peak.frequency - fk);
            if (peak.alive && distance <= tolerance && peak.amplitude > 3.0 * noiseAmplitude
                && (nearest < 0 || distance < std::abs (peaks[static_cast<std::size_t> (nearest)].frequency - fk)))
                nearest = p;
        }
        if (nearest < 0)
        {
            partials[static_cast<std::size_t> (k)] = fk;
            continue;
        }
        const double f = peaks[static_cast<std::size_t> (nearest)].frequency;
        partials[static_cast<std::size_t> (k)] = f;
        model.add (x, std::log (f / k), std::pow (0.4 / (seconds * f), 2.0));
        model.solve();
    }
    for (std::int32_t k = 1; k <= h.partialCount; ++k)
        addKnownLine (partials[static_cast<std::size_t> (k)], false);
}

void TunerAnalysis::buildTracks() noexcept
{
    const double fd = decimatedRate;
    trackCount = 0;
    for (std::int32_t s = 0; s < stringCount; ++s)
    {
        const StringHypothesis& h = hypotheses[static_cast<std::size_t> (s)];
        if (h.state == 0)
            continue;
        for (std::int32_t k = 1; k <= h.partialCount && trackCount < maxTracks; ++k)
        {
            const double f = predictedPartials[static_cast<std::size_t> (s)][static_cast<std::size_t> (k)];
            PartialTrack& track = tracks[static_cast<std::size_t> (trackCount++)];
            track = PartialTrack {};
            track.string = s;
            track.harmonic = k;
            track.fallback = h.state == 2 ? 1 : 0;
            track.aboveCeiling = f > 1.02 * searchCeiling ? 1 : 0;
            track.omega = twoPi * f / fd;
            track.alpha = 1.0 / (1.5 * fd); // a decay time of 1.5 s
        }
    }
    // Each hum line is a track of its own, held near its line and undamped by its priors.
    for (std::int32_t k = 1; k <= 20 && trackCount < maxTracks; ++k)
    {
        if ((humSnapshotMask >> k & 1) == 0 || k * humSnapshotHz > upperLimit)
            continue;
        PartialTrack& track = tracks[static_cast<std::size_t> (trackCount++)];
        track = PartialTrack {};
        track.harmonic = k;
        track.omega = track.priorOmega = twoPi * k * humSnapshotHz / fd;
        track.priorOmegaSigma = twoPi * 0.06 * k / fd;
        track.alpha = track.priorAlpha = 0.0;
        track.priorAlphaSigma = 0.3 / passLength;
    }
}

std::int32_t TunerAnalysis::endPass() noexcept
{
    if (pass == 0)
    {
        // A rejected steady tone is kept out of direct candidacy and pass 0 runs again.
        if (retryFlag && retryCount <= 2)
        {
            ++retryCount;
            retryFlag = false;
        }
        else
            pass = 1;
        stage = 0;
        return 0;
    }
    for (std::size_t s = 0; s < halfDecays.size(); ++s)
        halfDecays[s][static_cast<std::size_t> (pass - 1)] = verdicts.decay[s];
    if (pass == 1)
    {
        pass = 2;
        stage = 0;
        return 0;
    }

    analysisRunning = false;
    checkAcrossPasses();
    TunerResult& r = passResults[0];
    r.count = stringCount;
    r.windowMs = static_cast<float> (windowLength * 1000.0 / decimatedRate);
    r.windowEnd = static_cast<double> (windowStart + windowLength) / decimatedRate;
    r.onsetId = windowOnsetId;
    result = r;
    return 1;
}

void TunerAnalysis::checkAcrossPasses() noexcept
{
    TunerResult& whole = passResults[0];
    const bool halvesHeard = levelOk[1] && levelOk[2];
    std::int32_t passed = 0;
    for (std::int32_t s = 0; s < stringCount; ++s)
    {
        const auto i = static_cast<std::size_t> (s);
        StringReading& r0 = whole.readings[i];
        if (! r0.measured())
            continue;
        bool agrees = halvesHeard;
        if (agrees)
        {
            const StringReading& r1 = passResults[1].readings[i];
            const StringReading& r2 = passResults[2].readings[i];
            const double tol = verdicts.refined[i] ? 2.0 : 1.0;
            const double c0 = r0.cents, c1 = r1.cents, c2 = r2.cents;
            const double d1 = halfDecays[i][0], d2 = halfDecays[i][1];
            const double spread = c0 - 0.5 * (c1 + c2);
            const double sigma = std::sqrt (static_cast<double> (r0.sigma) * r0.sigma + (c1 - c2) * (c1 - c2) + spread * spread);
            agrees = r1.measured() && r2.measured() && std::abs (c1 - c2) <= tol && std::abs (spread) <= tol
                     && std::abs (d1 - d2) <= 0.3 && d2 - d1 <= 0.1 && sigma <= 0.5 * tol
                     && std::sqrt (static_cast<double> (r1.sigma) * r1.sigma + static_cast<double> (r2.sigma) * r2.sigma) <= 0.7 * tol;
            r0.sigma = static_cast<float> (sigma);
        }
        // A measurement that is not a finite number is none.
        agrees = agrees && std::isfinite (r0.cents) && std::isfinite (r0.frequency) && std::isfinite (r0.sigma);
        if (agrees)
            ++passed;
        else
            clearReading (r0);
    }
    whole.single = passed == 1 ? 1 : 0;
}
} // namespace kestruneamp
