#pragma once

#include "BlockTable.h"
#include "chain/AmpEq.h"
#include "chain/AmpScopeFeed.h"
#include "chain/BlockRamp.h"
#include "chain/BypassWire.h"
#include "cabir/CabStage.h"
#include "chain/Chorus.h"
#include "chain/ChorusView.h"
#include "chain/CompHistory.h"
#include "chain/Compressor.h"
#include "chain/Delay.h"
#include "chain/DelayRefresh.h"
#include "chain/DiodeDrive.h"
#include "chain/EnvelopeFilter.h"
#include "chain/EnvelopeFilterRefresh.h"
#include "chain/EnvelopeViewRing.h"
#include "chain/FixedDelay.h"
#include "chain/GainSmoother.h"
#include "chain/HpLpFilter.h"
#include "chain/InputAlignment.h"
#include "chain/LevelHistory.h"
#include "chain/LevelMeters.h"
#include "chain/Limiter.h"
#include "chain/LoadReport.h"
#include "chain/NoiseGate.h"
#include "chain/OctaveDivider.h"
#include "chain/OctaveRefresh.h"
#include "chain/OctaveScopeFeed.h"
#include "chain/Reverb.h"
#include "chain/RollingSpectrumTap.h"
#include "chain/TailRunner.h"
#include "chain/TimeEffectStages.h"
#include "analysis/TunerRing.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>

namespace kestruneamp
{
struct ChainInputs;

// The processor's render chain: every stage of the signal chain with its buffers, ramps and
// published values, and the operations that prepare them and run one sub-block through them in
// the fixed order of the chain (tuner, gate, compressor, drive, octave, envelope filter, amp, amp
// EQ, chorus, delay and reverb before or after the cabinet, cabinet, limiter, output). A part of
// the processor, built with it; what it reads of the processor (the raw parameter values, the
// edition, the amp block, the demo loop, the host bypass) comes through the processor's chain
// inputs (ChainInputs.h). prepare runs while no audio runs; render, advanceSilently and the refreshes on
// the audio thread, where they never allocate, wait or lock (the demo loop's spin lock is only
// tried). The editors read the published values without locks.
class RenderChain
{
public:
    using SpectrumTap = wendmark::analysis::RollingSpectrumTapT<14>;
    enum Tap
    {
        ampOutTap,
        ampBeforeEqTap,
        cabInTap,
        cabOutTap,
        reverbInTap,
        reverbOutTap,
        numTaps
    };

    // What the preparation decided. Written by prepare while no audio runs; read by the audio
    // thread and the audio entry.
    struct Preparation
    {
        double rate = 0.0;         // the prepared sample rate
        int preparedBlockSize = 0; // the most samples per render call; 0 before prepare
        int workChannels = 0;      // the channels the bass chain works in (1 or 2)
        bool octaveReady = false, envelopeReady = false, chorusReady = false, limiterReady = false;
    };

    // What the chain publishes for the editors, the analysers and the scenes: single-writer
    // hand-offs from the audio thread, read without locks by the protocols of their classes.
    // Readers also write their side: lamps and scene inputs taken by exchange, a tap's ready
    // flag cleared after copying, the views' shown flags, the wanted spectrum order, the load
    // breakdown's reset.
    struct Published
    {
        LevelMeters meters;
        TunerRing tunerRing;
        std::array<SpectrumTap, numTaps> spectrumTaps;
        std::atomic<int> spectrumOrderWanted { 11 }; // the order of taps 0 and 1; any thread (atomic)
        AmpScopeFeed ampScope;
        OctaveScopeFeed octaveScope;
        EnvelopeViewRing envelopeView;
        ChorusView chorusView;
        CompHistory compHistory;
        // Whether the octave, envelope filter and chorus sounded in the last call; written by the
        // audio thread, any thread (atomic).
        std::atomic<bool> octaveRunning { false }, envelopeRunning { false }, chorusRunning { false };
        LoadReport load;
    };

    explicit RenderChain (const ChainInputs& chainInputs);
    ~RenderChain();

    //==============================================================================
    // Preparation (no audio running).

