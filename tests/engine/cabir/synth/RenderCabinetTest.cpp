#include "cabir/ReadIrFromMemory.h"
#include "cabir/synth/PairRenderer.h"
#include "cabir/synth/RenderCabinet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

using cabir::synth::Cab;
using cabir::synth::PairRenderer;
using cabir::synth::renderCabinet;

namespace
{
// A stand-in for the physical model that keeps every record it was given: one impulse whose place
// and height come from the microphone's distance (0.05 m: 0.5 at sample 25; 0.25 m: 2.5 at 45), so
// each microphone's share can be told apart. Both microphones may run it at once.
struct ImpulseModel
{
    std::mutex lock;
    std::vector<Cab> seen;
    std::function<void (std::vector<double>&)> spoil; // changes the response before it is given

    PairRenderer::Model model()
    {
        return [this] (const Cab& cab, std::uint32_t) {
            std::vector<double> ir (512, 0.0);
            ir[std::size_t (20 + std::lround (cab.micDistanceM * 100.0))] = cab.micDistanceM * 10.0;
            if (spoil)
                spoil (ir);
            const std::scoped_lock guard (lock);
            seen.push_back (cab);
            return ir;
        };
    }
};

// A bass box with both microphones on: a at 0.05 m, b at 0.25 m, blended half and half.
cabir::State twoMicrophones()
{
    cabir::State state;
    state.box = "4x10-classic";
    state.micA = { true, "md421", 0.0, 0.0, 0.05, 0.0 };
    state.micB = { true, "u87", 0.4, 0.0, 0.25, 0.0 };
    return state;
}

// The image's samples as floats.
std::vector<float> wavSamples (const juce::MemoryBlock& wav)
{
    const auto* bytes = static_cast<const std::uint8_t*> (wav.getData());
    std::vector<float> samples;
    for (std::size_t at = 44; at + 3 <= wav.getSize(); at += 3)
    {
        const auto raw = std::uint32_t (bytes[at]) | std::uint32_t (bytes[at + 1]) << 8 | std::uint32_t (bytes[at + 2]) << 16;
        samples.push_back (float (static_cast<std::int32_t> (raw << 8) >> 8) / 8388608.0f);
    }
    return samples;
}

std::size_t loudest (const std::vector<float>& samples)
{
    return std::size_t (std::max_element (samples.begin(), samples.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); })
                        - samples.begin());
}

bool sameSections (const std::vector<cabir::synth::Biquad>& a, const std::vector<cabir::synth::Biquad>& b)
{
    return std::equal (a.begin(), a.end(), b.begin(), b.end(),
                       [] (const auto& x, const auto& y) { return x.b0 == y.b0 && x.b1 == y.b1 && x.b2 == y.b2 && x.a1 == y.a1 && x.a2 == y.a2; });
}
} // namespace

