// The contract every stage of the signal chain and the cabinet stage keeps, checked once for all
// of them: any block from 0 samples to the prepared maximum works (finite output; a block of 0
// samples changes nothing); silence in gives silence out after a reset, once the stage's
// documented tail has passed; processing neither allocates nor locks nor waits; and a prepare at
// a new rate in the middle of a session leaves a stage that works. Each stage is reached through
// a small adapter that runs it the way the render chain does.
#include "cabir/CabStage.h"
#include "chain/AmpEq.h"
#include "chain/BypassWire.h"
#include "chain/Chorus.h"
#include "chain/Compressor.h"
#include "chain/Delay.h"
#include "chain/DiodeDrive.h"
#include "chain/EnvelopeFilter.h"
#include "chain/FixedDelay.h"
#include "chain/HpLpFilter.h"
#include "chain/Limiter.h"
#include "chain/NoiseGate.h"
#include "chain/OctaveDivider.h"
#include "chain/Reverb.h"
#include "chain/TailRunner.h"
#include "chain/TimeEffectStages.h"

#include "AllocationCounter.h"
#include "BlockingCallCounter.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace kestruneamp;
using kestrune::testing::Channels;
using kestrune::testing::ScopedAllocationCounter;
using kestrune::testing::ScopedBlockingCallCounter;

namespace
{
constexpr int largestBlock = 256;

// One stage as the contract sees it.
class Stage
{
public:
    virtual ~Stage() = default;

    // Preparation (no audio runs; may allocate): rate, largest block, channels (1 or 2).
    virtual void prepare (double rate, int maxBlock, int channels) = 0;

    // Back to silence, the way the chain does it for this stage.
    virtual void reset() = 0;

    // n samples of `count` channels in place (the audio thread).
    virtual void process (float* const* channels, int count, int n) = 0;

    // True when reset is an audio-thread call, held to the same guards as process; false when
    // the stage has no reset of its own and goes back to silence through its preparation.
    virtual bool resetsOnTheAudioThread() const { return true; }