    // Sizes every stage for the rate and block and snaps every ramp to its target, so the first
    // block does not fade. The message-thread steps that follow (the selection sync and the
    // bypass wires) are the processor's.
    void prepare (double sampleRate, int samplesPerBlock);

    // The guitar chain's output boost snapped to its target (after the selection sync).
    void snapGuitarBoost() noexcept;

    const Preparation& preparation() const noexcept { return prepared; }

    //==============================================================================
    // Audio thread.

    // Renders one sub-block of at most the prepared size in place. The processor has applied the
    // parameter guard and flushes denormals around it.
    void render (juce::AudioBuffer<float>& buffer) noexcept;

    // A host call without channels: the stages that keep time on their own (sub-sonic and bass
    // filters, octave, envelope filter, chorus, delay, reverb) advance over n samples of silence.
    void advanceSilently (int n) noexcept;

    // The audio entry's widening buffer: workChannels x preparedBlockSize samples (audio thread).
    juce::AudioBuffer<float>& workBuffer() noexcept { return buffers.work; }

    // Parameters into stage settings, once per call (and by the processor's preparation); a stage
    // is touched only when a derived value changed.
    void refreshAmpEq() noexcept;
    void refreshDelayTempo() noexcept;
    void refreshReverbType() noexcept;

    // The envelope filter's parameters as their raw values stand; any thread (plain loads).
    EnvelopeFilterParameters envelopeFilterParameters() const noexcept;

    //==============================================================================
    // What the selection sync hands the chain (message thread); the audio thread reads them at
    // the amp stage and the gate.

    // The gain wanted at the amp input and the boost before the amp, in dB.
    void setCaptureInputGain (float gain) noexcept { handed.captureInputGain.store (gain, std::memory_order_relaxed); }
    void setBoostDb (float db) noexcept { handed.boostDb.store (db, std::memory_order_relaxed); }
    float captureInputGain() const noexcept { return handed.captureInputGain.load(); } // any thread (atomic)
    float boostDb() const noexcept { return handed.boostDb.load(); }                   // any thread (atomic)

    // The "gate_decay" choice's value; the gate is reconfigured only when the choice changed.
    void syncGateDecay (float decayValue) noexcept { handed.gateDecay.sync (decayValue, stages.gate); }

    //==============================================================================
    // The cabinet stage, for the processor's cabinet steps: its response is staged on the message
    // thread under its lock, its flush request is its own hand-off (CabStage.h).
    CabStage& cabinet() noexcept { return stages.cab; }
    const CabStage& cabinet() const noexcept { return stages.cab; }

    //==============================================================================
    // Latency.

    // Message thread (the processor's latency check): grows the amp's bypass wire toward the
    // amp's live latency; true once, the first time the wire fell short since the processor was
    // built.
    bool fitAmpBypassWire (int latency);
    int ampBypassWireCapacity() const noexcept { return stages.ampBypassWire.capacity(); } // any thread (atomic)

    // The limiter's latency, published by prepare; any thread (atomic).
    int limiterLatency() const noexcept { return limiterLatencySamples.load(); }

    // The latency the host was told, which the host bypass aligns its dry signal to; any thread
    // (atomic).
    void setReportedLatency (int samples) noexcept { hostLatency.store (samples); }

    //==============================================================================
    // The input choice: 1 right only, 2 both mixed, else left. Any thread (atomic); the chain
    // slides to it over 20 ms.
    int inputMode() const noexcept { return inputChoice.load(); }
    void setInputMode (int mode) noexcept { inputChoice.store (mode); }

    //==============================================================================
    // Published for the editors, the analysers and the scenes; any thread.
    Published& published() noexcept { return *feeds; }
    const Published& published() const noexcept { return *feeds; }

    // The host tempo of the last block (0 without one), the envelope filter's cutoff at the end of
    // the last block, the delay's and reverb's tails for the host's tail length, and the delay
    // panel's values: its current time and offset and its input peak.
    float hostTempo() const noexcept { return refreshers.delay.hostTempo(); }
    float envelopeCutoffHz() const noexcept { return stages.envelope.displayCutoff(); }
    float delayTailSeconds() const noexcept { return stages.delay.tailSeconds(); }
    float reverbTailSeconds() const noexcept { return stages.reverb.tailSeconds(); }
    float delayTimeShown() const noexcept { return stages.delay.shownTime(); }
    float delayOffsetShown() const noexcept { return stages.delay.shownOffset(); }
    float delayInputPeak() const noexcept { return stages.delay.inputPeak(); }

