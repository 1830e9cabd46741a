#include "AllocationCounter.h"
#include "ChainFixture.h"
#include "MessageLoop.h"
#include "TestProducts.h"
#include "processor/ParameterFactory.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

using namespace kestruneamp;
using namespace kestrune::testing;

TEST (RenderChain, aTransparentChainIsTheInputDelayedByExactlyTheReportedLatency)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto processor = preparedProcessor (rate, 256, false, true);
        const int latency = processor->getLatencySamples();
        EXPECT_EQ (latency, rate == 48000.0 ? 63 : (rate == 44100.0 ? 59 : 111));

        const auto input = bassSignal (4000, rate);
        const auto out = runThrough (*processor, input, 256);
        for (std::size_t c = 0; c < out.size(); ++c)
            for (std::size_t i = 0; i < input.size(); ++i)
                ASSERT_EQ (out[c][i], i < static_cast<std::size_t> (latency) ? 0.0f : input[i - static_cast<std::size_t> (latency)])
                    << "rate " << rate << " channel " << c << " sample " << i;
    }
}

namespace
{
// Installs a one-tap response of the given gain as the cabinet's and lets its fade-in pass.
void installCabinetGain (AmpProcessor& processor, float gain)
{
    // The preparation staged the cabinet's silent response: its crossfade ends first.
    const auto& prepared = processor.renderChain().preparation();
    runThrough (processor, std::vector<float> (9600, 0.0f), prepared.preparedBlockSize);
    const float tap[] = { gain };
    {
        auto& cabinet = processor.renderChain().cabinet();
        const std::lock_guard<std::mutex> guard (cabinet.lock);
        cabinet.setResponse (tap, 1, prepared.rate);
    }
    runThrough (processor, std::vector<float> (9600, 0.0f), prepared.preparedBlockSize);
}

// A unit impulse after `lead` samples of silence, n samples long.
std::vector<float> impulse (int n, int lead)
{
    std::vector<float> x (static_cast<std::size_t> (n), 0.0f);
    x[static_cast<std::size_t> (lead)] = 1.0f;
    return x;
}

float peakIn (const std::vector<float>& x, std::size_t from, std::size_t to)
{
    float p = 0.0f;
    for (std::size_t i = from; i < to && i < x.size(); ++i)
        p = std::max (p, std::fabs (x[i]));
    return p;
}

double fakeNanoseconds = 0.0;
double fakeClock() noexcept
{
    return fakeNanoseconds += 1000.0;
}
} // namespace

TEST (RenderChain, theHostBypassFadesInFifteenMillisecondsToTheLatencyAlignedInput)
{
    auto processor = preparedProcessor (48000.0, 256, false, true);
    setRaw (*processor, "out_trim", -6.0f); // the processed signal differs from the dry one
    const auto input = bassSignal (4096, 48000.0);
    runThrough (*processor, input, 256);

    processor->getBypassParameter()->setValueNotifyingHost (1.0f);
    const auto out = runThrough (*processor, input, 256);
    EXPECT_NE (out[0][100], input[100 - 63]);
    for (std::size_t i = 721; i < input.size(); ++i)
        ASSERT_EQ (out[0][i], input[i - 63]) << i;

    // Switched back, the processed signal returns within the same 15 ms.
    processor->getBypassParameter()->setValueNotifyingHost (0.0f);
    const auto back = runThrough (*processor, input, 256);
    EXPECT_NEAR (back[0][2000], 0.5011872f * input[2000 - 63], 1e-6f);
}