    // Samples of silence after a reset before the output must be silent: the stage's documented
    // tail (0: at once).
    virtual int tailSamples() const { return 0; }
};

// Runs every audio-thread call under the allocation and blocking-call guards.
template <typename Call>
void guarded (const char* what, Call&& call)
{
    ScopedAllocationCounter allocations;
    ScopedBlockingCallCounter blocking;
    call();
    EXPECT_EQ (allocations.count(), 0) << what << " allocated";
    EXPECT_EQ (blocking.count(), 0) << what << " locked or waited";
}

// The stage's output for `in`, taken in blocks whose lengths cycle through `sizes`. With
// `emptyBlocks` every block is preceded by a block of 0 samples at the same place, which must
// not touch the samples.
Channels run (Stage& stage, Channels in, const std::vector<int>& sizes, bool emptyBlocks = false)
{
    const int n = static_cast<int> (in[0].size());
    const int count = static_cast<int> (in.size());
    std::vector<float*> pointers (in.size());
    for (int done = 0, k = 0; done < n; ++k)
    {
        const int m = std::min (sizes[static_cast<std::size_t> (k) % sizes.size()], n - done);
        for (std::size_t c = 0; c < in.size(); ++c)
            pointers[c] = in[c].data() + done;
        if (emptyBlocks)
        {
            const auto before = in;
            guarded ("an empty block", [&] { stage.process (pointers.data(), count, 0); });
            EXPECT_EQ (in, before) << "an empty block wrote at " << done;
        }
        guarded ("process", [&] { stage.process (pointers.data(), count, m); });
        done += m;
    }
    return in;
}

// Full-scale random signs under a slow envelope between a quarter and all of `amplitude`, so
// that level-dependent stages see loud and quieter passages.
Channels noise (int n, int channels, double amplitude)
{
    auto x = kestrune::testing::fullScaleNoise (n, channels);
    for (auto& ch : x)
        for (std::size_t i = 0; i < ch.size(); ++i)
            ch[i] = static_cast<float> (ch[i] * amplitude * (0.25 + 0.75 * std::fabs (std::sin (0.01 * static_cast<double> (i)))));
    return x;
}

void resetGuarded (Stage& stage)
{
    if (stage.resetsOnTheAudioThread())
        guarded ("reset", [&] { stage.reset(); });
    else
        stage.reset();
}

// The first sample (channel, index) from `from` on that is not exactly zero; -1 when all are.
std::pair<int, int> firstNonZero (const Channels& x, int from)
{
    for (std::size_t c = 0; c < x.size(); ++c)
        for (std::size_t i = static_cast<std::size_t> (from); i < x[c].size(); ++i)
            if (x[c][i] != 0.0f)
                return { static_cast<int> (c), static_cast<int> (i) };
    return { -1, -1 };
}

bool allFinite (const Channels& x)
{
    for (const auto& ch : x)
        for (float v : ch)
            if (! std::isfinite (v))
                return false;
    return true;
}

// ---- The adapters ---------------------------------------------------------------------------

// The sub-sonic and post-cabinet filter pair, both sections on; it has no reset but its
// preparation, after which the first block designs both sections afresh.
class HpLpFilterStage : public Stage
{
public:
    void prepare (double rate, int, int) override
    {
        sampleRate = rate;
        filter.prepare (rate);
    }
    void reset() override { filter.prepare (sampleRate); }
    bool resetsOnTheAudioThread() const override { return false; }
    void process (float* const* ch, int c, int n) override { filter.process (ch, c, n, { true, 45.0, true, 5000.0 }); }

private:
    HpLpFilter filter;
    double sampleRate = 48000.0;
};

// The gate's kernel as the chain runs it at the start of the chain: the block's gains, then
// applied. Its preparation is its reset.
class NoiseGateStage : public Stage
{
public:
    void prepare (double rate, int maxBlock, int channels) override
    {
        sampleRate = rate;
        block = maxBlock;
        count = channels;
        ASSERT_TRUE (gate.prepare (rate, channels, maxBlock, true));
    }
    void reset() override { gate.prepare (sampleRate, count, block, true); }
    bool resetsOnTheAudioThread() const override { return false; }
    void process (float* const* ch, int c, int n) override
    {
        gate.process (ch, c, n, true, -40.0f);
        gate.applyGain (ch, c, n);
    }

private:
    NoiseGate gate;
    double sampleRate = 48000.0;
    int block = 0, count = 1;
};

// One compressor per channel, as the guitar chain runs them (the bass chain uses the first).
class CompressorStage : public Stage
{
public:
    explicit CompressorStage (int characterIndex) : character (characterIndex) {}
    void prepare (double rate, int maxBlock, int) override
    {
        for (auto& comp : compressors)
        {
            comp.prepare (maxBlock, rate);
            comp.snapAmount (1.0);
        }
    }
    void reset() override
    {
        for (auto& comp : compressors)
            comp.restart (1.0);
    }
    void process (float* const* ch, int c, int n) override
    {
        for (int k = 0; k < std::min (c, 2); ++k)
            compressors[static_cast<std::size_t> (k)].process (ch[k], n, {}, Compressor::attackFast, Compressor::releaseAuto, 1.0,
                                                               -30.0, 6.0, character);
    }

private:
    std::array<Compressor, 2> compressors;
    int character;
};

// The drive, one circuit with its oversampler per channel.
class DiodeDriveStage : public Stage
{
public:
    void prepare (double rate, int, int) override
    {
        for (auto& drive : drives)
            drive.prepare (rate);
    }
    void reset() override
    {
        for (auto& drive : drives)
            drive.reset();
    }
    void process (float* const* ch, int c, int n) override
    {
        for (int k = 0; k < std::min (c, 2); ++k)
        {
            drives[static_cast<std::size_t> (k)].setTargets (7.0f, 6.0f, 0.0f);
            drives[static_cast<std::size_t> (k)].process (ch[k], n);
        }
    }

private:
    std::array<DiodeDrive, 2> drives;
};

// The octave voice on channel 0; it has no reset but its preparation.
class OctaveDividerStage : public Stage
{
public:
    void prepare (double rate, int, int) override
    {
        sampleRate = rate;
        reset();
    }
    void reset() override
    {
        ASSERT_TRUE (octave.prepare (sampleRate));
        octave.applySettings ({ 1.5f, 400.0f, 20.0f, -60.0f });
    }
    bool resetsOnTheAudioThread() const override { return false; }
    void process (float* const* ch, int c, int n) override { octave.process (ch, std::min (c, 1), n); }

private:
    OctaveDivider octave;
    double sampleRate = 48000.0;
};

// The envelope filter on channel 0, keyed by a copy of its input as the chain does; it has no
// reset but its preparation.
class EnvelopeFilterStage : public Stage
{
public:
    void prepare (double rate, int maxBlock, int) override
    {
        sampleRate = rate;
        key.assign (static_cast<std::size_t> (maxBlock), 0.0f);
        reset();
    }
    void reset() override
    {
        ASSERT_TRUE (filter.prepare (sampleRate));
        EnvelopeFilter::Settings settings;
        settings.sensitivityDb = 18.0f;
        settings.bandpass = 1;
        filter.applySettings (settings);
    }
    bool resetsOnTheAudioThread() const override { return false; }
    void process (float* const* ch, int c, int n) override
    {
        if (c > 0)
            std::copy_n (ch[0], n, key.data());
        filter.process (ch, std::min (c, 1), n, key.data(), true);
    }

private:
    EnvelopeFilter filter;
    std::vector<float> key;
    double sampleRate = 48000.0;
};

// The amp EQ with every section in use; a design that clears the states is its reset.
class AmpEqStage : public Stage
{
public:
    AmpEqStage()
    {
        spec.hpfOn = true;
        spec.hpfSlope = 24;
        spec.loDb = 6.0;
        spec.b1Db = -4.0;
        spec.b2Db = 5.0;
        spec.b3On = true;
        spec.b3Db = 9.0;
        spec.hiDb = -6.0;
        spec.lpfOn = true;
        spec.lpfHz = 6000.0;
        spec.lpfSlope = 48;
    }
    void prepare (double rate, int, int channels) override
    {
        eq.setRate (rate);
        eq.setChannelCount (channels);
        eq.design (spec, true);
    }
    void reset() override { eq.design (spec, true); }
    void process (float* const* ch, int c, int n) override { eq.process (ch, c, n); }

private:
    AmpEq eq;
    EqSpec spec;
};

class ChorusStage : public Stage
{
public:
    void prepare (double rate, int maxBlock, int channels) override
    {
        chorus.prepare (rate, maxBlock, channels);
        chorus.configure ({ 3.0f, 1.0f, 0.8f, 300.0f, 8.0f });
    }
    void reset() override { chorus.clear(); }
    void process (float* const* ch, int c, int n) override { chorus.process (ch, c, n); }

private:
    Chorus chorus;
};

// A short, nearly endless echo loop at full mix, so that a reset that forgot any of the loop's
// memory lets an echo through.
void setUp (Delay& delay)
{
    delay.setTime (20.0f);
    delay.setRepeats (0.95f);
    delay.setMix (1.0f);
    delay.setDarkFrequency (8000.0f);
    delay.setOffset (5.0f);
}

void setUp (Reverb& reverb, std::uint32_t type)
{
    reverb.applyType (type);
    reverb.setMix (1.0f);
    reverb.setPreDelay (12.0f);
}

// The echo engine on its own (the other chains' DELAY stage).
class DelayStage : public Stage
{
public:
    DelayStage() { setUp (delay); }
    void prepare (double rate, int maxBlock, int channels) override { ASSERT_TRUE (delay.prepare (rate, maxBlock, channels)); }
    void reset() override { delay.reset(); }
    void process (float* const* ch, int c, int n) override { delay.process (ch, c, n, true); }

private:
    Delay delay;
};

class ReverbStage : public Stage
{
public:
    explicit ReverbStage (std::uint32_t type) { setUp (reverb, type); }
    void prepare (double rate, int maxBlock, int channels) override { ASSERT_TRUE (reverb.prepare (maxBlock, channels, rate)); }
    void reset() override { reverb.reset(); }
    void process (float* const* ch, int c, int n) override { reverb.render (ch, c, n, true); }

private:
    Reverb reverb;
};

// The bass chain's DELAY or REVERB stage: the stage wrapper around the tail runner. Its reset is
// the runner's: the block is taken out of the strip, its wet part fades out and the runner
// resets the engine.
template <typename Engine>
class TimeStageInTheBassChain : public Stage
{
public:
    TimeStageInTheBassChain()
    {
        if constexpr (std::is_same_v<Engine, Delay>)
            setUp (engine);
        else
            setUp (engine, 2);
    }
    void prepare (double rate, int maxBlock, int channels) override
    {
        count = channels;
        silence = kestrune::testing::silence (maxBlock, 2);
        runner.prepare (rate, maxBlock, {}, {});
        effect().ready = prepareEngine (rate, maxBlock, channels);
        ASSERT_TRUE (effect().ready);
    }
    void reset() override
    {
        float* ch[] = { silence[0].data(), silence[1].data() };
        const int n = static_cast<int> (silence[0].size());
        for (int k = 0; k < 1000 && effect().active; ++k)
            call ({ false, true }, ch, count, n);
        ASSERT_FALSE (effect().active);
    }
    void process (float* const* ch, int c, int n) override { call ({ true, true }, ch, c, n); }

private:
    bool prepareEngine (double rate, int maxBlock, int channels)
    {
        if constexpr (std::is_same_v<Engine, Delay>)
            return engine.prepare (rate, maxBlock, channels);
        else
            return engine.prepare (maxBlock, channels, rate);
    }
    TailRunner::Effect& effect()
    {
        if constexpr (std::is_same_v<Engine, Delay>)
            return runner.delay;
        else
            return runner.reverb;
    }
    void call (BlockSwitches switches, float* const* ch, int c, int n)
    {
        double time = 0.0;
        const TimeStageCall stage { ch, c, n, switches, true, switches.presentAndOn(), &time, nullptr };
        if constexpr (std::is_same_v<Engine, Delay>)
            runDelayStage (true, runner, engine, stage);
        else
            runReverbStage (true, runner, engine, stage, nullptr);
    }

