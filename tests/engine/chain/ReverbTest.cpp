#include "chain/Reverb.h"
#include "chain/ReverbImpulse.h"
#include "chain/ReverbRefresh.h"

#include "AllocationCounter.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using kestrune::testing::ScopedAllocationCounter;
using kestruneamp::Reverb;
using kestruneamp::ReverbImpulse;

namespace
{
constexpr double rate = 48000.0;
using kestrune::testing::Channels;

Channels silence (int n, int channels = 2)
{
    return kestrune::testing::silence (n, channels);
}

Channels impulse (int n, int channels = 2)
{
    auto x = silence (n, channels);
    for (auto& ch : x)
        ch[0] = 1.0f;
    return x;
}

Channels render (Reverb& reverb, Channels in, int block, bool feed = true)
{
    return kestrune::testing::inBlocks (std::move (in), block, [&] (float* const* ch, int c, int n, int) {
        reverb.render (ch, c, n, feed);
    });
}

int firstAbove (const std::vector<float>& x, float level)
{
    for (std::size_t i = 0; i < x.size(); ++i)
        if (std::fabs (x[i]) > level)
            return static_cast<int> (i);
    return -1;
}

float peakOf (const std::vector<float>& x, std::size_t from = 0)
{
    float peak = 0.0f;
    for (std::size_t i = from; i < x.size(); ++i)
        peak = std::max (peak, std::fabs (x[i]));
    return peak;
}

// The response in the band around 250 Hz (a band-pass, Q 1), where the loops' damping does not
// reach and every comb falls by its feedback per loop.
std::vector<float> lowBand (const std::vector<float>& x)
{
    const double w = 2.0 * std::numbers::pi * 250.0 / rate;
    const double alpha = std::sin (w) / 2.0;
    const double a0 = 1.0 + alpha;
    const double b0 = alpha / a0, b2 = -alpha / a0, a1 = -2.0 * std::cos (w) / a0, a2 = (1.0 - alpha) / a0;
    double s1 = 0.0, s2 = 0.0;
    std::vector<float> y (x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        const double out = b0 * x[i] + s1;
        s1 = -a1 * out + s2;
        s2 = b2 * x[i] - a2 * out;
        y[i] = static_cast<float> (out);
    }
    return y;
}

// The time to fall by 60 dB: a least-squares line through the levels of 10 ms frames of both
// channels' low band, from 100 ms after the first reflection on.
double measuredDecaySeconds (const std::vector<float>& wetLeft, const std::vector<float>& wetRight)
{
    const auto left = lowBand (wetLeft);
    const auto right = lowBand (wetRight);
    const int frame = 480;
    const int onset = std::min (firstAbove (left, 1e-6f), firstAbove (right, 1e-6f));
    std::vector<double> t, db;
    for (int start = onset + 4800; start + frame <= static_cast<int> (left.size()); start += frame)
    {
        double energy = 0.0;
        for (int i = start; i < start + frame; ++i)
        {
            const auto k = static_cast<std::size_t> (i);
            energy += double (left[k]) * left[k] + double (right[k]) * right[k];
        }
        const double level = 10.0 * std::log10 (energy / frame + 1e-30);
        if (! db.empty() && level < db.front() - 50.0)
            break;
        t.push_back ((start + frame / 2) / rate);
        db.push_back (level);
    }
    const double n = static_cast<double> (t.size());
    double st = 0.0, sd = 0.0, stt = 0.0, stdb = 0.0;
    for (std::size_t i = 0; i < t.size(); ++i)
    {
        st += t[i];
        sd += db[i];
        stt += t[i] * t[i];
        stdb += t[i] * db[i];
    }
    const double slope = (n * stdb - st * sd) / (n * stt - st * st);
    return -60.0 / slope;
}
} // namespace

TEST (Reverb, preparesOnlyForOneOrTwoChannelsAtSupportedRates)
{
    struct Case
    {
        int channels;
        double rate;
        bool ok;
    };
    for (const auto& c : { Case { 1, 1000.0, true }, Case { 2, 768000.0, true }, Case { 2, 999.0, false },
                           Case { 2, 768001.0, false }, Case { 0, 48000.0, false }, Case { 3, 48000.0, false } })
    {
        Reverb reverb;
        EXPECT_EQ (reverb.prepare (512, c.channels, c.rate), c.ok) << c.channels << " " << c.rate;
        const auto out = render (reverb, impulse (4096, 1), 512);
        if (! c.ok)
        {
            EXPECT_EQ (peakOf (out[0], 1), 0.0f);
        }
    }
}