TEST (RenderChain, theTunerMuteSilencesTheOutputAcrossOneCallOnlyWhileTheTunerIsOn)
{
    static const Product switchedTuner = [] {
        auto product = editions::kestruneBass();
        product.tunerSwitch = true;
        return product;
    }();

    for (const bool tunerOn : { true, false })
    {
        AmpProcessor processor (switchedTuner);
        processor.stopTimer();
        makeTransparent (processor);
        setParameter (processor, "tuner_on", tunerOn ? 1.0f : 0.0f);
        processor.prepareToPlay (48000.0, 256);
        const std::vector<float> ones (2048, 0.5f);
        runThrough (processor, ones, 256);

        setParameter (processor, "tuner_mute", 1.0f);
        const auto out = runThrough (processor, ones, 256);
        if (tunerOn)
        {
            EXPECT_FLOAT_EQ (out[0][0], 0.5f);
            EXPECT_FLOAT_EQ (out[0][128], 0.25f);
            EXPECT_EQ (peakIn (out[0], 256, 2048), 0.0f);
        }
        else
        {
            EXPECT_EQ (peakIn (out[0], 0, 2048), 0.5f);
            EXPECT_EQ (out[1][2047], 0.5f);
        }
    }
}

TEST (RenderChain, samplesThatAreNotFiniteNeverLeaveTheChainAndTheSoundComesBack)
{
    auto processor = preparedProcessor (48000.0, 256);
    for (const char* id : { "delay_on", "reverb_on", "octave", "filter", "chorus", "comp", "gate_on" })
        setParameter (*processor, id, 1.0f);
    setRaw (*processor, "preamp_on", 0.0f); // an amp without a capture plays nothing
    installCabinetGain (*processor, 0.7f);

    auto input = bassSignal (48000, 48000.0);
    for (std::size_t i = 10000; i < 10010; ++i)
        input[i] = std::numeric_limits<float>::quiet_NaN();
    input[12000] = std::numeric_limits<float>::infinity();
    const auto out = runThrough (*processor, input, 256);
    for (const auto& channel : out)
        for (const float x : channel)
            ASSERT_TRUE (std::isfinite (x));
    EXPECT_GT (peakIn (out[0], 40000, 48000), 0.05f);
}

TEST (RenderChain, theCabinetHearsTheEchoesOnlyOfADelayOrReverbPlacedBeforeIt)
{
    for (const bool delay : { true, false })
    {
        for (const bool after : { false, true })
        {
            auto processor = preparedProcessor (48000.0, 256, false, true);
            setRaw (*processor, "cab_on", 1.0f);
            setRaw (*processor, "cab_mix", 100.0f);
            setRaw (*processor, delay ? "delay_present" : "reverb_present", 1.0f);
            setRaw (*processor, delay ? "delay_on" : "reverb_on", 1.0f);
            setRaw (*processor, delay ? "delay_mix" : "reverb_mix", 100.0f);
            setRaw (*processor, "delay_time_ms", 20.0f);
            setRaw (*processor, "delay_sync", 0.0f);
            setRaw (*processor, "reverb_predelay", 20.0f);
            setRaw (*processor, delay ? "delay_place" : "reverb_place", after ? 1.0f : 0.0f);
            installCabinetGain (*processor, 0.5f);

            const auto out = runThrough (*processor, impulse (9600, 256), 256);
            EXPECT_FLOAT_EQ (out[0][256 + 63], 0.5f);                  // the dry impulse through the cabinet
            EXPECT_GT (peakIn (out[0], 256 + 63 + 900, 9600), 0.001f); // and the echoes in every case

            // The cabinet's input tap holds the call's 9,600 samples at the end of its ring.
            const auto& tap = processor->renderChain().published().spectrumTaps[RenderChain::cabInTap];
            auto cabInput = [&tap] (std::size_t i) { return tap.ring[(tap.written - 9600 + i) & RenderChain::SpectrumTap::mask]; };
            EXPECT_EQ (cabInput (256), 1.0f);
            float echoes = 0.0f;
            for (std::size_t i = 256 + 900; i < 9600; ++i)
                echoes = std::max (echoes, std::fabs (cabInput (i)));
            if (after)
                EXPECT_EQ (echoes, 0.0f) << (delay ? "delay" : "reverb");
            else
                EXPECT_GT (echoes, 0.001f) << (delay ? "delay" : "reverb");
        }
    }
}