    Engine engine;
    TailRunner runner;
    Channels silence;
    int count = 1;
};

// The limiter with the look-ahead line that delays its dry path, halfway through the chain's
// crossfade between them. A reset clears the limiter; the line then plays out its latency.
class LimiterStage : public Stage
{
public:
    void prepare (double rate, int maxBlock, int channels) override
    {
        ASSERT_TRUE (limiter.prepare (rate, channels, maxBlock));
        limiter.configure ({ -6.0, 60.0 });
        line.prepare (channels, limiter.latency());
        dry = kestrune::testing::silence (maxBlock, channels);
    }
    void reset() override { limiter.reset(); }
    int tailSamples() const override { return limiter.latency(); }
    void process (float* const* ch, int c, int n) override
    {
        float* d[] = { dry[0].data(), dry.size() > 1 ? dry[1].data() : nullptr };
        line.process (ch, d, c, n);
        limiter.process (ch, c, n);
        for (int k = 0; k < c; ++k)
            for (int i = 0; i < n; ++i)
                ch[k][i] = 0.5f * (ch[k][i] + d[k][i]);
    }

private:
    Limiter limiter;
    FixedDelay line;
    Channels dry;
};

// The drive's dry wire: 63 samples, the drive's latency.
class BypassWireStage : public Stage
{
public:
    void prepare (double, int, int) override { wire.reset (63, true); }
    void reset() override { wire.clearHistory(); }
    void process (float* const* ch, int c, int n) override { wire.process (ch, ch, c, n, 63); }

private:
    BypassWire wire;
};

// The cabinet with a short response, staged on the message thread after every preparation (the
// selection sync does it in the product). The chain drains it with silence while the block is
// off until it is flushed: that is its way back to silence.
class CabinetStage : public Stage
{
public:
    void prepare (double rate, int maxBlock, int channels) override
    {
        block = maxBlock;
        const std::lock_guard<std::mutex> guard (cab.lock);
        ASSERT_TRUE (cab.prepare (rate, maxBlock, channels));
        std::vector<float> response (300);
        for (std::size_t i = 0; i < response.size(); ++i)
            response[i] = 0.7f * std::exp (-static_cast<float> (i) / 50.0f) * (i % 3 == 0 ? 1.0f : -0.5f);
        cab.setResponse (response.data(), static_cast<int> (response.size()), rate);
    }
    void reset() override
    {
        for (int k = 0; k < 100000 && ! cab.isFlushed(); ++k)
            cab.drain (block);
        ASSERT_TRUE (cab.isFlushed());
    }
    void process (float* const* ch, int c, int n) override { cab.process (ch, c, n); }

private:
    CabStage cab;
    int block = 1;
};

struct Row
{
    const char* name;
    std::function<std::unique_ptr<Stage>()> make;
};

void PrintTo (const Row& row, std::ostream* os)
{
    *os << row.name;
}

template <typename T, typename... Args>
Row row (const char* name, Args... args)
{
    return { name, [=] { return std::make_unique<T> (args...); } };
}

const Row rows[] = {
    row<HpLpFilterStage> ("HpLpFilter"),
    row<NoiseGateStage> ("NoiseGate"),
    row<CompressorStage> ("CompressorSmooth", Compressor::smooth),
    row<CompressorStage> ("CompressorPunchy", Compressor::punchy),
    row<CompressorStage> ("CompressorOpto", Compressor::opto),
    row<CompressorStage> ("CompressorFet", Compressor::fet),
    row<CompressorStage> ("CompressorSquash", Compressor::squash),
    row<DiodeDriveStage> ("DiodeDrive"),
    row<OctaveDividerStage> ("OctaveDivider"),
    row<EnvelopeFilterStage> ("EnvelopeFilter"),
    row<AmpEqStage> ("AmpEq"),
    row<ChorusStage> ("Chorus"),
    row<DelayStage> ("Delay"),
    // The tail runner once took an empty call after a reset for the silent call that lets the
    // engine fade its input in; these two rows' empty blocks show it.
    row<TimeStageInTheBassChain<Delay>> ("DelayInTheBassChain"),
    row<ReverbStage> ("ReverbAmbience", 0u),
    row<ReverbStage> ("ReverbRoom", 1u),
    row<ReverbStage> ("ReverbHall", 2u),
    row<ReverbStage> ("ReverbPlate", 3u),
    row<ReverbStage> ("ReverbSpring", 4u),
    row<ReverbStage> ("ReverbModulated", 5u),
    row<TimeStageInTheBassChain<Reverb>> ("ReverbInTheBassChain"),
    row<LimiterStage> ("LimiterWithItsLookAheadLine"),
    row<BypassWireStage> ("BypassWire"),
    row<CabinetStage> ("CabStage"),
};

class StageContract : public ::testing::TestWithParam<Row>
{
protected:
    // Loud noise, a reset, then silence: the output must be exactly zero once the tail is over.
    static void expectSilenceAfterReset (Stage& stage, int channels, double rate, const std::string& where)
    {
        run (stage, noise (static_cast<int> (0.5 * rate), channels, 1.0), { largestBlock });
        resetGuarded (stage);
        const auto out = run (stage, kestrune::testing::silence (static_cast<int> (0.25 * rate), channels), { largestBlock, 13 });
        const auto [c, i] = firstNonZero (out, stage.tailSamples());
        EXPECT_EQ (c, -1) << where << ": sample " << i << " of channel " << c << " is " << (c >= 0 ? out[c][i] : 0.0f);
    }
};
} // namespace