TEST (Reverb, scalesTheRoomWithTheDecayAndEstimatesTheTail)
{
    struct Case
    {
        std::uint32_t type;
        float decay, roomSize, tailSeconds;
    };
    for (const auto& c : { Case { 3, 1.0f, 0.6f, 1.852f }, Case { 2, 2.0f, 0.98f, 9.943f }, Case { 0, 0.5f, 0.05f, 0.800f },
                           Case { 3, 2.0f, 0.85f, 4.051f } })
    {
        EXPECT_NEAR (Reverb::settingsFor (c.type, c.decay).roomSize, c.roomSize, 1e-6f);
        Reverb reverb;
        reverb.applyType (c.type);
        reverb.applyDecay (c.decay);
        EXPECT_NEAR (reverb.tailSeconds(), c.tailSeconds, 0.0015f) << c.type << " " << c.decay;
    }
    EXPECT_NEAR (Reverb().tailSeconds(), 1.176f, 0.0015f);
    const auto unknown = Reverb::typeShape (9);
    EXPECT_EQ (unknown.roomSize, 0.35f);
    EXPECT_EQ (unknown.damping, 0.5f);
    EXPECT_EQ (unknown.width, 1.0f);
}

TEST (Reverb, decaysAsTheTailEstimateSaysForEveryTypeAndDecay)
{
    ReverbImpulse picture;
    for (std::uint32_t type = 0; type < Reverb::numTypes; ++type)
    {
        for (float decay : { 0.5f, 1.0f, 2.0f })
        {
            ScopedAllocationCounter counter;
            picture.render (type, decay, 0.0f, 120.0f, 1.0f);
            EXPECT_EQ (counter.count(), 0);
            const double measured = measuredDecaySeconds (picture.response (0), picture.response (1));
            // The estimate is the longest comb loop's fall by 60 dB plus one loop; the shortest
            // comb falls in 0.69 of that time, and the sum decays in between.
            const double longest = picture.tailSeconds() - 1640.0 / 44100.0;
            EXPECT_GT (measured, 0.75 * longest) << type << " " << decay;
            EXPECT_LT (measured, 1.0 * longest) << type << " " << decay;
        }
    }
}

TEST (Reverb, preDelayMovesTheFirstReflection)
{
    ReverbImpulse picture;
    picture.render (1, 1.0f, 0.0f, 120.0f, 1.0f);
    const int direct = firstAbove (picture.response (0), 1e-7f);
    EXPECT_EQ (direct, 1214); // the shortest comb at 48 kHz
    picture.render (1, 1.0f, 100.0f, 120.0f, 1.0f);
    EXPECT_EQ (firstAbove (picture.response (0), 1e-7f), direct + 4800);
    EXPECT_NEAR (picture.tailSeconds(), 1.176f + 0.1f, 0.0015f);
}

TEST (Reverb, rendersLongBlocksInChunksOfTheLargestSize)
{
    Reverb reverb;
    ASSERT_TRUE (reverb.prepare (10000, 2, rate));
    EXPECT_EQ (reverb.blockSize(), 8192);
    const auto out = render (reverb, impulse (10000), 10000);
    EXPECT_EQ (reverb.lastChunkLength(), 1808);
    for (int i = 0; i < 1808; i += 101)
        EXPECT_EQ (reverb.wetBuffer (0)[i], out[0][static_cast<std::size_t> (8192 + i)]);
}

TEST (Reverb, letsTheTailRingWhileNewInputFadesOut)
{
    Reverb ringing;
    ASSERT_TRUE (ringing.prepare (256, 2, rate));
    ringing.applyType (2);
    render (ringing, impulse (4800), 256);
    const auto tail = render (ringing, silence (9600), 256, false);
    EXPECT_GT (peakOf (tail[0], 4800), 1e-4f);

    // Input that arrives after the feed stopped is faded out of the network within 5 ms.
    Reverb quiet;
    ASSERT_TRUE (quiet.prepare (256, 2, rate));
    quiet.applyType (2);
    render (quiet, silence (256), 256, true);
    auto late = silence (9600);
    late[0][240] = late[1][240] = 1.0f;
    late = render (quiet, late, 256, false);
    EXPECT_EQ (peakOf (late[0], 241), 0.0f);
}

TEST (Reverb, goingFromStereoToMonoClearsTheSecondChannelOnce)
{
    Reverb reverb;
    ASSERT_TRUE (reverb.prepare (256, 2, rate));
    reverb.applyType (2); // full width: the channels' tails do not cross
    auto in = silence (4800);
    in[1][0] = 1.0f; // only the right channel is played, yet both ring
    render (reverb, in, 256);
    render (reverb, silence (256, 1), 256);
    const auto out = render (reverb, silence (2048), 256);
    EXPECT_GT (peakOf (out[0]), 1e-4f);
    EXPECT_EQ (peakOf (out[1]), 0.0f);
}