TEST (RenderChain, switchingABlockOffCrossfadesToItsDryPathInFifteenMilliseconds)
{
    auto processor = preparedProcessor (48000.0, 256, false, true);
    setRaw (*processor, "cab_on", 1.0f);
    setRaw (*processor, "cab_mix", 100.0f);
    installCabinetGain (*processor, 0.5f);
    const std::vector<float> ones (4096, 1.0f);
    runThrough (*processor, ones, 256);

    setRaw (*processor, "cab_on", 0.0f);
    const auto out = runThrough (*processor, ones, 256);
    const std::size_t latency = 63; // the switch is heard after the limiter's delay
    EXPECT_NEAR (out[0][latency], 0.5f, 1e-6f);
    EXPECT_NEAR (out[0][latency + 360], 0.75f, 2e-3f); // halfway: half of the way to the dry path
    EXPECT_LT (out[0][latency + 700], 1.0f);
    for (std::size_t i = latency + 721; i < ones.size(); ++i)
        ASSERT_EQ (out[0][i], 1.0f) << i;
}

TEST (RenderChain, preparationSizesEveryStageForTheRateAndBlock)
{
    const struct
    {
        double rate;
        int lookAhead, latency, mainLine, offsetLine, chorusRing, ring;
    } cases[] = {
        { 44100.0, 44, 59, 269018, 1376, 2048, 22050 + 512 },
        { 48000.0, 48, 63, 292808, 1496, 2048, 24000 + 512 },
        { 96000.0, 96, 111, 585608, 2984, 4096, 48000 + 512 },
    };
    for (const auto& c : cases)
    {
        auto processor = preparedProcessor (c.rate, 512);
        const auto& prepared = processor->renderChain().preparation();
        const auto sizes = processor->renderChain().stageSizes();
        EXPECT_TRUE (prepared.limiterReady);
        EXPECT_EQ (sizes.limiterLookAhead, c.lookAhead);
        EXPECT_EQ (processor->renderChain().limiterLatency(), c.latency);
        EXPECT_EQ (processor->getLatencySamples(), c.latency);
        EXPECT_EQ (sizes.limiterLineLength, c.latency);
        EXPECT_TRUE (sizes.cabinetReady);
        EXPECT_EQ (sizes.cabinetCrossfade, static_cast<int> (std::lround (0.05 * c.rate)));
        EXPECT_GE (sizes.cabinetCoveredLength, static_cast<int> (std::ceil (5.0 * c.rate)));
        EXPECT_EQ (sizes.delayMainLine, c.mainLine);
        EXPECT_EQ (sizes.delayOffsetLine, c.offsetLine);
        EXPECT_EQ (sizes.chorusRing, c.chorusRing);
        EXPECT_EQ (sizes.alignmentRing, c.ring);
        EXPECT_EQ (processor->renderChain().ampBypassWireCapacity(), 512);
        EXPECT_EQ (prepared.workChannels, 2);
        EXPECT_EQ (sizes.dryChannels, 2);
        EXPECT_TRUE (prepared.octaveReady && prepared.envelopeReady && prepared.chorusReady);
        EXPECT_TRUE (sizes.delayReady && sizes.reverbReady);
    }

    // At 1 MHz the octave, envelope filter, chorus and delay give up; limiter and cabinet do not.
    auto fast = preparedProcessor (1000000.0, 0);
    const auto& fastPrepared = fast->renderChain().preparation();
    EXPECT_EQ (fastPrepared.preparedBlockSize, 1);
    EXPECT_FALSE (fastPrepared.octaveReady || fastPrepared.envelopeReady || fastPrepared.chorusReady);
    EXPECT_FALSE (fast->renderChain().stageSizes().delayReady);
    EXPECT_TRUE (fastPrepared.limiterReady);
    EXPECT_TRUE (fast->renderChain().stageSizes().cabinetReady);

    // A mono layout works in one channel; the limiter and the shared dry copy keep two.
    auto mono = preparedProcessor (48000.0, 256, true);
    EXPECT_EQ (mono->renderChain().preparation().workChannels, 1);
    EXPECT_EQ (mono->renderChain().stageSizes().cabinetChannels, 1);
    EXPECT_EQ (mono->renderChain().stageSizes().dryChannels, 2);
    EXPECT_EQ (mono->getLatencySamples(), 63);
}

