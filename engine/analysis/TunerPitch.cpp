// The pitch track's detector: the normalised square difference (McLeod's method) of the newest
// decimated samples since the latest onset, its first strong peak refined by a parabola, then the
// first partial refined by the phase advance of the partials under the stiff-string model.
#include "StringModel.h"
#include "TunerTrack.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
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

// The Hann-windowed sum of e^(i theta n) over n < length, under the window the stretches of the
// joint fit below are taken with, 0.5 - 0.5 cos (2 pi (n + 1/2) / length): the closed form of the
// geometric series, so that the fit's normal equations need no pass over the samples.
std::complex<double> windowedSum (double theta, int length) noexcept
{
    const auto series = [length] (double phi) {
        const double half = 0.5 * std::remainder (phi, 2.0 * std::numbers::pi);
        const double s = std::sin (half);
        if (std::abs (s) < 1.0e-12)
            return std::complex<double> (length, 0.0);
        return std::polar (std::sin (length * half) / s, half * (length - 1));
    };
    const double step = 2.0 * std::numbers::pi / length;
    return 0.5 * series (theta) - 0.25 * std::polar (1.0, 0.5 * step) * series (theta + step)
           - 0.25 * std::polar (1.0, -0.5 * step) * series (theta - step);
}

// The sines of the joint fit: a string's first partials, then the mains lines beside them.
struct Sines
{
    static constexpr int maxPartials = 8, maxHumLines = 12, capacity = maxPartials + maxHumLines;
    std::array<double, capacity> omega {}; // radians per sample
    int partials = 0;
    int count = 0;
};

// Fits the sines and a constant together, by least squares under the Hann window, to the two
// stretches x[0, length) and x[shift, shift + length); each sine's complex amplitude in each
// stretch (the model is Re (a e^(i omega n)) from the stretch's first sample). Fitted together, a
// sine's phase is not pulled by its neighbours, which a stretch of a few periods cannot tell apart
// otherwise. False when the sines are too close to tell apart.
bool fitStretches (const float* x, int length, int shift, const Sines& sines, std::complex<double>* first, std::complex<double>* second) noexcept
{
    constexpr int maxTerms = 2 * Sines::capacity + 1;
    const int count = sines.count;
    const int terms = 2 * count + 1; // cos and sin of each sine, then the constant
    const auto at = [] (int i) { return static_cast<std::size_t> (i); };
    std::array<std::array<double, maxTerms>, maxTerms> gram {};
    for (int i = 0; i < count; ++i)
    {
        for (int j = i; j < count; ++j)
        {
            // cos a cos b = (cos (a - b) + cos (a + b)) / 2, and so on.
            const auto difference = windowedSum (sines.omega[at (i)] - sines.omega[at (j)], length);
            const auto total = windowedSum (sines.omega[at (i)] + sines.omega[at (j)], length);
            gram[at (2 * i)][at (2 * j)] = 0.5 * (difference.real() + total.real());
            gram[at (2 * i + 1)][at (2 * j + 1)] = 0.5 * (difference.real() - total.real());
            gram[at (2 * i)][at (2 * j + 1)] = 0.5 * (total.imag() - difference.imag());
            gram[at (2 * i + 1)][at (2 * j)] = 0.5 * (total.imag() + difference.imag());
        }
        const auto alone = windowedSum (sines.omega[at (i)], length);
        gram[at (2 * i)][at (terms - 1)] = alone.real();
        gram[at (2 * i + 1)][at (terms - 1)] = alone.imag();
    }
    gram[at (terms - 1)][at (terms - 1)] = windowedSum (0.0, length).real();

    // The projections of both stretches; the sines turn as phasors, the window's cosine too, from
    // half a step in. The turns are written out: a complex product of the library also guards
    // against infinities, which costs more than the turn itself.
    std::array<double, maxTerms> fitA {}, fitB {};
    std::array<double, Sines::capacity> re {}, im {}, stepRe {}, stepIm {};
    for (int i = 0; i < count; ++i)
    {
        re[at (i)] = 1.0;
        stepRe[at (i)] = std::cos (sines.omega[at (i)]);
        stepIm[at (i)] = std::sin (sines.omega[at (i)]);
    }
    const double windowStep = 2.0 * std::numbers::pi / length;
    const double turnRe = std::cos (windowStep), turnIm = std::sin (windowStep);
    double cosRe = std::cos (0.5 * windowStep), cosIm = std::sin (0.5 * windowStep);
    for (int n = 0; n < length; ++n)
    {
        const double window = 0.5 - 0.5 * cosRe;
        const double nextCos = cosRe * turnRe - cosIm * turnIm;
        cosIm = cosRe * turnIm + cosIm * turnRe;
        cosRe = nextCos;
        const double a = window * x[n], b = window * x[n + shift];
        for (int i = 0; i < count; ++i)
        {
            const auto k = at (i);
            fitA[2 * k] += a * re[k];
            fitA[2 * k + 1] += a * im[k];
            fitB[2 * k] += b * re[k];
            fitB[2 * k + 1] += b * im[k];
            const double nextRe = re[k] * stepRe[k] - im[k] * stepIm[k];
            im[k] = re[k] * stepIm[k] + im[k] * stepRe[k];
            re[k] = nextRe;
        }
        fitA[at (terms - 1)] += a;
        fitB[at (terms - 1)] += b;
    }

    // Cholesky factor of the normal equations (upper triangle in place), then both solutions.
    for (int r = 0; r < terms; ++r)
    {
        auto& row = gram[at (r)];
        double d = row[at (r)];
        for (int k = 0; k < r; ++k)
            d -= gram[at (k)][at (r)] * gram[at (k)][at (r)];
        if (d <= 1e-9 * length)
            return false;
        d = std::sqrt (d);
        row[at (r)] = d;
        for (int c = r + 1; c < terms; ++c)
        {
            double v = row[at (c)];
            for (int k = 0; k < r; ++k)
                v -= gram[at (k)][at (r)] * gram[at (k)][at (c)];
            row[at (c)] = v / d;
        }
    }
    for (auto* fit : { &fitA, &fitB })
    {
        auto& y = *fit;
        for (int r = 0; r < terms; ++r)
        {
            double v = y[at (r)];
            for (int k = 0; k < r; ++k)
                v -= gram[at (k)][at (r)] * y[at (k)];
            y[at (r)] = v / gram[at (r)][at (r)];
        }
        for (int r = terms - 1; r >= 0; --r)
        {
            double v = y[at (r)];
            for (int k = r + 1; k < terms; ++k)
                v -= gram[at (r)][at (k)] * y[at (k)];
            y[at (r)] = v / gram[at (r)][at (r)];
        }
    }
    // c cos + s sin = Re ((c - i s) e^(i omega n)).
    for (int i = 0; i < count; ++i)
    {
        first[i] = { fitA[at (2 * i)], -fitA[at (2 * i + 1)] };
        second[i] = { fitB[at (2 * i)], -fitB[at (2 * i + 1)] };
    }
    return true;
}