    // The delay's and the reverb's level histories for their block pictures; a picture raises its
    // flag while it wants the history.
    const LevelHistory& delayHistory() const noexcept { return stages.tails.delay.history; }
    const LevelHistory& reverbHistory() const noexcept { return stages.tails.reverb.history; }
    void wantDelayHistory (bool wanted) noexcept { stages.tails.delay.historyWanted.store (wanted ? 1 : 0); }
    void wantReverbHistory (bool wanted) noexcept { stages.tails.reverb.historyWanted.store (wanted ? 1 : 0); }

    //==============================================================================
    // For the chain's tests: internals that no service shows.

    // What the preparation sized in the stages.
    struct StageSizes
    {
        int limiterLookAhead = 0, limiterLineLength = 0;
        bool cabinetReady = false;
        int cabinetChannels = 0, cabinetCrossfade = 0, cabinetCoveredLength = 0;
        int delayMainLine = 0, delayOffsetLine = 0;
        bool delayReady = false, reverbReady = false;
        int chorusRing = 0, alignmentRing = 0, dryChannels = 0, driveFactor = 0;
    };
    StageSizes stageSizes() const noexcept;

    double chorusLfoPhase() const noexcept { return stages.chorus.lfoPhase(); } // the audible LFO; audio thread
    bool driveActive() const noexcept { return carried.driveActive; }           // audio thread

    // Nanoseconds; the stage times of the load report are read from it.
    void setStageClock (double (*clock)() noexcept) noexcept { stageClock = clock; }

private:
    // One render call as the steps see it.
    struct Call
    {
        float* const* channels = nullptr;
        int n = 0, nch = 0;
        int front = 0, back = 0; // F and K: the channels before the amp's output and from the chorus on
        bool bassChain = true;
        StageTimes times {};
    };

    // The reverb's spectrum taps of the chains other than bass.
    struct ReverbTaps final : ReverbSpectrumFeed
    {
        RenderChain* chain = nullptr;
        void beforeReverb (const float* samples, int n) noexcept override;
        void afterReverb (const float* wet, int n) noexcept override;
    };

    // How long the tail of a switched-off delay or reverb still rings: the samples since the
    // block was last on, against the engine's tail. The load report charges the stage only
    // while it is on or its tail rings. Audio thread.
    struct TailClock
    {
        std::int64_t samplesSinceOn = std::numeric_limits<std::int64_t>::max(); // never on: no tail

        // One call of n samples; true while the block is on or its tail rings.
        bool advance (bool on, int n, float tailSeconds, double rate) noexcept;
    };

    // The stages, in chain order. Audio thread after preparation unless marked.
    struct Stages
    {
        InputAlignment alignment;
        HpLpFilter guitarInputFilter;
        std::array<HpLpFilter, 4> subSonicFilters;
        NoiseGate gate;
        std::array<Compressor, 2> compressors;
        std::array<DiodeDrive, 2> drives;
        BypassWire driveBypassWire;
        OctaveDivider octave;
        EnvelopeFilter envelope;
        BypassWire ampBypassWire; // the amp itself is the processor's captured block; grown by the message thread
        AmpEq ampEq;
        Chorus chorus;
        Delay delay;
        Reverb reverb;
        TailRunner tails; // the delay's and reverb's runners with their ready flags
        CabStage cab;
        HpLpFilter bassFilter;
        Limiter limiter;
        FixedDelay limiterLine;
    };

    // Parameters into stage settings, touching a stage only when a value changed, with the
    // audible flags that gate the view feeds. Audio thread.
    struct Refreshers
    {
        DelayRefresh delay; // also publishes the host tempo
        OctaveRefresh octave;
        EnvelopeFilterRefresh envelope;
        ChorusRefresh chorus;
        bool octaveAudible = false, envelopeAudible = false, chorusAudible = false;
    };

