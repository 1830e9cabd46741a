// The pitch track's detector: the normalised square difference (McLeod's method) of the newest
// decimated samples since the latest onset, its first strong peak refined by a parabola, then the
// frequency refined by the phase advance of the harmonics.
#include "TunerTrack.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace kestruneamp
{
namespace
{
// The vertex offset of the parabola through three neighbouring values, within one lag.
double parabolaOffset (double a, double b, double c) noexcept
{
    const double d = a - 2.0 * b + c;
    return std::abs (d) > 1e-12 ? std::clamp (0.5 * (a - c) / d, -1.0, 1.0) : 0.0;
}

// The normalised square difference of x[0..n) at one lag, with the prefix sums of squares. Four
// running sums let the products of neighbouring samples overlap.
double differenceAt (const float* x, int n, const double* energy, int lag) noexcept
{
    std::array<float, 8> partial {};
    const int count = n - lag;
    int i = 0;
    for (; i + 8 <= count; i += 8)
        for (std::size_t k = 0; k < 8; ++k)
            partial[k] += x[i + static_cast<int> (k)] * x[i + static_cast<int> (k) + lag];
    double r = 0.0;
    for (; i < count; ++i)
        r += static_cast<double> (x[i]) * x[i + lag];
    for (const float p : partial)
        r += p;
    const double m = energy[n - lag] + energy[n] - energy[lag];
    return m > 1e-12 ? 2.0 * r / m : 0.0;
}

void removeMean (float* x, int n) noexcept
{
    double mean = 0.0;
    for (int i = 0; i < n; ++i)
        mean += x[i];
    mean /= n;
    for (int i = 0; i < n; ++i)
        x[i] = static_cast<float> (x[i] - mean);
}

// Where the latest note starts in x[0..n): the newest frame of 4 ms whose energy is 16 times
// (12 dB) that of every frame in the 1.25 lowest periods before it marks an onset, and the note
// counts from the first sample, from the frame before it on, that reaches 30 % of the largest
// excursion of the onset frame and the five after it. The samples before a pluck, and most of a
// soft attack, would only blur the periodicity of those after it. 0 when there is no onset.
int onsetStart (const float* x, int n, double rate, double lowestHz, double floorAmplitude) noexcept
{
    const int frame = std::max (8, static_cast<int> (std::lround (0.004 * rate)));
    const int frames = n / frame;
    const int offset = n - frames * frame; // frames end at the newest sample
    const int before = std::max (2, static_cast<int> (std::ceil (1.25 * rate / lowestHz / frame)));
    const double floorEnergy = floorAmplitude * floorAmplitude * frame;
    const auto energyOf = [&] (int j) {
        double e = 0.0;
        for (int i = offset + j * frame, end = i + frame; i < end; ++i)
            e += static_cast<double> (x[i]) * x[i];
        return e;
    };
    // Newest first. Near the oldest frames the look back is shorter; a false onset there only
    // trims a few milliseconds off the analysis.
    for (int j = frames - 1; j >= 1; --j)
    {
        const double e = energyOf (j);
        if (e < floorEnergy)
            continue;
        double previous = 0.0;
        for (int k = 1; k <= std::min (before, j) && previous * 16.0 < e; ++k)
            previous = std::max (previous, energyOf (j - k));
        if (previous * 16.0 < e)
        {
            // Measured from the level of the quiet before: the mean taken off the whole window is
            // the note's, and lifts the quiet.
            const int from = offset + (j - 1) * frame, to = std::min (n, offset + (j + 6) * frame);
            double quiet = x[from];
            if (j >= 2)
            {
                quiet = 0.0;
                for (int i = from - frame; i < from; ++i)
                    quiet += x[i];
                quiet /= frame;
            }
            double peak = 0.0;
            for (int i = offset + j * frame; i < to; ++i)
                peak = std::max (peak, std::abs (x[i] - quiet));
            for (int i = from; i < to; ++i)
                if (std::abs (x[i] - quiet) >= 0.3 * peak)
                    return i;
            return from;
        }
    }
    return 0;
}

// The frequency refined by the phase advance of the first harmonics between two stretches a whole
// number of periods apart: a decaying note keeps its phase, so this holds where the square
// difference of a short, decaying window leans. Each stretch's harmonics are fitted together (least
// squares under a Hann window), so one harmonic's phase is not pulled by its neighbours, which a
// stretch of a few periods cannot tell apart otherwise. Weighted by the harmonics' amplitudes, so
// a stiff string's sharp upper partials pull it little. 0 when x holds fewer than two and a half
// periods: too few to measure.
double refineByPhase (const float* x, int n, double rate, double hz) noexcept
{
    const double period = rate / hz;
    const int periodsApart = std::max (1, static_cast<int> (n / (3.0 * period)));
    const auto shift = static_cast<int> (std::lround (periodsApart * period));
    const int length = n - shift;
    if (length < 1.5 * period)
        return 0.0;

    constexpr int maxHarmonics = 8, maxTerms = 2 * maxHarmonics + 1;
    const int harmonics = std::clamp (static_cast<int> (std::ceil (std::min (1400.0, 0.45 * rate) / hz)) - 1, 1, maxHarmonics);
    // Terms 2k and 2k + 1 are cos and -sin of harmonic k + 1; the last is a constant: the mean
    // taken off a stretch of a few periods is not the note's, and what is left of it must not lean
    // on the harmonics.
    const int terms = 2 * harmonics + 1;
    const auto at = [] (int i) { return static_cast<std::size_t> (i); };

    // The windowed sums of cos and sin of m w t for m = 0..2 x harmonics give every product of
    // two terms; the phasors of those orders turn by complex steps.
    const int orders = 2 * harmonics + 1;
    std::array<double, maxTerms> re {}, im {}, stepRe {}, stepIm {}, sumCos {}, sumSin {}, fitA {}, fitB {};
    for (int m = 0; m < orders; ++m)
    {
        const double w = 2.0 * std::numbers::pi * m * hz / rate;
        re[at (m)] = 1.0;
        stepRe[at (m)] = std::cos (w);
        stepIm[at (m)] = std::sin (w);
    }
    // The window's cosine turns as a phasor too, from half a step in.
    const double windowStep = 2.0 * std::numbers::pi / length;
    const double turnRe = std::cos (windowStep), turnIm = std::sin (windowStep);
    double cosRe = std::cos (0.5 * windowStep), cosIm = std::sin (0.5 * windowStep);
    for (int i = 0; i < length; ++i)
    {
        const double window = 0.5 - 0.5 * cosRe;
        const double nextCos = cosRe * turnRe - cosIm * turnIm;
        cosIm = cosRe * turnIm + cosIm * turnRe;
        cosRe = nextCos;

        const double a = window * x[i], b = window * x[i + shift];
        for (int m = 0; m < orders; ++m)
        {
            sumCos[at (m)] += window * re[at (m)];
            sumSin[at (m)] += window * im[at (m)];
        }
        for (int k = 0; k < harmonics; ++k)
        {
            fitA[at (2 * k)] += a * re[at (k + 1)];
            fitA[at (2 * k + 1)] -= a * im[at (k + 1)];
            fitB[at (2 * k)] += b * re[at (k + 1)];
            fitB[at (2 * k + 1)] -= b * im[at (k + 1)];
        }
        fitA[at (terms - 1)] += a;
        fitB[at (terms - 1)] += b;
        for (int m = 1; m < orders; ++m)
        {
            const double nextRe = re[at (m)] * stepRe[at (m)] - im[at (m)] * stepIm[at (m)];
            im[at (m)] = re[at (m)] * stepIm[at (m)] + im[at (m)] * stepRe[at (m)];
            re[at (m)] = nextRe;
        }
    }

    // The normal equations: cos a cos b = (cos (a - b) + cos (a + b)) / 2 and so on.
    const auto sumSinOf = [&] (int m) { return m >= 0 ? sumSin[at (m)] : -sumSin[at (-m)]; };
    std::array<std::array<double, maxTerms>, maxTerms> gram {};
    for (int p = 1; p <= harmonics; ++p)
        for (int q = p; q <= harmonics; ++q)
        {
            const double difference = sumCos[at (q - p)], total = sumCos[at (p + q)];
            gram[at (2 * p - 2)][at (2 * q - 2)] = 0.5 * (difference + total);
            gram[at (2 * p - 1)][at (2 * q - 1)] = 0.5 * (difference - total);
            gram[at (2 * p - 2)][at (2 * q - 1)] = 0.5 * (sumSinOf (p - q) - sumSinOf (p + q));
            if (q > p)
                gram[at (2 * p - 1)][at (2 * q - 2)] = 0.5 * (sumSinOf (q - p) - sumSinOf (p + q));
        }
    for (int p = 1; p <= harmonics; ++p)
    {
        gram[at (2 * p - 2)][at (terms - 1)] = sumCos[at (p)];
        gram[at (2 * p - 1)][at (terms - 1)] = -sumSin[at (p)];
    }
    gram[at (terms - 1)][at (terms - 1)] = sumCos[0];

    // Cholesky factor of the normal equations (upper triangle in place), then both solutions.
    for (int r = 0; r < terms; ++r)
    {
        auto& row = gram[static_cast<std::size_t> (r)];
        double d = row[static_cast<std::size_t> (r)];
        for (int k = 0; k < r; ++k)
            d -= gram[static_cast<std::size_t> (k)][static_cast<std::size_t> (r)] * gram[static_cast<std::size_t> (k)][static_cast<std::size_t> (r)];
        if (d <= 1e-12 * length)
            return hz; // harmonics too close to tell apart: keep the estimate
        d = std::sqrt (d);
        row[static_cast<std::size_t> (r)] = d;
        for (int c = r + 1; c < terms; ++c)
        {
            double v = row[static_cast<std::size_t> (c)];
            for (int k = 0; k < r; ++k)
                v -= gram[static_cast<std::size_t> (k)][static_cast<std::size_t> (r)] * gram[static_cast<std::size_t> (k)][static_cast<std::size_t> (c)];
            row[static_cast<std::size_t> (c)] = v / d;
        }
    }
    for (auto* fit : { &fitA, &fitB })
    {
        auto& y = *fit;
        for (int r = 0; r < terms; ++r)
        {
            double v = y[static_cast<std::size_t> (r)];
            for (int k = 0; k < r; ++k)
                v -= gram[static_cast<std::size_t> (k)][static_cast<std::size_t> (r)] * y[static_cast<std::size_t> (k)];
            y[static_cast<std::size_t> (r)] = v / gram[static_cast<std::size_t> (r)][static_cast<std::size_t> (r)];
        }
        for (int r = terms - 1; r >= 0; --r)
        {
            double v = y[static_cast<std::size_t> (r)];
            for (int k = r + 1; k < terms; ++k)
                v -= gram[static_cast<std::size_t> (r)][static_cast<std::size_t> (k)] * y[static_cast<std::size_t> (k)];
            y[static_cast<std::size_t> (r)] = v / gram[static_cast<std::size_t> (r)][static_cast<std::size_t> (r)];
        }
    }

    double sum = 0.0, weights = 0.0;
    for (int k = 0; k < harmonics; ++k)
    {
        const double aRe = fitA[static_cast<std::size_t> (2 * k)], aIm = fitA[static_cast<std::size_t> (2 * k + 1)];
        const double bRe = fitB[static_cast<std::size_t> (2 * k)], bIm = fitB[static_cast<std::size_t> (2 * k + 1)];
        // The advance of the harmonic beyond what the estimate predicts, within half a turn.
        const double advance = std::atan2 (bIm * aRe - bRe * aIm, bRe * aRe + bIm * aIm);
        const double predicted = 2.0 * std::numbers::pi * (k + 1) * hz / rate * shift;
        const double beyond = std::remainder (advance - predicted, 2.0 * std::numbers::pi);
        const double weight = std::sqrt ((aRe * aRe + aIm * aIm) * (bRe * bRe + bIm * bIm));
        sum += weight * beyond * rate / (2.0 * std::numbers::pi * (k + 1) * shift);
        weights += weight;
    }
    return weights > 0.0 ? hz + sum / weights : hz;
}
} // namespace

TunerTrack::Detection TunerTrack::detectPitch() noexcept
{
    Detection none;
    const int factor = decimator.factor;
    if (factor > 128 || decimated.size() < static_cast<std::size_t> (maxDecimated))
        return none;

    // Low-pass every sample, keep every factor-th output, the newest maxDecimated of them.
    const int outputs = TunerRing::size / factor;
    const int kept = std::min (outputs, maxDecimated);
    const int firstKept = outputs - kept;
    double s1[2] = { 0.0, 0.0 }, s2[2] = { 0.0, 0.0 };
    for (int i = 0, out = 0; i < TunerRing::size; ++i)
    {
        double y = snapshot[static_cast<std::size_t> (i)];
        for (std::size_t k = 0; k < 2; ++k)
        {
            const auto& s = decimator.sections[k];
            const double x = y;
            y = s.b0 * x + s1[k];
            s1[k] = s.b1 * x - s.a1 * y + s2[k];
            s2[k] = s.b2 * x - s.a2 * y;
        }
        if ((i + 1) % factor == 0)
        {
            if (out >= firstKept)
                decimated[static_cast<std::size_t> (out - firstKept)] = static_cast<float> (y);
            ++out;
        }
    }
    const double rd = decimator.rate / factor;

    // Only the samples since the latest onset are analysed.
    removeMean (decimated.data(), kept);
    const int onset = onsetStart (decimated.data(), kept, rd, lowestHz, floorAmplitude);
    float* x = decimated.data() + onset;
    const int n = kept - onset;
    removeMean (x, n);
    double squares = 0.0;
    energy[0] = 0.0;
    for (int i = 0; i < n; ++i)
    {
        squares += static_cast<double> (x[i]) * x[i];
        energy[static_cast<std::size_t> (i + 1)] = squares;
    }
    if (floorAmplitude > std::sqrt (squares / n))
        return none;

    const int minLag = std::max (2, static_cast<int> (std::floor (rd / 1600.0)));
    const int maxLag = std::min (n / 2, static_cast<int> (rd / lowestHz));
    if (maxLag <= minLag + 2)
        return none;

    nsdf[0] = 1.0f;
    int first = 0;
    for (int lag = 1; lag <= maxLag; ++lag)
    {
        nsdf[static_cast<std::size_t> (lag)] = static_cast<float> (differenceAt (x, n, energy.data(), lag));
        if (first == 0 && nsdf[static_cast<std::size_t> (lag)] <= 0.0f)
            first = lag;
    }
    if (first == 0)
        return none;
    const int start = std::max (first, minLag);
    if (start >= maxLag)
        return none;

    const auto value = [this] (int lag) { return static_cast<double> (nsdf[static_cast<std::size_t> (lag)]); };
    const auto isPeak = [&] (int lag) { return value (lag) > value (lag - 1) && value (lag) >= value (lag + 1); };
    double top = 0.0;
    for (int lag = start; lag < maxLag; ++lag)
        if (isPeak (lag))
            top = std::max (top, value (lag));
    if (top <= 0.0)
        return none;
    int peak = 0;
    for (int lag = start; lag < maxLag && peak == 0; ++lag)
        if (isPeak (lag) && value (lag) >= 0.9 * top)
            peak = lag;
    if (peak == 0)
        return none;

    const double a = value (peak - 1), b = value (peak), c = value (peak + 1);
    const double delta = parabolaOffset (a, b, c);
    const double clarity = std::min (b - 0.25 * (a - c) * delta, 1.0);
    if (clarity < 0.85)
        return none;
    const double period = peak + delta;

    // The phase advance of the harmonics refines the estimate; it also stands in for the square
    // difference at a multiple of the period, which it leaves nothing to add to.
    const double hz = refineByPhase (x, n, rd, rd / period);
    if (hz <= 0.0)
        return none;
    return { static_cast<float> (hz), static_cast<float> (clarity) };
}
} // namespace kestruneamp
