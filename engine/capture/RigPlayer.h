#pragma once

#include "capture/Alignment.h"
#include "capture/BandMailbox.h"
#include "capture/BandRunner.h"
#include "capture/BiquadChain.h"
#include "capture/CleanBlend.h"
#include "capture/DelayTable.h"
#include "capture/NamStage.h"
#include "capture/RigRecords.h"
#include "capture/RigSlots.h"

#include "chain/PartitionedConvolver.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wendmark::rigplayer
{
// Plays one captured rig unit: a nam unit of a device's rig description, whose capture files are
// neural captures taken at different settings of the real device's controls. The gain control
// places the captures along a dial and crossfades the two neighbours of the gain position through
// two neural stages (slot A and slot B); every other control selects the captures whose recorded
// settings match. The unit's tone sections become EQ bands and minimum-phase FIR filters, its
// blend a filtered dry path with its own gains, and the captures' alignment a delay table.
//
// The message thread (the captured block, the processor's prepare and selection sync) applies the
// unit and its values here; the audio thread's process step reads only the cells marked "any
// thread (atomic)" and what the band mailboxes, convolvers and the live delay table hand over.
// Plain values cross as relaxed atomics, taken at the next block; the live stages and the delay
// table are exchanged sequentially consistently and retired against processCount; filterVersion
// moves after the filter cells it announces. Nothing locks. The player has no base class and no
// virtual operations.
class RigPlayer
{
public:
    using BiquadChain = rigplayer::BiquadChain;
    using BandSet = rigplayer::BandSet;
    using DelayLine = rigplayer::DelayLine;
    using Slot = rigplayer::RigSlot;
    using ReadFile = std::function<std::vector<std::byte> (const std::string&)>;
    using RateOf = std::function<double (const std::string&)>;

    static constexpr std::int32_t maxDelay = 2048; // largest lag the delay table holds, samples
    static constexpr std::uint32_t maxModelDelay = 128;
    static constexpr int firLength = 1024;
    static constexpr int pre = 0;
    static constexpr int post = 1;

    // One distinct capture file of the unit; a model id is its index plus 1, 0 means none.
    struct Model
    {
        std::string key;
        std::shared_ptr<const std::vector<std::byte>> bytes; // filled by the loader
    };

    // The captures along the gain dial for the current settings, and the pair around a value.
    struct GainPlan
    {
        struct Entry
        {
            int file = -1;
            double position = 0.0;
        };

        std::vector<Entry> entries; // ascending position
        int loIndex = -1;
        int hiIndex = -1;
        double indexFraction = 0.0;
        double indexOvershootDb = 0.0;
        int loFile = -1;
        int hiFile = -1;
        double fraction = 0.0;
        double overshootDb = 0.0;
        double value = 0.0;
    };

    // One capture load, everything a pool worker needs by value.
    struct LoadJob
    {
        std::int32_t slot = 0;
        std::uint64_t model = 0; // counted from 1
        std::string key;         // the capture's file name
        std::shared_ptr<const std::vector<std::byte>> bytes; // read by an earlier load, or empty
        ReadFile readFile;
        double hostRate = 48000.0;
        std::int32_t maxBlock = 512;
        std::int32_t channels = 2;
        std::uint64_t generation = 0; // the unit the job was taken for
    };

    // A finished load: the job's fields and what the worker built from them.
    struct Loaded : LoadJob
    {
        std::shared_ptr<const std::vector<std::byte>> readBytes; // what the model was built from
        bool bytesRead = false;                                  // readBytes came from readFile in this job
        nam::NamStage::PreparedHandle prepared;                  // empty when nothing could be built
    };

    RigPlayer();
    ~RigPlayer();

    RigPlayer (const RigPlayer&) = delete;
    RigPlayer& operator= (const RigPlayer&) = delete;

    // Message thread, audio stopped. Sizes the stages, the filter convolvers, the dry delay, the
    // clean blend and the working buffers for the host; a rate that is not a positive number
    // counts as 48000. Only one or two channels are played: any other count, a rate above 3 MHz
    // or a convolver that cannot be prepared leaves the player unprepared, and process then
    // leaves the audio untouched. Then rebuilds what depends on the rate.
    void prepare (double sampleRate, int maxBlockSize, int channelCount);
    // Message thread, audio stopped. Forgets the audio history (delay lines, bands, the clean
    // blend, working buffers); slots, live stages and configuration stay.
    void reset() noexcept;
    // Message thread, audio stopped, after the rate changed: the slots' delays, warm-ups and park
    // counts rescaled and taken at once.
    void updateDelays();
    // Host samples a live stage plays after its install before its output may be heard: its
    // prewarm at the host rate, its latency and one block; 0 for a stage without prewarm.
    std::int64_t warmupLength (const nam::NamStage& stage) const noexcept;

    // Audio thread. Plays one sub-block in place through the unit's filters, the two model slots,
    // the unit blend and the clean blend; any length, cut into chunks of at most the prepared
    // block. Never allocates, locks or waits.
    void process (float* const* channelData, int numChannels, int numSamples) noexcept;

    // Message thread. Unloads, then applies a nam unit with its device reader and its captures'
    // alignment: controls at their defaults, the gain control and its plan, sections and blends
    // at their defaults, the delay table, the filters (when prepared) and the settings.
    void loadUnit (const RigUnit& unitToPlay, ReadFile reader, Alignment unitAlignment);
    // Message thread. Back to holding no unit; prepared state, own stages and convolvers survive.
    void unload();
    // Message thread. The unit's high-pass and low-pass descriptions into the filter cells; off for
    // anything not exactly valid, and for a unit that is not nam.
    void applyUnitFilters();

    // Message thread. Set the gain control, a stepped control, a section or a blend; false for a
    // name the unit does not have, a value it cannot take, and while no unit is applied.
    bool setControlValue (const std::string& name, double value);
    bool setControlText (const std::string& name, const std::string& text);
    // Message thread. Gains, the gain plan, the stage pair, the wanted models and their delays
    // from the current values.
    void applySettings();

    // Message thread. The load request the audio thread posted, as a job; nothing while a job is
    // out, no unit is applied or nothing is asked. A request for a model the unit does not have
    // fails for its slot at once.
    std::optional<LoadJob> takeLoadJob();
    // Pool worker: reads the capture when the job carries no bytes and builds its model slot.
    // Touches no player state.
    static Loaded runLoadJob (LoadJob&& job);
    // Message thread: installs a finished load and makes it live, or fails its slot; a result
    // of an earlier unit is dropped.
    void onLoaded (Loaded&& result);
    // Message thread: the stage becomes the slot's live stage, and the switch (warm-up and
    // alignment delay) is handed to the audio thread.
    void makeLive (int slot, nam::NamStage& stage, std::uint64_t model);

    // Message thread: keeps lagOffset meaningful when the alignment is replaced, by a selection
    // or by arriving fits. The caller stores the new alignment itself.
    void carryAlignment (const Alignment& next, bool fromSelection);

    // Copies of the applied unit's tone sections in the unit's order.
    std::vector<Section> allSections() const;

    // Switches one control to a value and picks the capture that fits best; settings become that
    // capture's. Null, with settings as they were, when no capture has that value.
    static const CaptureFile* matchFile (const RigUnit& unit, TextMap& settings, const std::string& control, const std::string& text);
    static GainPlan planGain (const RigUnit& unit, const TextMap& settings, const std::string& gainControlName, double value,
                              double crossoverPoint, double width, double overshootPerStep);

    // Message thread. What depends on one section's value: its bands or its measured curve.
    void rebuildSection (const Section& section);
    // Message thread. The bands of every band section of a placement, posted to the audio thread.
    void rebuildBands (int placement);
    // Message thread. The summed measured curves of a placement as a minimum-phase FIR.
    void rebuildSectionCurves (int placement);
    // Message thread. The blend's dry-path FIR and its gains.
    void rebuildBlendFilter();
    // firLength taps whose magnitude follows the curve (dB at the given frequencies) at the rate;
    // empty when the curve is flat within 0.05 dB or cannot be used.
    static std::vector<float> designMinimumPhaseFir (const std::vector<double>& curveDb, const std::vector<double>& frequencies,
                                                      double rate);

    // Message thread. The delay, 0..128 host samples, that lines a model as the stage plays it up
    // with the slowest model of the unit.
    std::uint32_t delayOfModel (std::uint64_t model, const nam::NamStage& stage) const;
    static double delayFromLags (const std::map<std::string, int>& lags, const std::string& key, const RateOf& rateOf, double rate);
    // Message thread. Fills the delay table in place, or publishes a larger one and retires the old.
    void rebuildDelayTable();
    // Message thread. Frees the retired tables the audio thread has provably left.
    void freeRetiredDelayTables();
    // Message thread. The (model, delay) word of each slot for the models now wanted.
    void publishSlotDelays();

    // ---- Message thread ------------------------------------------------------------------------
    std::vector<Model> models;
    std::uint64_t generation = 0; // incremented by every unload
    std::vector<int> modelOfFile; // per unit file, its index in models
    RigUnit unit;                 // of kind other while nothing is applied
    ReadFile readFile;
    bool active = false; // a nam unit is applied; setters do nothing otherwise
    TextMap settings;    // control name to current value text
    std::string gainControl;
    int gainSweep = 0;
    double gainValue = 0.0;
    TextMap sectionValues;
    TextMap blendValues;
    GainPlan gainPlan;
    int fileA = -1;
    int fileB = -1;
    double mixToB = 0.0;
    double positionA = 0.0;
    double positionB = 0.0;
    double inputDbA = 0.0;
    double inputDbB = 0.0;
    double crossover = 0.5;         // where between two captures the mix is one half
    double crossfadeWidth = 1.0;    // fraction of the gap the crossfade spans; 0 switches hard
    double overshootDbPerStep = 0.05; // level per dial step beyond the outermost capture
    Alignment alignment;
    int droppedBands = 0;
    std::vector<double> curveFrequencies; // 121 points, 20 Hz to 20 kHz
    std::array<std::vector<double>, 2> sectionCurveDb;
    std::array<std::vector<float>, 2> sectionFir;
    std::vector<float> blendFir;
    std::array<std::vector<Biquad>, 2> bandCoefficients;
    double hostRate = 48000.0;
    int maxBlock = 0;
    int channels = 1;
    bool prepared = false;
    std::int64_t crossfadeSamples = 720; // 15 ms: stage switches and filter hand-overs
    int lagOffset = 0;
    std::string unitKey;
    std::vector<double> modelRates; // per model, its rate when it last went live; NaN before
    std::string carriedKey; // what carryAlignment last saw: unit key, reference and lags
    std::string carriedReference;
    std::map<std::string, int> carriedLags;
    bool loadInFlight = false; // a load job is out and its result not yet handled
    std::unique_ptr<DelayTable> delayTable;
    std::vector<std::pair<std::unique_ptr<DelayTable>, std::uint64_t>> retiredDelayTables;

    // The player's own stages of slot A and B; the audio thread plays the ones live points at.
    std::array<nam::NamStage, 2> stages;

    // ---- Any thread (atomic): written by the message thread, read by the audio thread ----------
    std::array<std::atomic<nam::NamStage*>, 2> live;
    std::atomic<std::uint64_t> processCount { 0 }; // incremented by every process call
    std::atomic<std::uint64_t> modelA { 0 };       // model id wanted in slot A, 0 none
    std::atomic<std::uint64_t> modelB { 0 };
    std::atomic<float> position { 0.0f };          // crossfade from slot A (0) to slot B (1)
    std::atomic<float> inputLevel { 1.0f };        // the unit's input level
    std::atomic<float> outputLevel { 1.0f };
    std::atomic<float> positionTrim { 1.0f };      // level beyond the outermost capture
    std::array<std::atomic<float>, 2> captureTrim; // input level of the capture in slot A and B
    std::atomic<bool> captureTrimOn { true };      // written by the render chain every block
    std::atomic<bool> preCurveBypass { true };     // no pre section FIR is loaded
    std::atomic<bool> postCurveBypass { true };
    std::atomic<bool> blendOn { false };
    std::atomic<bool> blendFilterBypass { true };
    std::atomic<float> blendDryGain { 0.0f }; // -4..4; negative inverts the dry path
    std::atomic<float> blendWetGain { 1.0f }; // 0..4
    // Per slot: low 32 bits the model delay in samples, high 32 bits the model id it is for.
    std::array<std::atomic<std::uint64_t>, 2> slotDelay;
    // The unit's high-pass and low-pass: corner (0 off), order 1..8, placement 0 off, 1 pre,
    // 2 post; filterVersion moves after every change.
    std::atomic<double> highPassHz { 0.0 };
    std::atomic<std::int32_t> highPassOrder { 0 };
    std::atomic<std::int32_t> highPassPlace { 0 };
    std::atomic<double> lowPassHz { 0.0 };
    std::atomic<std::int32_t> lowPassOrder { 0 };
    std::atomic<std::int32_t> lowPassPlace { 0 };
    std::atomic<std::int32_t> filterVersion { 0 };
    std::array<BandMailbox, 2> bandMailboxes; // pre, post
    std::atomic<DelayTable*> liveDelayTable { nullptr };

    // The install hand-over: the message thread writes the install fields and the live stage,
    // then sets installPending; the audio thread takes it by exchange and only then reads them.
    std::atomic<bool> installPending { false };
    std::atomic<std::int32_t> installSlot { 0 };     // its lowest bit names the slot
    std::atomic<std::uint64_t> installModel { 0 };
    std::atomic<std::int64_t> installPrewarm { 0 };  // host samples of warm-up
    std::atomic<std::int32_t> installDelay { 0 };    // model delay, samples
    // (model << 1) | slot: written by the audio thread only while it reads 0, cleared by the
    // message thread once served.
    std::atomic<std::uint64_t> loadRequest { 0 };
    std::atomic<std::int32_t> loadFailed { 0 };      // slot + 1 whose requested model failed
    std::atomic<bool> resetRequested { false };      // raised by unload: drop all slot state
    std::atomic<float> shownMix { 0.0f };            // written by the audio thread: the mix after each chunk
    std::atomic<bool> loudnessOn { true };           // passed to every stage's process call

    // Mixes the clean bass under the models below a crossover; its amount and crossover are
    // written by the processor's amp-blend update.
    CleanBlend cleanBlend;

    // ---- Audio thread (and preparation, with the audio stopped) --------------------------------
    SlotStates slotStates;
    std::array<std::uint32_t, 2> appliedDelay {}; // the delay word's low half last taken over
    std::array<DelayLine, 2> slotDelays;          // keeps each slot in time with the slowest model
    BiquadChain highPassChain;
    BiquadChain lowPassChain;
    std::int32_t filterSeen = 0;
    bool filterDirty = true;
    std::array<BandRunner, 2> bandRunners; // pre, post
    std::int32_t lastChannels = 0;
    std::int64_t parkHold = 96000;
    std::int32_t delayRamp = 480;
    std::int32_t dryLength = 1;
    std::int32_t fadeOutLength = 240; // 5 ms: what an unload's last output fades to silence over

    // [0] pre section FIR, [1] post section FIR, [2] blend FIR: built here, run by the audio thread.
    std::array<kestruneamp::PartitionedConvolver, 3> convolvers;

    std::atomic<bool>& curveBypass (int placement) noexcept { return placement == pre ? preCurveBypass : postCurveBypass; }

private:
    struct Gains
    {
        GainGlide input, output, position, blendDry, blendWet;
        std::array<GainGlide, 2> capture;
    };

    void processChunk (float* const* host, int numChannels, int offset, int n) noexcept;
    void redesignUnitFilters() noexcept;
    void runUnitFilters (int placement, float* const* channelData, int numChannels, int n) noexcept;
    void delayDryCopy (int n) noexcept;
    void takeInstall() noexcept;
    void parkSlots (const SlotMixStep& step) noexcept;
    void updateSlotDelay (int slot, const SlotMixStep& step) noexcept;
    void playSlots (float* const* channelData, int numChannels, int n, const SlotMixStep& step) noexcept;
    void blendUnit (float* const* channelData, int n) noexcept;
    void applyGain (const GainStep& gain, float* const* channelData, int count, int n) noexcept;
    void fadeOut (float* const* channelData, int numChannels, int n) noexcept;

    Gains gains;
    std::array<std::vector<float>, 2> dryCopy;
    std::array<std::vector<float>, 2> slotOne;
    std::array<std::vector<float>, 2> silence;
    std::vector<float> dryRing; // channels × dryLength
    std::int32_t dryWrite = 0;
    // An unload drops the old unit's slots at once; what each channel last played ramps from
    // there to zero over fadeOutLength, added to the output, so that the change has no step.
    std::array<float, 2> lastOutput {};
    std::array<float, 2> fadeFrom {};
    std::int32_t fadeLeft = 0;
    double previousRate = 0.0; // message thread: the rate the delays were last scaled for

    // Section curves and bands of both placements, then the blend filter.
    void rebuildFilters();
    void applyUnitGains();
    void setBlendGains();
    void handOverFir (int convolver, const std::vector<float>& taps, std::atomic<bool>& bypass);
};

// A level in dB as a linear gain; within 0.0005 dB of 0 it is exactly 1, so that a level written
// as 0 dB costs the audio thread no multiply.
float levelGain (double db);
} // namespace wendmark::rigplayer
