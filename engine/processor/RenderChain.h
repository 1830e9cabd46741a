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
#include "chain/TunerRing.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <memory>

namespace kestruneamp
{
class AmpProcessor;

// The processor's render chain: every stage of the signal chain with its buffers, ramps and
// published values, and the operations that prepare them and run one sub-block through them in
// the fixed order of the chain (tuner, gate, compressor, drive, octave, envelope filter, amp, amp
// EQ, chorus, delay and reverb before or after the cabinet, cabinet, limiter, output). A part of
// the processor, built with it; it reads the processor's raw parameter values, its edition and
// its demo loop. prepare runs while no audio runs; render, advanceSilently and the refreshes on
// the audio thread, where they never allocate, wait or lock (the demo loop's spin lock is only
// tried). The editors read the published members without locks.
class RenderChain
{
public:
    using SpectrumTap = wendmark::analysis::RollingSpectrumTapT<14>;
    enum Tap { ampOutTap, ampBeforeEqTap, cabInTap, cabOutTap, reverbInTap, reverbOutTap, numTaps };

    explicit RenderChain (AmpProcessor& owner);
    ~RenderChain();

    // Sizes every stage for the rate and block and snaps every ramp to its target, so the first
    // block does not fade. The message-thread steps that follow (the selection sync and the
    // bypass wires) are the processor's.
    void prepare (double sampleRate, int samplesPerBlock);

    // The guitar chain's output boost snapped to its target (after the selection sync).
    void snapGuitarBoost() noexcept;

    // Renders one sub-block of at most the prepared size in place. The processor has applied the
    // parameter guard and flushes denormals around it.
    void render (juce::AudioBuffer<float>& buffer) noexcept;

    // A host call without channels: the stages that keep time on their own (sub-sonic and bass
    // filters, octave, envelope filter, chorus, delay, reverb) advance over n samples of silence.
    void advanceSilently (int n) noexcept;

    // Parameters into stage settings, once per call; a stage is touched only when a derived value
    // changed.
    void refreshAmpEq() noexcept;
    void refreshDelayTempo() noexcept;
    void refreshReverbType() noexcept;
    void refreshOctave() noexcept;
    void refreshEnvelopeFilter() noexcept;
    void refreshChorus() noexcept;

    // The envelope filter's parameters as their raw values stand; any thread (plain loads).
    EnvelopeFilterParameters envelopeFilterParameters() const noexcept;

    // A row of the block table is enabled when its present and on switches are (a missing one
    // counts as on).
    bool rowEnabled (int row) const noexcept;

    //==============================================================================
    // Preparation results.
    int preparedBlockSize = 0;                 // the most samples per render call; 0 before prepare
    int workChannels = 0;                      // the channels the bass chain works in (1 or 2)
    double rate = 0.0;                         // the prepared sample rate
    juce::AudioBuffer<float> workBuffer;       // widening and the silent advance
    juce::AudioBuffer<float> envelopeKeyBuffer; // the gated input that keys the envelope filter
    juce::AudioBuffer<float> dryBuffer;        // the shared crossfade dry copy
    juce::AudioBuffer<float> cabDryBuffer;     // the cabinet's dry copy for cab_mix
    juce::AudioBuffer<float> ampInputCopy;     // the amp's input for the device scope
    bool octaveReady = false, envelopeReady = false, chorusReady = false, limiterReady = false;

    // Input, trims and ramps (audio thread).
    std::atomic<int> inputMode { 0 };          // 1 right only, 2 both mixed, else left; any thread (atomic)
    float inputMixGains[2] { 1.0f, 0.0f };
    float gainRampStep = 1.0f;
    InputAlignment alignment;
    float inTrimGain = 1.0f, outTrimGain = 1.0f, tunerMuteGain = 1.0f;
    BlockRamp hostBypass;                      // the wet level of the host bypass
    std::array<BlockRamp, blockCount> blockRamps {};
    int activeChannels = 1;

    // The stages, in chain order.
    std::unique_ptr<TunerRing> tunerRing;
    HpLpFilter guitarInputFilter;
    std::array<HpLpFilter, 4> subSonicFilters;
    NoiseGate gate;
    GateDecaySync gateDecay;                   // message thread (the selection sync)
    std::array<Compressor, 2> compressors;
    CompHistory compHistory;
    bool compressorBUsed = false;
    std::array<DiodeDrive, 2> drives;
    BypassWire driveBypassWire;
    bool driveActive = false, driveWasReset = true;
    int driveChannels = 0;
    OctaveDivider octave;
    OctaveRefresh octaveRefresher;
    bool octaveAudible = false;
    EnvelopeFilter envelope;
    EnvelopeFilterRefresh envelopeRefresher;
    bool envelopeAudible = false;
    BypassWire ampBypassWire;                     // the amp itself is the processor's captured block
    std::atomic<float> captureInputGain { 1.0f }; // wanted at the amp input; written by the selection sync
    float appliedCaptureGain = 1.0f;
    std::atomic<float> boostDb { 0.0f };          // wanted before the amp; written by the selection sync
    GainSmoother boostGain, guitarBoost;
    int guitarBoostMode = 0;
    AmpEq ampEq;
    Chorus chorus;
    ChorusRefresh chorusRefresher;
    ChorusView chorusView;
    bool chorusAudible = false;
    Delay delay;
    DelayRefresh delayRefresher;               // also publishes the host tempo
    Reverb reverb;
    TailRunner tails;                          // the delay's and reverb's runners with their ready flags
    CabStage cab;
    float cabDryFraction = 0.0f, cabDryStep = 1.0f;
    HpLpFilter bassFilter;
    Limiter limiter;
    FixedDelay limiterLine;
    float lastCeiling = 1.0e9f;
    std::atomic<int> limiterLatencySamples { 0 }; // any thread (atomic)
    std::atomic<int> reportedLatency { 0 };       // what the host was told; any thread (atomic)

    // Published for the editors, the analysers and the scenes.
    LevelMeters meters;
    std::unique_ptr<std::array<SpectrumTap, numTaps>> spectrumTaps;
    std::atomic<int> spectrumOrderWanted { 11 };  // the order of taps 0 and 1; any thread (atomic)
    std::unique_ptr<AmpScopeFeed> ampScope;
    std::unique_ptr<OctaveScopeFeed> octaveScope;
    EnvelopeViewRing envelopeView;
    std::atomic<bool> octaveRunning { false }, envelopeRunning { false }, chorusRunning { false };
    LoadReport load;
    double (*stageClock)() noexcept = steadyNanoseconds; // nanoseconds; tests put a clock of their own here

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
    void runTimeStage (Call& call, bool delayStage) noexcept;
    void runCabinet (Call& call) noexcept;
    void runOutput (Call& call) noexcept;
    void feedTap (Tap tap, const float* samples, int n, int order) noexcept;
    HpLpFilter::Spec subSonicSpec() const noexcept;
    HpLpFilter::Spec bassSpec() const noexcept;
    bool hasBassFilters() const noexcept;
    float guitarBoostTarget() const noexcept;
    float value (const std::atomic<float>* raw, float fallback) const noexcept;
    double now() const noexcept { return stageClock(); }

    AmpProcessor& processor;
    ReverbTaps reverbTaps;
    std::array<float, OctaveScopeFeed::chunkLength> octaveChunk {};
};
} // namespace kestruneamp