// The first partial of the note by the phase advance of its partials between two stretches a
// whole number of periods apart: a decaying note keeps its phase, so this holds where the square
// difference of a short, decaying window leans. Partial k is looked for where a stiff string puts
// it, k f0 sqrt (1 + B k^2), and the partials' frequencies give f0 and B by the string model's fit,
// so that a stiff string's sharp upper partials do not pull the reading sharp of the first
// partial, the one that sounds. The first round fits three partials from the pitch found, the
// next ones (one or two) all of them from the model the round before fitted. The mains lines of the hum the
// hum search found (the harmonics of humHz) are fitted beside the partials they lean on and so
// taken out of what those measure; a partial too close to a line to tell apart is left out
// instead. 0 when x holds fewer than two and a half periods: too few to measure.
double refineFirstPartial (const float* x, int n, double rate, double hz, double humHz) noexcept
{
    const double period = rate / hz;
    const int periodsApart = std::max (1, static_cast<int> (n / (3.0 * period)));
    const auto shift = static_cast<int> (std::lround (periodsApart * period));
    const int length = n - shift;
    if (length < 1.5 * period)
        return 0.0;

    const double top = std::min (1400.0, 0.45 * rate);
    const int partials = std::clamp (static_cast<int> (std::ceil (top / hz)) - 1, 1, Sines::maxPartials);
    // Closer than this to a partial, a mains line cannot be told apart from it in the stretch.
    const double apart = 0.75 * rate / length;

    double lnFirst = std::log (hz), b = 0.0;
    for (int round = 0; round < 3; ++round)
    {
        Sines sines;
        sines.partials = round == 0 ? std::min (partials, 3) : partials;
        const double f0 = std::exp (lnFirst) / std::sqrt (1.0 + b);
        for (int k = 1; k <= sines.partials; ++k)
            sines.omega[static_cast<std::size_t> (k - 1)] = 2.0 * std::numbers::pi * k * f0 * std::sqrt (1.0 + b * k * k) / rate;
        sines.count = sines.partials;
        // A partial on a mains line measures the hum as much as the string: it is left out, and
        // the line with it, which the stretch cannot tell from it. A line near enough to a
        // partial to lean on it is fitted beside it; one further off does not matter.
        std::array<bool, Sines::maxPartials> onHum {};
        for (int q = 1; q <= 20 && humHz > 0.0 && q * humHz <= top; ++q)
        {
            const double line = q * humHz;
            double nearest = top;
            int nearestPartial = 0;
            for (int k = 0; k < sines.partials; ++k)
            {
                const double distance = std::abs (line - sines.omega[static_cast<std::size_t> (k)] * rate / (2.0 * std::numbers::pi));
                if (distance < nearest)
                {
                    nearest = distance;
                    nearestPartial = k;
                }
            }
            if (nearest < apart)
                onHum[static_cast<std::size_t> (nearestPartial)] = true;
            else if (nearest < 4.0 * rate / length && sines.count < Sines::capacity)
                sines.omega[static_cast<std::size_t> (sines.count++)] = 2.0 * std::numbers::pi * line / rate;
        }

        std::array<std::complex<double>, Sines::capacity> first {}, second {};
        if (! fitStretches (x, length, shift, sines, first.data(), second.data()))
        {
            // Mains lines the stretch cannot tell from each other: without them.
            sines.count = sines.partials;
            if (! fitStretches (x, length, shift, sines, first.data(), second.data()))
                return round == 0 ? hz : std::exp (lnFirst);
        }

        std::array<WeightedPartial, Sines::maxPartials> points {};
        double heaviest = 0.0;
        for (int k = 1; k <= sines.partials; ++k)
        {
            const auto i = static_cast<std::size_t> (k - 1);
            // The advance of the partial beyond what its sine predicts, within half a turn.
            const double advance = std::arg (second[i] * std::conj (first[i]));
            const double beyond = std::remainder (advance - sines.omega[i] * shift, 2.0 * std::numbers::pi);
            const double omega = sines.omega[i] + beyond / shift;
            const double weight = static_cast<double> (k) * k * std::abs (first[i]) * std::abs (second[i]);
            points[i] = { k, std::log (omega * rate / (2.0 * std::numbers::pi * k)), weight, weight > 0.0 ? 1.0 / weight : 0.0 };
            heaviest = std::max (heaviest, weight);
        }
        // Partials that are hardly there (a node of the pluck) neither count nor weigh; those on
        // mains lines only when too few others are left to fit the string's stiffness.
        const auto keep = [&] (bool evenOnHum) {
            int kept = 0;
            for (int k = 0; k < sines.partials; ++k)
            {
                const auto& point = points[static_cast<std::size_t> (k)];
                if (point.weight > 1.0e-6 * heaviest && std::isfinite (point.y) && (evenOnHum || ! onHum[static_cast<std::size_t> (k)]))
                    points[static_cast<std::size_t> (kept++)] = point;
            }
            return kept;
        };
        int kept = 0;
        {
            const auto all = points;
            kept = keep (false);
            if (kept < 3)
            {
                points = all;
                kept = keep (true);
            }
        }
        const auto fit = fitFirstPartial (points.data(), kept);
        if (! fit.valid)
            return round == 0 ? hz : std::exp (lnFirst);
        // Once every partial looked for lies within a hundredth of the stretch's resolution of
        // where the model now puts it, another round would find the same.
        const double nextF0 = std::exp (fit.lnFirst) / std::sqrt (1.0 + fit.b);
        double moved = 0.0;
        for (int k = 1; k <= sines.partials; ++k)
            moved = std::max (moved, std::abs (2.0 * std::numbers::pi * k * nextF0 * std::sqrt (1.0 + fit.b * k * k) / rate - sines.omega[static_cast<std::size_t> (k - 1)]));
        lnFirst = fit.lnFirst;
        b = fit.b;
        if (round > 0 && moved * length < 0.01 * 2.0 * std::numbers::pi)
            break;
    }
    return std::exp (lnFirst);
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

    // The phase advance of the partials refines the estimate; it also stands in for the square
    // difference at a multiple of the period, which it leaves nothing to add to.
    const double hz = refineFirstPartial (x, n, rd, rd / period, humHz);
    if (hz <= 0.0)
        return none;
    return { static_cast<float> (hz), static_cast<float> (clarity), onset > 0 ? 1000.0 * n / rd : -1.0 };
}
} // namespace kestruneamp