TEST (RenderCabinet, mixesAlignsAndSharesTheTwoMicrophones)
{
    const struct Case
    {
        const char* name;
        std::function<void (cabir::State&)> change;
        std::int64_t runs;
        std::vector<double> distances; // of the records the model ran, slot A first
        bool parts;
        std::size_t peakA, peakB; // where each share peaks (with parts)
        float valueA, valueB;     // and its value there
    } cases[] {
        { "both microphones off", [] (cabir::State& s) { s.micA.on = s.micB.on = false; }, 1, { 0.05 }, false, 0, 0, 0, 0 },
        { "a off and b on",
          [] (cabir::State& s) {
              s.micA.on = false;
              s.invert = true;
              s.shift = 0.125;
              s.align = false;
          },
          1,
          { 0.25 },
          false,
          0,
          0,
          0,
          0 },
        { "blend 0", [] (cabir::State& s) { s.blend = 0.0; }, 1, { 0.05 }, false, 0, 0, 0, 0 },
        { "blend 1", [] (cabir::State& s) { s.blend = 1.0; }, 2, { 0.05, 0.25 }, true, 0, 45, 0.0f, 0.5f },
        { "half and half", [] (cabir::State&) {}, 2, { 0.05, 0.25 }, true, 25, 45, 0.5f, 0.5f },
        { "b inverted", [] (cabir::State& s) { s.invert = true; }, 2, { 0.05, 0.25 }, true, 25, 45, 0.5f, -0.5f },
        { "b 0.125 ms later", [] (cabir::State& s) { s.shift = 0.125; }, 2, { 0.05, 0.25 }, true, 25, 51, 0.5f, 0.5f },
        { "a 0.125 ms later", [] (cabir::State& s) { s.shift = -0.125; }, 2, { 0.05, 0.25 }, true, 31, 45, 0.5f, 0.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ImpulseModel model;
        PairRenderer cache (model.model());
        auto state = twoMicrophones();
        c.change (state);
        const auto result = renderCabinet (cache, state, false);

        ASSERT_NE (result.wav, nullptr);
        EXPECT_EQ (cache.modelRuns(), c.runs);
        std::vector<double> distances;
        for (const auto& cab : model.seen)
            distances.push_back (cab.micDistanceM);
        std::sort (distances.begin(), distances.end());
        EXPECT_EQ (distances, c.distances);

        const auto mix = wavSamples (*result.wav);
        ASSERT_EQ (mix.size(), 512u);
        EXPECT_NEAR (std::abs (mix[loudest (mix)]), 0.5f, 1e-6f);
        ASSERT_EQ (result.parts != nullptr, c.parts);
        if (! c.parts)
        {
            // One microphone at its own place, upright whatever the mixing settings say.
            EXPECT_EQ (loudest (mix), std::size_t (20 + std::lround (c.distances[0] * 100.0)));
            EXPECT_NEAR (mix[loudest (mix)], 0.5f, 1e-6f);
            continue;
        }
        const auto& parts = *result.parts;
        ASSERT_EQ (parts.shareA.size(), mix.size());
        ASSERT_EQ (parts.shareB.size(), mix.size());
        EXPECT_EQ (loudest (parts.shareB), c.peakB);
        EXPECT_NEAR (parts.shareB[c.peakB], c.valueB, 1e-6f);
        if (c.valueA == 0.0f)
            EXPECT_TRUE (std::all_of (parts.shareA.begin(), parts.shareA.end(), [] (float x) { return x == 0.0f; }));
        else
        {
            EXPECT_EQ (loudest (parts.shareA), c.peakA);
            EXPECT_NEAR (parts.shareA[c.peakA], c.valueA, 1e-6f);
        }
        for (std::size_t i = 0; i < mix.size(); ++i)
            ASSERT_NEAR (parts.shareA[i] + parts.shareB[i], mix[i], 2e-6f) << i;
    }
}

TEST (RenderCabinet, startsEachMicrophoneAtItsOwnArrivalOnlyWhenAligned)
{
    for (const bool align : { true, false })
    {
        ImpulseModel model;
        PairRenderer cache (model.model());
        auto state = twoMicrophones();
        state.align = align;
        renderCabinet (cache, state, false);
        ASSERT_EQ (model.seen.size(), 2u);
        const auto& a = model.seen[0].micDistanceM < 0.1 ? model.seen[0] : model.seen[1];
        const auto& b = model.seen[0].micDistanceM < 0.1 ? model.seen[1] : model.seen[0];
        const double tA = cabir::synth::earliestArrivalS (a);
        const double tB = cabir::synth::earliestArrivalS (b);
        ASSERT_LT (tA, tB);
        EXPECT_EQ (a.firstArrivalS, tA) << align;
        EXPECT_EQ (b.firstArrivalS, align ? tB : tA) << align;
    }

    // One microphone starts at the model's own earliest arrival.
    ImpulseModel model;
    PairRenderer cache (model.model());
    auto state = twoMicrophones();
    state.micB.on = false;
    renderCabinet (cache, state, false);
    ASSERT_EQ (model.seen.size(), 1u);
    EXPECT_EQ (model.seen[0].firstArrivalS, -1.0);
}

TEST (RenderCabinet, runsTheModelOnlyForWhatChanged)
{
    ImpulseModel model;
    PairRenderer cache (model.model());
    auto state = twoMicrophones();

    const auto first = renderCabinet (cache, state, false);
    EXPECT_EQ (cache.modelRuns(), 2);
    const auto again = renderCabinet (cache, state, false);
    EXPECT_EQ (cache.modelRuns(), 2);
    EXPECT_EQ (*again.wav, *first.wav);

    // A live preview has keys of its own, so the final render after it runs again.
    renderCabinet (cache, state, true);
    EXPECT_EQ (cache.modelRuns(), 4);
    renderCabinet (cache, state, false);
    EXPECT_EQ (cache.modelRuns(), 6);

    state.micB.x = 0.6;
    renderCabinet (cache, state, false);
    EXPECT_EQ (cache.modelRuns(), 7);

    // Mixing and EQ reuse both responses.
    state.blend = 0.3;
    state.shift = 0.2;
    state.invert = true;
    state.eq.on = true;
    state.eq.bells[1].db = 4.0;
    const auto remixed = renderCabinet (cache, state, false);
    EXPECT_EQ (cache.modelRuns(), 7);
    EXPECT_NE (*remixed.wav, *first.wav);

    // A guitar box changes the table, which empties slot B too: the bass pair runs twice again.
    auto guitar = twoMicrophones();
    guitar.box = "4x12-closed";
    guitar.micA.model = "sm57";
    guitar.micB.on = false;
    renderCabinet (cache, guitar, false);
    EXPECT_EQ (cache.modelRuns(), 8);
    renderCabinet (cache, state, false);
    EXPECT_EQ (cache.modelRuns(), 10);
}

TEST (RenderCabinet, designsTheOutputEqWithinTheRatesReach)
{
    using cabir::synth::addCutSections;
    using cabir::synth::designBiquad;
    using cabir::synth::outputEqSections;
    const auto cut = [] (bool high, int slope, double hz) {
        std::vector<cabir::synth::Biquad> sections;
        addCutSections (sections, high, slope, hz);
        return sections;
    };
    const auto bell = [] (double hz, double db, double q) { return designBiquad ("peak", hz, q, db, 48000.0); };

    const struct Case
    {
        const char* name;
        std::function<void (cabir::State::Eq&)> change;
        std::vector<cabir::synth::Biquad> sections;
    } cases[] {
        { "off", [] (cabir::State::Eq& eq) { eq.on = false, eq.high_pass = 80.0, eq.bells[0].db = 6.0; }, {} },
        { "all neutral", [] (cabir::State::Eq& eq) { eq.bells[0].db = 0.049, eq.bells[2].db = -0.049; }, {} },
        { "low pass at 21600 skipped", [] (cabir::State::Eq& eq) { eq.low_pass = 21600.0; }, {} },
        { "low pass below 21600", [] (cabir::State::Eq& eq) { eq.low_pass = 21599.0; }, cut (false, 12, 21599.0) },
        { "high pass above 21600 at 21600", [] (cabir::State::Eq& eq) { eq.high_pass = 30000.0; }, cut (true, 12, 21600.0) },
        { "bell at 21600 skipped", [] (cabir::State::Eq& eq) { eq.bells[2] = { 21600.0, 6.0, 1.0 }; }, {} },
        { "bell of 0.05 dB kept", [] (cabir::State::Eq& eq) { eq.bells[1].db = -0.05; }, { bell (800.0, -0.05, 1.0) } },
        { "slope 6", [] (cabir::State::Eq& eq) { eq.high_pass = 80.0, eq.high_pass_slope = 6; }, cut (true, 6, 80.0) },
        { "in order",
          [] (cabir::State::Eq& eq) {
              eq.high_pass = 80.0, eq.high_pass_slope = 48;
              eq.low_pass = 5000.0, eq.low_pass_slope = 24;
              eq.bells[0].db = 3.0, eq.bells[2].db = -2.0;
          },
          [&] {
              auto all = cut (true, 48, 80.0);
              const auto low = cut (false, 24, 5000.0);
              all.insert (all.end(), low.begin(), low.end());
              all.push_back (bell (250.0, 3.0, 1.0));
              all.push_back (bell (3500.0, -2.0, 1.0));
              return all;
          }() },
    };
    for (const auto& c : cases)
    {
        cabir::State::Eq eq;
        eq.on = true;
        c.change (eq);
        EXPECT_TRUE (sameSections (outputEqSections (eq), c.sections)) << c.name;
    }

    // The slopes' section counts, to be sure the cut designer is asked the right way.
    for (const auto& [slope, count] : { std::pair { 6, 1u }, { 12, 1u }, { 24, 2u }, { 48, 4u } })
    {
        cabir::State::Eq eq;
        eq.on = true;
        eq.high_pass = 100.0;
        eq.high_pass_slope = slope;
        EXPECT_EQ (outputEqSections (eq).size(), count) << slope;
    }
}

TEST (RenderCabinet, equalisesAndReLevelsOnlyWhenASectionIsDesigned)
{
    ImpulseModel model;
    PairRenderer cache (model.model());
    auto state = twoMicrophones();
    const auto plain = renderCabinet (cache, state, false);

    state.eq.on = true;
    state.eq.bells[0].db = 0.04;
    EXPECT_EQ (*renderCabinet (cache, state, false).wav, *plain.wav);

    state.eq.bells[1].db = 9.0;
    state.eq.high_pass = 200.0;
    const auto shaped = renderCabinet (cache, state, false);
    EXPECT_NE (*shaped.wav, *plain.wav);
    const auto mix = wavSamples (*shaped.wav);
    EXPECT_NEAR (std::abs (mix[loudest (mix)]), 0.5f, 1e-6f);
    for (std::size_t i = 0; i < mix.size(); ++i)
        ASSERT_NEAR (shaped.parts->shareA[i] + shaped.parts->shareB[i], mix[i], 2e-6f) << i;
}

TEST (RenderCabinet, givesNothingAndKeepsNothingForAMixThatIsNotFinite)
{
    for (const double bad : { std::nan (""), HUGE_VAL })
    {
        for (const bool one : { true, false })
        {
            ImpulseModel model;
            model.spoil = [bad] (std::vector<double>& ir) { ir[100] = bad; };
            PairRenderer cache (model.model());
            auto state = twoMicrophones();
            state.micB.on = ! one;
            const auto result = renderCabinet (cache, state, false);
            EXPECT_EQ (result.wav, nullptr) << bad << one;
            EXPECT_EQ (result.parts, nullptr) << bad << one;
            const auto runs = cache.modelRuns();
            renderCabinet (cache, state, false);
            EXPECT_EQ (cache.modelRuns(), 2 * runs) << "the spoilt responses are not kept";
        }
    }
}

TEST (RenderCabinet, takesEmptyAndSilentResponsesAsTheyCome)
{
    ImpulseModel model;
    model.spoil = [] (std::vector<double>& ir) { ir.clear(); };
    PairRenderer cache (model.model());
    auto state = twoMicrophones();
    const auto empty = renderCabinet (cache, state, false);
    ASSERT_NE (empty.wav, nullptr);
    EXPECT_EQ (empty.wav->getSize(), 44u);
    EXPECT_EQ (empty.parts, nullptr);

    model.spoil = [] (std::vector<double>& ir) { std::fill (ir.begin(), ir.end(), 0.0); };
    cache.clear();
    state.micB.on = false;
    const auto silent = renderCabinet (cache, state, false);
    ASSERT_NE (silent.wav, nullptr);
    const auto mix = wavSamples (*silent.wav);
    ASSERT_EQ (mix.size(), 512u);
    EXPECT_TRUE (std::all_of (mix.begin(), mix.end(), [] (float x) { return x == 0.0f; }));
}

TEST (RenderCabinet, letsTheModelsExceptionsOutFromEitherMicrophone)
{
    for (const double failing : { 0.05, 0.25 })
    {
        ImpulseModel model;
        PairRenderer cache ([&model, failing] (const Cab& cab, std::uint32_t n) {
            if (cab.micDistanceM == failing)
                throw std::bad_alloc();
            return model.model() (cab, n);
        });
        EXPECT_THROW (renderCabinet (cache, twoMicrophones(), false), std::bad_alloc) << failing;
    }
}

TEST (RenderCabinet, rendersAndRepeatsARecipeCabinetWithTheModel)
{
    PairRenderer cache;
    auto state = twoMicrophones();
    state.micB.on = false;
    const auto first = renderCabinet (cache, state, true);
    const auto again = renderCabinet (cache, state, true);
    EXPECT_EQ (cache.modelRuns(), 1);
    ASSERT_NE (first.wav, nullptr);
    EXPECT_EQ (*again.wav, *first.wav);

    const auto decoded = kestruneamp::decodeIr (first.wav->getData(), first.wav->getSize());
    ASSERT_TRUE (decoded.has_value());
    EXPECT_EQ (decoded->rate, 48000.0);
    EXPECT_GE (decoded->samples.size(), 4800u);
    const auto peak = std::abs (decoded->samples[loudest (decoded->samples)]);
    EXPECT_NEAR (peak, 0.5f, 1e-6f);
}