TEST (RenderChain, metersAndTapsPublishWhatTheChainHears)
{
    auto processor = preparedProcessor (48000.0, 256, false, true);
    auto& published = processor->renderChain().published();
    const auto sine = bassSignal (256, 48000.0, 0.25f);
    runThrough (*processor, sine, 256);
    EXPECT_NEAR (published.meters.inputLevelDb.load(), LevelMeters::toDb (peakIn (sine, 0, 256)), 1e-5f);
    EXPECT_FALSE (published.meters.inputClipLamp.load() || published.meters.outputClipLamp.load());

    const std::vector<float> loud (256, 1.5f);
    runThrough (*processor, loud, 256);
    EXPECT_TRUE (published.meters.inputClipLamp.exchange (false));
    EXPECT_TRUE (published.meters.outputClipLamp.exchange (false));
    EXPECT_NEAR (published.meters.outputLevelDb.load(), 20.0f * std::log10 (1.5f), 1e-4f);

    // Taps 0 and 1 hear the amp while it runs; taps 2 and 3 the cabinet while it runs.
    setRaw (*processor, "preamp_on", 1.0f);
    auto& taps = published.spectrumTaps;
    runThrough (*processor, bassSignal (4096, 48000.0), 256);
    EXPECT_EQ (taps[RenderChain::ampOutTap].ready.load(), 1);
    EXPECT_EQ (taps[RenderChain::ampOutTap].order, 11);
    EXPECT_EQ (taps[RenderChain::cabInTap].written, 0u);

    published.spectrumOrderWanted = 12;
    taps[RenderChain::ampOutTap].ready = 0;
    runThrough (*processor, bassSignal (256, 48000.0), 256);
    EXPECT_EQ (taps[RenderChain::ampOutTap].order, 12);

    setRaw (*processor, "preamp_on", 0.0f);
    runThrough (*processor, bassSignal (2048, 48000.0), 256);
    const auto written = taps[RenderChain::ampBeforeEqTap].written;
    runThrough (*processor, bassSignal (2048, 48000.0), 256);
    EXPECT_EQ (taps[RenderChain::ampBeforeEqTap].written, written);

    // The tuner ring takes channel 0 of every call.
    EXPECT_EQ (published.tunerRing.committedTotal(), 256u * 2 + 4096 + 256 + 4096);
}

TEST (RenderChain, timesEveryStageIntoTheLoadReport)
{
    auto processor = preparedProcessor (48000.0, 64);
    processor->renderChain().setStageClock (fakeClock); // every reading 1 µs after the last
    const auto& load = processor->renderChain().published().load;
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);

    const float oneMicrosecond = 0.08f * 100.0f * 1000.0f / (64.0f / 48000.0f * 1e9f);
    for (const int slot : { tunerSlot, gateSlot, compSlot, octaveSlot, envelopeSlot, ampSlot, ampEqSlot, chorusSlot, cabSlot, limitSlot })
        EXPECT_NEAR (load.mean (slot), oneMicrosecond, 1e-6f) << stageNames[static_cast<std::size_t> (slot)][0];
    EXPECT_EQ (load.mean (driveSlot), 0.0f);                         // the bass chain has no drive
    EXPECT_NEAR (load.mean (outSlot), 2.0f * oneMicrosecond, 1e-6f); // its three readings less the limiter's
    EXPECT_GT (load.mean (totalSlot), 15.0f * oneMicrosecond);

    // A call of 0 samples changes nothing.
    const float total = load.mean (totalSlot);
    juce::AudioBuffer<float> empty (2, 0);
    processor->processBlock (empty, midi);
    EXPECT_EQ (load.mean (totalSlot), total);
}