TEST_P (StageContract, worksForBlocksOfZeroOneThirteenAndTheLargest)
{
    // Mono and stereo, and a mono chain through a stage prepared for two channels.
    for (const auto& [prepared, used] : { std::pair { 1, 1 }, std::pair { 2, 2 }, std::pair { 2, 1 } })
    {
        // Two copies get the same blocks; one also gets a block of 0 samples before each, which
        // must change nothing.
        auto stage = GetParam().make();
        auto twin = GetParam().make();
        stage->prepare (48000.0, largestBlock, prepared);
        twin->prepare (48000.0, largestBlock, prepared);

        const auto in = noise (4000, used, 0.8);
        const std::vector<int> sizes { 1, 13, largestBlock, 1, largestBlock, 13 };
        const auto out = run (*stage, in, sizes);
        const auto withEmptyBlocks = run (*twin, in, sizes, true);

        const auto where = std::to_string (used) + " of " + std::to_string (prepared) + " channels";
        EXPECT_TRUE (allFinite (out)) << where;
        EXPECT_EQ (withEmptyBlocks, out) << "empty blocks changed the output, " << where;
    }
}

TEST_P (StageContract, givesSilenceForSilenceAfterAReset)
{
    for (int channels : { 1, 2 })
    {
        auto stage = GetParam().make();
        stage->prepare (48000.0, largestBlock, channels);
        expectSilenceAfterReset (*stage, channels, 48000.0, std::to_string (channels) + " channels");
    }
}

TEST_P (StageContract, keepsWorkingWhenPreparedAtANewRateMidSession)
{
    auto stage = GetParam().make();
    stage->prepare (48000.0, largestBlock, 2);
    run (*stage, noise (24000, 2, 1.0), { largestBlock });
    for (double rate : { 96000.0, 44100.0 })
    {
        stage->prepare (rate, largestBlock, 2);
        EXPECT_TRUE (allFinite (run (*stage, noise (static_cast<int> (0.25 * rate), 2, 1.0), { largestBlock, 13 }))) << rate;
        expectSilenceAfterReset (*stage, 2, rate, "at " + std::to_string (rate) + " Hz");
    }
}

INSTANTIATE_TEST_SUITE_P (EveryStage, StageContract, ::testing::ValuesIn (rows),
                          [] (const ::testing::TestParamInfo<Row>& info) { return std::string (info.param.name); });