TEST (Reverb, keepsTheTailThroughACallWithoutAudio)
{
    Reverb reverb;
    ASSERT_TRUE (reverb.prepare (256, 2, rate));
    render (reverb, impulse (2400), 256);
    {
        ScopedAllocationCounter counter;
        reverb.render (nullptr, 0, 2400, true);
        EXPECT_EQ (counter.count(), 0);
    }
    EXPECT_EQ (reverb.lastChunkLength(), 0);
    const auto out = render (reverb, silence (2400), 256);
    EXPECT_GT (peakOf (out[0]), 1e-4f);
}

TEST (Reverb, survivesNonFiniteInputAndDropsAWetChunkThatOverflows)
{
    Reverb reverb;
    ASSERT_TRUE (reverb.prepare (256, 2, rate));
    auto x = impulse (4800);
    x[0][10] = std::numeric_limits<float>::infinity();
    x[1][20] = std::numeric_limits<float>::quiet_NaN();
    const auto out = render (reverb, x, 256);
    EXPECT_TRUE (std::isinf (out[0][10]));
    for (std::size_t i = 30; i < out[0].size(); ++i)
        ASSERT_TRUE (std::isfinite (out[0][i]) && std::isfinite (out[1][i])) << i;
    EXPECT_GT (peakOf (out[0], 2000), 1e-4f);

    // Two full-scale channels overflow the network's summed input: once that reaches the
    // output, the chunk adds nothing and the reverb starts over.
    Reverb loud;
    ASSERT_TRUE (loud.prepare (2048, 2, rate));
    const float big = std::numeric_limits<float>::max();
    const auto huge = render (loud, Channels (2, std::vector<float> (2048, big)), 2048);
    EXPECT_TRUE (std::all_of (huge[0].begin(), huge[0].end(), [big] (float v) { return v == big; }));
    EXPECT_TRUE (loud.isClean());
}

TEST (Reverb, staysBoundedForFullScaleNoiseAtTheLongestDecay)
{
    Reverb reverb;
    ASSERT_TRUE (reverb.prepare (512, 2, rate));
    reverb.applyType (2);
    reverb.applyDecay (2.0f);
    reverb.setMix (1.0f);
    const auto out = render (reverb, kestrune::testing::fullScaleNoise (96000, 2), 512);
    const float peak = std::max (peakOf (out[0]), peakOf (out[1]));
    EXPECT_TRUE (std::isfinite (peak));
    EXPECT_LT (peak, 16.0f);
}

TEST (Reverb, modulatesOnlyTheModulatedType)
{
    Reverb reverb;
    ASSERT_TRUE (reverb.prepare (256, 2, rate));
    reverb.applyType (5);
    render (reverb, impulse (2400), 256);
    const float phase = reverb.lfoPhase();
    EXPECT_NEAR (phase, 2400 * 0.45 / rate, 1e-5);
    reverb.applyType (2);
    render (reverb, impulse (2400), 256);
    EXPECT_EQ (reverb.lfoPhase(), phase);
}

TEST (ReverbRefresh, touchesTheReverbOnlyWhenAValueChanged)
{
    Reverb reverb;
    kestruneamp::ReverbParameters p;
    p.type = 3.4f;
    p.decay = 5.0f;
    p.mixPercent = 150.0f;
    p.preDelayMs = 250.0f;
    p.toneHz = 90.0f;
    EXPECT_TRUE (kestruneamp::refreshReverb (reverb, p));
    EXPECT_EQ (reverb.type(), 3u);
    EXPECT_EQ (reverb.decay(), 2.0f);
    EXPECT_EQ (reverb.mix(), 1.0f);
    EXPECT_EQ (reverb.preDelay(), 100.0f);
    EXPECT_EQ (reverb.toneFrequency(), 90.0f);
    EXPECT_FALSE (kestruneamp::refreshReverb (reverb, p)); // a steady set costs nothing

    p.type = std::numeric_limits<float>::quiet_NaN();
    p.decay = std::numeric_limits<float>::infinity();
    p.mixPercent = 50.0f;
    EXPECT_FALSE (kestruneamp::refreshReverb (reverb, p));
    EXPECT_EQ (reverb.type(), 3u);
    EXPECT_EQ (reverb.decay(), 2.0f);
    EXPECT_EQ (reverb.mix(), 0.5f);
    p.type = 9.0f; // clamped to the list's last type
    EXPECT_TRUE (kestruneamp::refreshReverb (reverb, p));
    EXPECT_EQ (reverb.type(), 5u);
}