TEST (RenderChain, aSwitchedOffDelayOrReverbIsChargedOnlyWhileItsTailRings)
{
    for (const bool delay : { true, false })
    {
        auto processor = preparedProcessor (48000.0, 256, false, true);
        const char* on = delay ? "delay_on" : "reverb_on";
        setRaw (*processor, delay ? "delay_present" : "reverb_present", 1.0f);
        setRaw (*processor, on, 1.0f);
        setRaw (*processor, delay ? "delay_mix" : "reverb_mix", 50.0f);
        processor->renderChain().setStageClock (fakeClock); // a charged stage takes 1 µs
        const auto& load = processor->renderChain().published().load;
        const int slot = delay ? delaySlot : reverbSlot;
        const float oneMicrosecond = 1000.0f / (256.0f / 48000.0f * 1e9f) * 100.0f;
        runThrough (*processor, bassSignal (256 * 100, 48000.0), 256);
        EXPECT_NEAR (load.mean (slot), oneMicrosecond, 0.01f * oneMicrosecond) << on;

        setRaw (*processor, on, 0.0f);
        const double tail = delay ? processor->renderChain().delayTailSeconds() : processor->renderChain().reverbTailSeconds();
        ASSERT_GT (tail, 0.5) << on;
        ASSERT_LT (tail, 20.0) << on;
        const auto halfTail = static_cast<std::size_t> (0.5 * tail * 48000.0 / 256.0) * 256; // whole calls of 256
        runThrough (*processor, std::vector<float> (halfTail, 0.0f), 256);
        EXPECT_NEAR (load.mean (slot), oneMicrosecond, 0.01f * oneMicrosecond) << on << ": the tail still rings";

        runThrough (*processor, std::vector<float> (halfTail + 256 * 200, 0.0f), 256);
        EXPECT_LT (load.mean (slot), 0.01f * oneMicrosecond) << on << ": the tail has decayed";
    }
}

TEST (RenderChain, theDrawnChorusLfoStartsAgainWithTheAudibleOneAfterASwitchOffAndOn)
{
    auto processor = preparedProcessor (48000.0, 256);
    setParameter (*processor, "chorus_present", 1.0f);
    setParameter (*processor, "chorus_on", 1.0f);
    setParameter (*processor, "chorus", 0.6f);
    setParameter (*processor, "chorus_rate_hz", 1.3f);
    auto& chain = processor->renderChain();
    auto& published = chain.published();
    published.chorusView.viewOpen = true;
    auto drift = [&] {
        const double d = std::fabs (published.chorusView.currentPhase() - chain.chorusLfoPhase());
        return std::min (d, 1.0 - d);
    };

    const auto input = bassSignal (48000, 48000.0);
    runThrough (*processor, input, 256);
    EXPECT_LT (drift(), 1e-6);

    setParameter (*processor, "chorus_on", 0.0f); // the chorus fades out and idles
    runThrough (*processor, std::vector<float> (input.begin(), input.begin() + 12000), 256);
    EXPECT_FALSE (published.chorusRunning.load());

    setParameter (*processor, "chorus_on", 1.0f);
    runThrough (*processor, std::vector<float> (input.begin(), input.begin() + 20000), 256);
    EXPECT_TRUE (published.chorusRunning.load());
    EXPECT_LT (drift(), 1e-6);
}

TEST (RenderChain, theHostHearsOfTheLatencyOnlyWhenItChanges)
{
    struct Listener : juce::AudioProcessorListener
    {
        int latencyChanges = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            latencyChanges += details.latencyChanged ? 1 : 0;
        }
    } listener;

    AmpProcessor processor (editions::kestruneBass());
    processor.stopTimer();
    processor.addListener (&listener);
    processor.prepareToPlay (48000.0, 256);
    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (listener.latencyChanges, 1);
    processor.prepareToPlay (96000.0, 512);
    EXPECT_EQ (listener.latencyChanges, 2);
    EXPECT_EQ (processor.getLatencySamples(), 111);
    processor.removeListener (&listener);

    // A host that prepares on its own thread gets the message-thread steps posted.
    AmpProcessor offThread (editions::kestruneBass());
    offThread.stopTimer();
    std::thread host ([&offThread] { offThread.prepareToPlay (48000.0, 256); });
    host.join();
    EXPECT_EQ (offThread.getLatencySamples(), 0);
    EXPECT_TRUE (runMessagesUntil ([&offThread] { return offThread.getLatencySamples() == 63; }, 2000));
}

