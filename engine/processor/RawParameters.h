#pragma once

#include "BlockTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace kestruneamp
{
struct Product;

// The raw value of every parameter the audio thread reads, looked up once by ID. A pointer is
// null when the edition's layout lacks the ID, and for the groups of a chain the product does not
// have: every reader tests it. The values are written by the host and the editors and read by the
// audio thread (any thread, atomic).
struct RawParameters
{
    using Raw = std::atomic<float>*;

    // Always looked up.
    Raw rawPreampEqHpfOn = nullptr, rawPreampEqHpfHz = nullptr, rawPreampEqHpfSlope = nullptr;
    Raw rawPreampEqLoDb = nullptr, rawPreampEqLoHz = nullptr, rawPreampEqHiDb = nullptr, rawPreampEqHiHz = nullptr;
    Raw rawPreampEqLpfOn = nullptr, rawPreampEqLpfHz = nullptr, rawPreampEqLpfSlope = nullptr;
    Raw rawPreampEqMode = nullptr, rawPreampEqB3On = nullptr;
    std::array<Raw, 3> rawPreampEqBandDb {}, rawPreampEqBandHz {}, rawPreampEqBandQ {};
    Raw rawInTrim = nullptr, rawOutTrim = nullptr, rawTunerMute = nullptr, rawStereoMode = nullptr;
    Raw rawPreampSmooth = nullptr;
    Raw rawCabHpfOn = nullptr, rawCabHpfHz = nullptr, rawCabHpfSlope = nullptr;
    Raw rawCabLpfOn = nullptr, rawCabLpfHz = nullptr, rawCabLpfSlope = nullptr;
    Raw rawCabTrimOn = nullptr, rawCabTrim = nullptr, rawCabPhase = nullptr;
    Raw rawLimiterCeiling = nullptr, rawOutBoost = nullptr, rawPreampBoost = nullptr;
    Raw rawPreampSel1 = nullptr, rawPreampSel2 = nullptr;
    std::array<Raw, blockCount> rawBlockOn {}, rawBlockPresent {};
    Raw rawGateThreshold = nullptr, rawGatePos = nullptr, rawGateDecay = nullptr;
    Raw rawDelaySync = nullptr, rawDelayTimeMs = nullptr, rawDelayDiv = nullptr, rawDelayBpm = nullptr;
    Raw rawDelayHostTempo = nullptr, rawDelayRepeats = nullptr, rawDelayDark = nullptr, rawDelayOffset = nullptr, rawDelayMix = nullptr;
    Raw rawReverbType = nullptr, rawReverbMix = nullptr, rawReverbDecay = nullptr, rawReverbPredelay = nullptr;
    Raw rawDelayPlace = nullptr, rawReverbPlace = nullptr, rawReverbHpfHz = nullptr;
    Raw rawPackLevelComp = nullptr, rawPreampGain = nullptr;

    // The bass chain, or another chain with the guitar compressor.
    Raw rawComp = nullptr, rawCompAttack = nullptr, rawCompRelease = nullptr, rawCompCharacter = nullptr;
    Raw rawCompRatio = nullptr, rawCompThreshold = nullptr;

    // The bass chain.
    Raw rawAmpBlendWet = nullptr, rawAmpBlendHz = nullptr, rawAmpBlendInvert = nullptr, rawCabMix = nullptr;
    Raw rawBassHpf = nullptr, rawBassHpfHz4 = nullptr, rawBassHpfHz5 = nullptr;
    Raw rawBassLpf = nullptr, rawBassLpfHzFingers = nullptr, rawBassLpfHzSlap = nullptr;
    Raw rawOctave = nullptr, rawOctaveToneHz = nullptr;
    Raw rawFilter = nullptr, rawFilterMode = nullptr, rawFilterDirection = nullptr, rawFilterResonance = nullptr;
    Raw rawFilterRange = nullptr, rawFilterKeepLows = nullptr, rawFilterKeepHz = nullptr, rawFilterReleaseMs = nullptr;
    Raw rawChorus = nullptr, rawChorusRateHz = nullptr, rawChorusCrossoverHz = nullptr;
    Raw rawBassHpfOn = nullptr, rawBassLpfOn = nullptr;

    // Another chain with the guitar drive.
    Raw rawDriveGain = nullptr, rawDriveTone = nullptr, rawDriveVolume = nullptr;

    // Looks every pointer up for the product's chain; without a tuner switch the TUNER row has
    // no on pointer (the block counts as always on).
    void bind (juce::AudioProcessorValueTreeState& parameters, const Product& product);
};
} // namespace kestruneamp
