#include "capture/CapturedBlock.h"

#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <optional>
#include <set>

// How one capture lines up with the dry signal: low sine tones through the capture at its own
// rate give its phase response, and the lag, polarity and up to two first-order all-pass sections
// that explain that phase best are searched for. The answer counts only when it explains the
// phase better than the alignment the unit declares.
namespace kestruneamp::core
{
namespace
{
using Complex = std::complex<double>;

constexpr std::array<double, 15> tones { 30.0, 35.0, 41.2, 46.0, 55.0, 62.0, 73.4, 82.4, 98.0, 110.0, 130.0, 150.0, 180.0, 220.0, 260.0 };
constexpr int gridSize = 41;
constexpr int chunk = 512;
constexpr double pi = std::numbers::pi;

// Loads the bytes into a stage prepared at the rate; false when the capture does not load there.
bool loadAt (wendmark::nam::NamStage& stage, double rate, const std::vector<std::byte>& bytes)
{
    stage.prepare (rate, chunk);
    return stage.loadModelFromMemory (bytes.data(), bytes.size(), 0.0f) && stage.hasModel();
}

// The transfer value of the stage at each tone, or nothing when processing fails.
std::optional<std::array<Complex, tones.size()>> measureTones (wendmark::nam::NamStage& stage, double rate, double amplitude)
{
    std::array<Complex, tones.size()> h {};
    const auto preRoll = static_cast<std::int64_t> (std::round (0.1 * rate));
    std::vector<float> x, y;
    for (std::size_t t = 0; t < tones.size(); ++t)
    {
        const double f = tones[t];
        const auto n = std::max<std::int64_t> (1, static_cast<std::int64_t> (std::round (std::ceil (0.15 * f) * rate / f)));
        const auto total = static_cast<std::size_t> (preRoll + n);
        x.resize (total);
        for (std::size_t i = 0; i < total; ++i)
            x[i] = static_cast<float> (amplitude * std::sin (2.0 * pi * f * static_cast<double> (i) / rate));
        y = x;
        for (std::size_t start = 0; start < total; start += chunk)
        {
            float* channel = y.data() + start;
            if (! stage.process (&channel, 1, static_cast<int> (std::min<std::size_t> (chunk, total - start)), false))
                return std::nullopt;
        }

        Complex X, Y;
        for (std::int64_t m = 0; m < n; ++m)
        {
            const std::int64_t i = preRoll + m;
            const double w = 0.5 - 0.5 * std::cos (2.0 * pi * (static_cast<double> (m) + 0.5) / static_cast<double> (n));
            const Complex e = std::polar (1.0, -2.0 * pi * f * static_cast<double> (i) / rate);
            X += w * static_cast<double> (x[static_cast<std::size_t> (i)]) * e;
            Y += w * static_cast<double> (y[static_cast<std::size_t> (i)]) * e;
        }
        h[t] = X == Complex {} ? Complex {} : Y / X;
    }
    return h;
}

// Scores lags and all-pass corners against the measured unit phasors.
struct PhaseFit
{
    double rate = 48000.0;
    std::array<Complex, tones.size()> unit {};

    Complex allpass (double corner, double f) const
    {
        if (corner <= 0.0)
            return 1.0;
        const double t = std::tan (pi * f / rate) / std::tan (pi * corner / rate);
        return Complex (1.0, -t) / Complex (1.0, t);
    }