TEST (RenderChain, aGuitarChainWithTheDriveBlockCarriesItsSixtyThreeSampleWire)
{
    static const Product driven = [] {
        Product product = freshProduct ("Driven", 2);
        product.guitarDrive = true;
        product.addParameters = [] (const Product&, params::Layout& layout) {
            params::addFloat (layout, "drive_gain", "Drive", 0.0f, 10.0f, 0.01f, 1.0f, 5.0f);
            params::addFloat (layout, "drive_tone", "Tone", 0.0f, 10.0f, 0.01f, 1.0f, 5.0f);
            params::addFloat (layout, "drive_volume", "Volume", -12.0f, 12.0f, 0.01f, 1.0f, 0.0f);
            params::addBool (layout, "drive_on", "Drive On", true);
            params::addBool (layout, "drive_present", "Drive Present", true);
        };
        return product;
    }();

    AmpProcessor processor (driven);
    processor.stopTimer();
    processor.prepareToPlay (96000.0, 256);
    EXPECT_EQ (processor.renderChain().stageSizes().driveFactor, 4);
    EXPECT_EQ (processor.getLatencySamples(), 111 + 63);

    const auto input = bassSignal (4096, 96000.0);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int call = 0; call < 16; ++call)
    {
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, input.data() + call * 256, 256);
        if (call == 8)
            setParameter (processor, "drive_on", 0.0f); // fades to the wire's delayed dry signal
        ScopedAllocationCounter counter;
        processor.processBlock (buffer, midi);
        if (allocationCountingWorks())
        {
            EXPECT_EQ (counter.count(), 0);
        }
    }
    EXPECT_GT (processor.renderChain().published().meters.driveInputPeak.load(), 0.4f);
    EXPECT_GT (processor.renderChain().published().meters.driveOutputPeak.load(), 0.0f);
    EXPECT_FALSE (processor.renderChain().driveActive());

    // Taken out of the strip, the block no longer counts toward the latency.
    setParameter (processor, "drive_present", 0.0f);
    processor.checkBypassWires();
    EXPECT_EQ (processor.getLatencySamples(), 111);
}

TEST (RenderChain, theInputMixSlidesOverTwentyMillisecondsToTheChosenInput)
{
    auto processor = preparedProcessor (48000.0, 256, false, true);
    processor->renderChain().setInputMode (1); // the right input only
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    std::vector<float> out;
    for (int call = 0; call < 6; ++call)
    {
        std::fill_n (buffer.getWritePointer (0), 256, 1.0f);
        std::fill_n (buffer.getWritePointer (1), 256, 0.0f);
        processor->processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 256);
    }
    EXPECT_NEAR (out[63 + 480], 0.5f, 2e-3f); // 10 ms into the slide: halfway
    EXPECT_EQ (out[63 + 961], 0.0f);          // 20 ms: the left input has gone
}

TEST (RenderChain, theDemoLoopReplacesTheInputAtItsOwnRateUnlessItsLockIsHeld)
{
    auto processor = preparedProcessor (48000.0, 64, false, true);
    juce::AudioBuffer<float> riff (1, 10);
    for (int i = 0; i < 10; ++i)
        riff.setSample (0, i, static_cast<float> (i + 1) * 0.1f);
    processor->demoLoop().swapIn (std::move (riff), 24000.0); // half the host's rate: every loop sample twice
    processor->demoLoop().setPlaying (true);

    const auto out = runThrough (*processor, std::vector<float> (192, 0.9f), 64);
    EXPECT_FLOAT_EQ (out[0][63], 0.1f);
    EXPECT_FLOAT_EQ (out[0][64], 0.1f);
    EXPECT_FLOAT_EQ (out[1][65], 0.2f);
    EXPECT_FLOAT_EQ (out[0][63 + 19], 1.0f);
    EXPECT_FLOAT_EQ (out[0][63 + 20], 0.1f); // the loop wraps

    processor->demoLoop().swapLock().enter(); // the message thread swaps the loop: the input passes
    const auto live = runThrough (*processor, std::vector<float> (128, 0.9f), 64);
    processor->demoLoop().swapLock().exit();
    EXPECT_FLOAT_EQ (live[0][127], 0.9f);
}
