#include "cabir/synth/RenderCabinet.h"

#include "cabir/synth/BandLevel.h"
#include "cabir/synth/CabParameters.h"
#include "cabir/synth/FractionalDelay.h"
#include "cabir/synth/RecipeTables.h"
#include "cabir/synth/WavImage.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace cabir::synth
{
namespace
{
constexpr double peakFloor = 1e-12;
constexpr double topHz = 21600.0; // 0.45 of the rate: above it a cut or a bell is not designed

// The mix at a peak of 0.5, and the two microphone shares it is the sum of (empty for one
// microphone).
struct Mixed
{
    std::vector<float> mix;
    std::vector<float> shareA;
    std::vector<float> shareB;
};

Mixed oneMicrophone (const std::vector<double>& ir)
{
    double peak = peakFloor;
    for (const double x : ir)
        peak = std::max (peak, std::abs (x));
    Mixed mixed;
    mixed.mix.reserve (ir.size());
    for (const double x : ir)
        mixed.mix.push_back (static_cast<float> (x * 0.5 / peak));
    return mixed;
}

// Microphone b delayed by a positive shift, microphone a by a negative one; both levelled on
// their 500 Hz to 2 kHz band and blended, b's polarity turned when asked.
Mixed twoMicrophones (const cabir::State& description, const std::vector<double>& irA, const std::vector<double>& irB,
                      double blend, std::uint32_t n)
{
    const double s = description.shift / 1000.0;
    const auto a = s < 0.0 ? fractionalDelay (irA, -s) : irA;
    const auto b = s > 0.0 ? fractionalDelay (irB, s) : irB;

    const double gA = (1.0 - blend) / bandLevel (n, a);
    const double gB = (description.invert ? -blend : blend) / bandLevel (n, b);
    const std::size_t m = std::min (a.size(), b.size());

    double peak = peakFloor;
    for (std::size_t i = 0; i < m; ++i)
        peak = std::max (peak, std::abs (a[i] * gA + b[i] * gB));
    const double scale = 0.5 / peak;

    Mixed mixed;
    mixed.mix.resize (m);
    mixed.shareA.resize (m);
    mixed.shareB.resize (m);
    for (std::size_t i = 0; i < m; ++i)
    {
        mixed.shareA[i] = static_cast<float> (scale * (a[i] * gA));
        mixed.shareB[i] = static_cast<float> (scale * (b[i] * gB));
        mixed.mix[i] = static_cast<float> ((a[i] * gA + b[i] * gB) * scale);
    }
    return mixed;
}

void filter (std::vector<float>& samples, const std::vector<Biquad>& sections)
{
    std::vector<double> x (samples.begin(), samples.end());
    for (const auto& section : sections)
    {
        double s1 = 0.0;
        double s2 = 0.0;
        for (auto& value : x)
        {
            const double in = value;
            const double y = section.b0 * in + s1;
            s1 = section.b1 * in - section.a1 * y + s2;
            s2 = section.b2 * in - section.a2 * y;
            value = y;
        }
    }
    std::transform (x.begin(), x.end(), samples.begin(), [] (double v) { return static_cast<float> (v); });
}

// The description's EQ over the mix and both shares, then all three levelled so the mix peaks at
// 0.5 again; nothing at all when no section is designed.
void equalise (Mixed& mixed, const cabir::State::Eq& eq)
{
    const auto sections = outputEqSections (eq);
    if (sections.empty())
        return;
    for (auto* samples : { &mixed.mix, &mixed.shareA, &mixed.shareB })
        if (! samples->empty())
            filter (*samples, sections);

    float peak = static_cast<float> (peakFloor);
    for (const float x : mixed.mix)
        peak = std::max (peak, std::abs (x));
    const double gain = 0.5 / double (peak);
    for (auto* samples : { &mixed.mix, &mixed.shareA, &mixed.shareB })
        for (auto& x : *samples)
            x = static_cast<float> (double (x) * gain);
}

bool allFinite (const Mixed& mixed)
{
    const auto finite = [] (const std::vector<float>& samples) { return std::all_of (samples.begin(), samples.end(), [] (float x) { return std::isfinite (x); }); };
    return finite (mixed.mix) && finite (mixed.shareA) && finite (mixed.shareB);
}
} // namespace

std::vector<Biquad> outputEqSections (const cabir::State::Eq& eq)
{
    std::vector<Biquad> sections;
    if (! eq.on)
        return sections;
    if (eq.high_pass > 0.0)
        addCutSections (sections, true, eq.high_pass_slope, std::min (eq.high_pass, topHz));
    if (eq.low_pass > 0.0 && eq.low_pass < topHz)
        addCutSections (sections, false, eq.low_pass_slope, eq.low_pass);
    for (const auto& bell : eq.bells)
        if (! (std::abs (bell.db) < 0.05) && bell.hz < topHz)
            sections.push_back (designBiquad ("peak", bell.hz, bell.q, bell.db, 48000.0));
    return sections;
}

kestruneamp::CabRender renderCabinet (PairRenderer& cache, const cabir::State& description, bool live)
{
    const Table& table = recipeTableFor (description);
    cache.useTable (table);

    // With one microphone off the other is rendered alone, in slot A; with both off, microphone a.
    auto pairA = makePair (description, description.micA);
    const auto pairB = makePair (description, description.micB);
    double blend = description.blend;
    if (! description.micB.on)
        blend = 0.0;
    else if (! description.micA.on)
    {
        pairA = pairB;
        blend = 0.0;
    }

    const std::uint32_t n = live ? 8192 : 16384;
    Mixed mixed;
    if (! (blend > 0.0))
    {
        const auto cab = makeCab (table, description.box, pairA);
        const auto key = cacheKey (description, pairA, n, cab.firstArrivalS);
        mixed = oneMicrophone (cache.cachedRender (PairRenderer::Slot::a, key, cab, n));
    }
    else
    {
        auto cabA = makeCab (table, description.box, pairA);
        auto cabB = makeCab (table, description.box, pairB);
        // Aligned, each microphone starts at its own first arrival; otherwise the later one keeps
        // its natural delay behind the earlier.
        const double tA = earliestArrivalS (cabA);
        const double tB = earliestArrivalS (cabB);
        cabA.firstArrivalS = description.align ? tA : std::min (tA, tB);
        cabB.firstArrivalS = description.align ? tB : std::min (tA, tB);
        const auto keyA = cacheKey (description, pairA, n, cabA.firstArrivalS);
        const auto keyB = cacheKey (description, pairB, n, cabB.firstArrivalS);
        const auto responses = cache.mixed (keyA, cabA, keyB, cabB, n);
        mixed = twoMicrophones (description, responses.a, responses.b, blend, n);
    }

    equalise (mixed, description.eq);
    if (! allFinite (mixed))
    {
        // Such a response is never played nor kept: the next render of it runs the model again.
        cache.clear();
        return {};
    }

    const auto bytes = wavImage24 (mixed.mix);
    kestruneamp::CabRender result;
    result.wav = std::make_shared<juce::MemoryBlock> (bytes.data(), bytes.size());
    if (! mixed.shareA.empty())
        result.parts = std::make_shared<const kestruneamp::CabParts> (
            kestruneamp::CabParts { std::move (mixed.shareA), std::move (mixed.shareB) });
    return result;
}
} // namespace cabir::synth