    // What the chain carries from call to call besides the stages' own state: ramps, trims and
    // the last applied gains, the blocks' activity. Audio thread (preparation sets it).
    struct Carried
    {
        float inputMixGains[2] { 1.0f, 0.0f };
        float gainRampStep = 1.0f;
        float inTrimGain = 1.0f, outTrimGain = 1.0f, tunerMuteGain = 1.0f;
        BlockRamp hostBypass; // the wet level of the host bypass
        std::array<BlockRamp, blockCount> blockRamps {};
        int activeChannels = 1;
        bool compressorBUsed = false;
        bool driveActive = false, driveWasReset = true;
        int driveChannels = 0;
        float appliedCaptureGain = 1.0f;
        GainSmoother boostGain, guitarBoost;
        int guitarBoostMode = 0; // set by nothing in the shipped editions
        float cabDryFraction = 0.0f, cabDryStep = 1.0f;
        float lastCeiling = 1.0e9f;
        TailClock delayTail, reverbTail;
    };

    // The chain's working memory, sized by prepare.
    struct Buffers
    {
        juce::AudioBuffer<float> work;                                  // widening and the silent advance
        juce::AudioBuffer<float> envelopeKey;                           // the gated input that keys the envelope filter
        juce::AudioBuffer<float> dry;                                   // the shared crossfade dry copy
        juce::AudioBuffer<float> cabDry;                                // the cabinet's dry copy for cab_mix
        juce::AudioBuffer<float> ampInput;                              // the amp's input for the device scope
        std::array<float, OctaveScopeFeed::chunkLength> octaveChunk {}; // one chunk's input for the octave scope
    };

    // What the selection sync hands the chain.
    struct HandedValues
    {
        std::atomic<float> captureInputGain { 1.0f }; // wanted at the amp input; written by the selection sync
        std::atomic<float> boostDb { 0.0f };          // wanted before the amp; written by the selection sync
        GateDecaySync gateDecay;                      // message thread (the selection sync)
    };

    void enter (Call& call, bool clear) noexcept;
    void playDemoRiff (Call& call, bool& clear) noexcept;
    void runGate (Call& call) noexcept;
    void runCompressor (Call& call) noexcept;
    void runDrive (Call& call) noexcept;
    void runOctave (Call& call) noexcept;
    void runEnvelope (Call& call) noexcept;
    void runEnvelopeSlot (float* const* channels, int count, int n, const float* key, bool keyValid) noexcept;
    void runAmpAndEq (Call& call) noexcept;
    void runChorus (Call& call) noexcept;
    void runChorusSlot (float* const* channels, int count, int n) noexcept;
    void runTimeStage (Call& call, bool delayStage) noexcept;
    // One call of the delay or the reverb with the block's switches; the stage's time is charged
    // (when the call is timed) only while the block is on or its tail rings.
    void runTimeEffect (TimeStageCall& stage, bool bassChain, bool delayStage) noexcept;
    void runCabinet (Call& call) noexcept;
    void runOutput (Call& call) noexcept;
    void feedTap (Tap tap, const float* samples, int n, int order) noexcept;
    void refreshOctave() noexcept;
    void refreshEnvelopeFilter() noexcept;
    void refreshChorus() noexcept;
    bool rowEnabled (int row) const noexcept;
    HpLpFilter::Spec subSonicSpec() const noexcept;
    HpLpFilter::Spec bassSpec() const noexcept;
    bool hasBassFilters() const noexcept;
    float guitarBoostTarget() const noexcept;
    float value (const std::atomic<float>* raw, float fallback) const noexcept;
    double now() const noexcept { return stageClock(); }

    const ChainInputs& inputs;
    Preparation prepared;
    Stages stages;
    Refreshers refreshers;
    Carried carried;
    Buffers buffers;
    HandedValues handed;
    std::unique_ptr<Published> feeds;
    std::atomic<int> inputChoice { 0 };                  // 1 right only, 2 both mixed, else left; any thread (atomic)
    std::atomic<int> limiterLatencySamples { 0 };        // any thread (atomic)
    std::atomic<int> hostLatency { 0 };                  // what the host was told; any thread (atomic)
    double (*stageClock)() noexcept = steadyNanoseconds; // nanoseconds; tests put a clock of their own here
    ReverbTaps reverbTaps;
};
} // namespace kestruneamp