    double score (int lag, double c1, double c2) const
    {
        double sum = 0.0;
        for (std::size_t t = 0; t < tones.size(); ++t)
        {
            const Complex turn = std::polar (1.0, 2.0 * pi * tones[t] * lag / rate);
            sum += (unit[t] * turn * std::conj (allpass (c1, tones[t]) * allpass (c2, tones[t]))).real();
        }
        return sum;
    }
};

// The lag the alignment declares for a file, not below 0.
int declaredLag (const wendmark::rigplayer::Alignment& alignment, const std::string& name)
{
    int lag = 0;
    if (const auto input = alignment.inputLags.find (name); input != alignment.inputLags.end())
        lag = input->second;
    else if (const auto plain = alignment.lags.find (name); plain != alignment.lags.end())
        lag = plain->second;
    return std::max (0, lag);
}
} // namespace

CapturedBlock::Matches CapturedBlock::fitOne (const FitAsk& ask)
{
    Matches result;
    if (ask.device == nullptr)
        return result;
    const auto read = readerOf (ask.device);
    std::set<std::string> measured;

    for (const auto& file : ask.captures.files)
    {
        if (file.file.empty() || ! measured.insert (file.file).second)
            continue;
        const auto bytes = read (file.file);
        if (bytes.empty())
            continue;

        // Private stages, freed before the next file is read; the network runs at its own rate.
        wendmark::nam::NamStage first, second;
        if (! loadAt (first, 48000.0, bytes))
            continue;
        const double stored = first.modelSampleRate();
        const double rate = stored > 0.0 ? stored : 48000.0;
        auto* stage = &first;
        if (std::abs (rate - 48000.0) > 0.5)
        {
            if (! loadAt (second, rate, bytes))
                continue;
            stage = &second;
        }

        const double amplitude = 0.1 * std::pow (10.0, (file.input_db + ask.unitInputDb) / 20.0);
        const auto h = measureTones (*stage, rate, amplitude);
        if (! h)
            continue;

        const double j = static_cast<double> (tones.size());
        double total = 0.0;
        for (const auto& value : *h)
            total += std::abs (value);
        if (! (total > j * 1.0e-9))
            continue;

        PhaseFit fit;
        fit.rate = rate;
        for (std::size_t t = 0; t < tones.size(); ++t)
        {
            const double magnitude = std::abs ((*h)[t]);
            fit.unit[t] = magnitude > total * 1.0e-9 ? (*h)[t] / magnitude : Complex {};
        }

        const int l0 = declaredLag (ask.alignment, file.file);
        const bool declaredInverted = ask.alignment.inverted.count (file.file) != 0 && ask.alignment.inverted.at (file.file);
        const double declared = (declaredInverted ? -1.0 : 1.0) * fit.score (l0, 0.0, 0.0);

        const double g = std::pow (std::min (0.45 * rate, 2000.0) / 10.0, 1.0 / 39.0);
        std::array<double, gridSize> grid {};
        for (int k = 1; k < gridSize; ++k)
            grid[static_cast<std::size_t> (k)] = 10.0 * std::pow (g, k - 1);

        const int lMax = static_cast<int> (std::max (std::round (0.005 * rate), std::round (0.00125 * rate) + l0));
        int bestLag = l0;
        double c1 = 0.0, c2 = 0.0;
        double best = std::abs (fit.score (l0, 0.0, 0.0));

        // Coarse search, with every tone's all-pass response of every corner worked out once.
        std::array<std::array<Complex, tones.size()>, gridSize> responses {};
        for (int k = 0; k < gridSize; ++k)
            for (std::size_t t = 0; t < tones.size(); ++t)
                responses[static_cast<std::size_t> (k)][t] = fit.allpass (grid[static_cast<std::size_t> (k)], tones[t]);
        for (int lag = 0; lag <= lMax; ++lag)
        {
            std::array<Complex, tones.size()> turned {};
            for (std::size_t t = 0; t < tones.size(); ++t)
                turned[t] = fit.unit[t] * std::polar (1.0, 2.0 * pi * tones[t] * lag / rate);
            for (int i = 0; i < gridSize; ++i)
                for (int k = i; k < gridSize; ++k)
                {
                    double sum = 0.0;
                    for (std::size_t t = 0; t < tones.size(); ++t)
                        sum += (turned[t] * std::conj (responses[static_cast<std::size_t> (i)][t] * responses[static_cast<std::size_t> (k)][t])).real();
                    if (std::abs (sum) > best)
                    {
                        best = std::abs (sum);
                        bestLag = lag;
                        c1 = grid[static_cast<std::size_t> (i)];
                        c2 = grid[static_cast<std::size_t> (k)];
                    }
                }
        }

        // Refinement around the coarse best; the centre stays where the coarse search left it.
        const int centreLag = bestLag;
        const double centre1 = c1, centre2 = c2;
        for (int dl = -3; dl <= 3; ++dl)
        {
            const int lag = centreLag + dl;
            if (lag < 0 || lag > lMax)
                continue;
            for (int u = -8; u <= 8; ++u)
            {
                if (centre1 <= 0.0 && u != 0)
                    continue;
                const double a = centre1 > 0.0 ? centre1 * std::pow (g, u / 8.0) : 0.0;
                for (int v = -8; v <= 8; ++v)
                {
                    if (centre2 <= 0.0 && v != 0)
                        continue;
                    const double b = centre2 > 0.0 ? centre2 * std::pow (g, v / 8.0) : 0.0;
                    if (const double s = std::abs (fit.score (lag, a, b)); s > best)
                    {
                        best = s;
                        bestLag = lag;
                        c1 = a;
                        c2 = b;
                    }
                }
            }
        }

        const double signedBest = fit.score (bestLag, c1, c2);
        if (declared + j * 1.0e-12 >= best)
            continue;

        wendmark::rigplayer::CleanMatch match;
        match.lag = bestLag;
        match.invert = signedBest < 0.0;
        if (c1 > 0.0 && c2 > 0.0)
            match.allpassHz = { std::min (c1, c2), std::max (c1, c2) };
        else
            match.allpassHz = { std::max (c1, c2), 0.0 };
        match.rate = rate;
        result[file.file] = match;
    }
    return result;
}
} // namespace kestruneamp::core
