#pragma once

#include "capture/Alignment.h"
#include "capture/BandMailbox.h"
#include "capture/BandRunner.h"
#include "capture/BiquadChain.h"
#include "capture/CleanBlend.h"
#include "capture/DelayTable.h"
#include "capture/NamStage.h"
#include "capture/RigGainPlan.h"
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
#include <mutex>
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
// The message thread (the captured block and the processor's selection sync) applies the unit and
// its values here; the host's preparation may run on a thread of its own (plug-in hosts activate
// there), never at the same time (the message side's lock). The audio thread's process step reads
// only the hand-over cells and what the band mailboxes, convolvers and the live delay table hand
// over. Plain values cross as relaxed atomics, taken at the next block; the live stages and the
// delay table are exchanged sequentially consistently and retired against the process count; the
// unit filters' version moves after the filter cells it announces. The audio thread never locks.
// The player has no base class and no virtual operations.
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
    static constexpr int pre = 0;
    static constexpr int post = 1;

    // One distinct capture file of the unit; a model id is its index plus 1, 0 means none.
    struct Model
    {
        std::string key;
        std::shared_ptr<const std::vector<std::byte>> bytes; // filled by the loader
    };

    // One capture load, everything a pool worker needs by value.
    struct LoadJob
    {
        std::int32_t slot = 0;
        std::uint64_t model = 0;                             // counted from 1
        std::string key;                                     // the capture's file name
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

    // The host setup of the last prepare: written by prepare with the audio stopped, read by both
    // threads (the message thread under the message side's lock).
    struct HostSetup
    {
        double hostRate = 48000.0;
        int maxBlock = 0;
        int channels = 1;
        bool prepared = false;
        std::int64_t crossfadeSamples = 720; // 15 ms: stage switches, filter hand-overs and the captured block's unit crossfade
        double previousRate = 0.0;           // the rate the slots' delays were last scaled for
    };

    // The applied unit and what loading it derived; message thread.
    struct AppliedUnit
    {
        RigUnit unit; // of kind other while nothing is applied
        ReadFile readFile;
        bool active = false;            // a nam unit is applied; setters do nothing otherwise
        std::uint64_t generation = 0;   // incremented by every unload
        std::string unitKey;            // "rig:" and the rig id, or "load:" and the generation
        std::vector<Model> models;      // one per distinct capture file
        std::vector<int> modelOfFile;   // per unit file, its index in models
        std::vector<double> modelRates; // per model, its rate when it last went live; NaN before
    };

    // The current value of every control, section and blend of the unit, the gain dial, the plan
    // of captures along it and the shape of its crossfade; message thread.
    struct ControlValues
    {
        TextMap settings; // control name to current value text
        std::string gainControl;
        int gainSweep = 0;
        double gainValue = 0.0;
        TextMap sectionValues;
        TextMap blendValues;
        GainPlan gainPlan;
        double crossover = 0.5;           // where between two captures the mix is one half
        double crossfadeWidth = 1.0;      // fraction of the gap the crossfade spans; 0 switches hard
        double overshootDbPerStep = 0.05; // level per dial step beyond the outermost capture
    };

    // The unit files the gain plan puts in slot A and B (-1 none), their dial positions, the mix
    // from A to B and the files' input levels; message thread.
    struct StagePair
    {
        int fileA = -1;
        int fileB = -1;
        double mixToB = 0.0;
        double positionA = 0.0;
        double positionB = 0.0;
        double inputDbA = 0.0;
        double inputDbB = 0.0;
    };

    // What the unit's sections and blend were designed into, pre and post; message thread. The amp
    // panel draws the unit's tone curve from the curves and the band coefficients.
    struct ToneFilters
    {
        std::vector<double> curveFrequencies;              // 121 points, 20 Hz to 20 kHz
        std::array<std::vector<double>, 2> sectionCurveDb; // empty when no section contributes
        std::array<std::vector<float>, 2> sectionFir;
        std::vector<float> blendFir;
        std::array<std::vector<Biquad>, 2> bandCoefficients;
        int droppedBands = 0; // of the last band rebuild, for want of room
    };

    // The delay table last built and the replaced ones, each with the process count read after it
    // was replaced, until the audio thread has provably left it; message thread.
    struct DelayTables
    {
        std::unique_ptr<DelayTable> built;
        std::vector<std::pair<std::unique_ptr<DelayTable>, std::uint64_t>> retired;
    };

    // What the message thread and the audio thread hand each other; any thread (atomic). The audio
    // step reads the plain values once per chunk.
    struct HandOver
    {
        // The stage each slot plays: exchanged by the message thread, loaded by the audio thread.
        std::array<std::atomic<nam::NamStage*>, 2> live;
        std::atomic<std::uint64_t> processCount { 0 }; // incremented by every process call

        // What the message thread wants played.
        struct Wanted
        {
            std::atomic<std::uint64_t> modelA { 0 }; // model id wanted in slot A, 0 none
            std::atomic<std::uint64_t> modelB { 0 };
            std::atomic<float> position { 0.0f }; // crossfade from slot A (0) to slot B (1)
            // Per slot: low 32 bits the model delay in samples, high 32 bits the model id it is for.
            std::array<std::atomic<std::uint64_t>, 2> slotDelay;
        } wanted;

        // Levels the audio thread smooths towards.
        struct Levels
        {
            std::atomic<float> inputLevel { 1.0f }; // the unit's input level
            std::atomic<float> outputLevel { 1.0f };
            std::atomic<float> positionTrim { 1.0f };      // level beyond the outermost capture
            std::array<std::atomic<float>, 2> captureTrim; // input level of the capture in slot A and B
            std::atomic<bool> captureTrimOn { true };      // written by the render chain every block
            std::atomic<float> blendDryGain { 0.0f };      // -4..4; negative inverts the dry path
            std::atomic<float> blendWetGain { 1.0f };      // 0..4
            std::atomic<bool> loudnessOn { true };         // passed to every stage's process call
        } levels;

        // The unit's filters: its high-pass and low-pass (corner, 0 off; order 1..8; placement 0
        // off, 1 pre, 2 post), whose version moves after every change, and the switches of the
        // section and blend convolvers.
        struct Filters
        {
            struct Unit
            {
                std::atomic<double> hz { 0.0 };
                std::atomic<std::int32_t> order { 0 };
                std::atomic<std::int32_t> place { 0 };
            };

            Unit highPass;
            Unit lowPass;
            std::atomic<std::int32_t> version { 0 };
            std::array<std::atomic<bool>, 2> curveBypass; // pre, post: no section FIR is loaded
            std::atomic<bool> blendOn { false };
            std::atomic<bool> blendFilterBypass { true };
        } filters;

        std::array<BandMailbox, 2> bandMailboxes; // pre, post
        std::atomic<DelayTable*> liveDelayTable { nullptr };

        // The install hand-over: the message thread writes the fields and the live stage, then sets
        // pending; the audio thread takes it by exchange and only then reads them.
        struct Install
        {
            std::atomic<bool> pending { false };
            std::atomic<std::int32_t> slot { 0 }; // its lowest bit names the slot
            std::atomic<std::uint64_t> model { 0 };
            std::atomic<std::int64_t> prewarm { 0 }; // host samples of warm-up
            std::atomic<std::int32_t> delay { 0 };   // model delay, samples
        } install;

        // The load mailbox: request is (model << 1) | slot, written by the audio thread only while
        // it reads 0 and cleared by the message thread once served; failed is slot + 1 whose
        // requested model failed, taken by the audio thread by exchange.
        struct Load
        {
            std::atomic<std::uint64_t> request { 0 };
            std::atomic<std::int32_t> failed { 0 };
        } load;

        std::atomic<bool> resetRequested { false }; // raised by unload: drop all slot state
        std::atomic<float> shownMix { 0.0f };       // written by the audio thread: the mix after each chunk
    };

    RigPlayer();
    ~RigPlayer();

    RigPlayer (const RigPlayer&) = delete;
    RigPlayer& operator= (const RigPlayer&) = delete;

    // ---- Host setup (any thread, with the audio stopped) ----------------------------------------
    // Sizes the stages, the filter convolvers, the dry delay, the clean blend and the working
    // buffers for the host; a rate that is not a positive number counts as 48000. Only one or two
    // channels are played: any other count, a rate above 3 MHz or a convolver that cannot be
    // prepared leaves the player unprepared, and process then leaves the audio untouched. Then
    // rebuilds what depends on the rate, and the delay table.
    void prepare (double sampleRate, int maxBlockSize, int channelCount);
    // Forgets the audio history (delay lines, bands, the clean blend, working buffers); slots,
    // live stages and configuration stay.
    void reset() noexcept;
    // After the rate changed: the slots' delays, warm-ups and park counts rescaled and taken at once.
    // Audio stopped.
    void updateDelays();

    // ---- Audio thread --------------------------------------------------------------------------
    // Plays one sub-block in place through the unit's filters, the two model slots, the unit blend
    // and the clean blend; any length, cut into chunks of at most the prepared block. Never
    // allocates, locks or waits.
    void process (float* const* channelData, int numChannels, int numSamples) noexcept;
    // Written by the render chain before every block: whether the captures' own input levels apply.
    void setLevelCompensation (bool on) noexcept;
    // In place of process for a player that is not heard: moves its process counts on, so that the
    // message thread frees what it retired, and touches no audio.
    void idle() noexcept;
    // The slots play, warmed up and at full level, each capture the gain position lets be heard
    // in the share it asks for (a capture wanted in both slots plays as well from either); or no
    // capture can be heard (none wanted); or one failed to load and no load is still out; or the
    // player is not prepared. What the audio thread's last chunk left; audio thread.
    bool settled() const noexcept;

    // ---- The unit (message thread) -------------------------------------------------------------
    // Unloads, then applies a nam unit with its device reader and its captures' alignment:
    // controls at their defaults, the gain control and its plan, sections and blends at their
    // defaults, the delay table, the filters (when prepared) and the settings.
    void loadUnit (const RigUnit& unitToPlay, ReadFile reader, Alignment unitAlignment);
    // Back to holding no unit; prepared state, own stages and convolvers survive.
    void unload();
    // A player about to play the unit selected after another player's: it continues the other's
    // unit count (so that unit keys stay unique across players) and its alignment carry.
    void takeOverFrom (const RigPlayer& previous);
    // The unit's high-pass and low-pass descriptions into the filter cells; off for anything not
    // exactly valid, and for a unit that is not nam.
    void applyUnitFilters();
    // Copies of the applied unit's tone sections in the unit's order.
    std::vector<Section> allSections() const;

    // ---- Values (message thread) ---------------------------------------------------------------
    // Set the gain control, a stepped control, a section or a blend; false for a name the unit
    // does not have, a value it cannot take, and while no unit is applied.
    bool setControlValue (const std::string& name, double value);
    bool setControlText (const std::string& name, const std::string& text);
    // Gains, the gain plan, the stage pair, the wanted models and their delays from the current
    // values.
    void applySettings();
    // The amp block's smooth switch: on, neighbouring captures crossfade over the whole gap
    // between them; off, they switch hard half way. The settings follow while a unit is applied.
    void setSmoothing (bool smooth);

    // ---- Filters (message thread) --------------------------------------------------------------
    // The bands of every band section of a placement, posted to the audio thread.
    void rebuildBands (int placement);
    // The summed measured curves of a placement as a minimum-phase FIR.
    void rebuildSectionCurves (int placement);
    // The blend's dry-path FIR and its gains.
    void rebuildBlendFilter();
    // The clean blend's share of the clean signal (0..1) and its crossover (20000 or more: the
    // whole band), taken by the audio thread at its next block; any thread (atomic).
    void setCleanShare (float share) noexcept;
    void setCleanSplitHz (float hz) noexcept;

    // ---- Model loading (message thread, and the capture pool's worker) ------------------------
    // The load request the audio thread posted, as a job; nothing while a job is out, no unit is
    // applied or nothing is asked. A request for a model the unit does not have fails for its
    // slot at once.
    std::optional<LoadJob> takeLoadJob();
    // Pool worker: reads the capture when the job carries no bytes and builds its model slot.
    // Touches no player state.
    static Loaded runLoadJob (LoadJob&& job);
    // Installs a finished load and makes it live, or fails its slot; a result of an earlier unit
    // is dropped.
    void onLoaded (Loaded&& result);
    // The stage becomes the slot's live stage, and the switch (warm-up and alignment delay) is
    // handed to the audio thread.
    void makeLive (int slot, nam::NamStage& stage, std::uint64_t model);
    // A load job is out and its result not yet handled.
    bool loadInFlight() const noexcept { return jobOut; }
    // Frees what the audio thread has provably left (the stages' retired model slots and the
    // replaced delay tables) and finishes the filter responses staged on the convolvers.
    void collectGarbage();

    // ---- Alignment and model delays (message thread) -------------------------------------------
    // The applied unit's alignment: declared, then with measured fits merged in.
    const Alignment& alignment() const noexcept { return aligned; }
    // A measured alignment replaces the applied one: the lag offset is carried over (as from
    // fits), the slots' delays are published again while a unit is applied, and the delay table
    // is rebuilt.
    void replaceAlignment (Alignment next);
    // The delay, 0..128 host samples, that lines a model as the stage plays it up with the
    // slowest model of the unit.
    std::uint32_t delayOfModel (std::uint64_t model, const nam::NamStage& stage) const;
    static double delayFromLags (const std::map<std::string, int>& lags, const std::string& key, const RateOf& rateOf, double rate);
    // Fills the delay table in place, or publishes a larger one and retires the old.
    void rebuildDelayTable();

    // ---- What the editors and the selection read (message thread) -----------------------------
    const HostSetup& hostSetup() const noexcept { return host; }
    const AppliedUnit& appliedUnit() const noexcept { return applied; }
    const ControlValues& controlValues() const noexcept { return values; }
    const StagePair& stagePair() const noexcept { return pair; }
    const ToneFilters& toneFilters() const noexcept { return tone; }
    // The stage that plays in a slot (0 A, 1 B) now; any thread.
    const nam::NamStage& liveStage (int slot) const noexcept { return *cells.live[static_cast<std::size_t> (slot & 1)].load(); }
    // The mix between the slots after the audio thread's last chunk (above 0.5: slot B dominates);
    // any thread.
    float shownMix() const noexcept { return cells.shownMix.load (std::memory_order_relaxed); }

    // ---- Observation, for tests and diagnostics ------------------------------------------------
    const HandOver& handOver() const noexcept { return cells; }
    const AlignmentCarry& alignmentCarry() const noexcept { return carried; }
    const DelayTables& delayTables() const noexcept { return tables; }
    const nam::NamStage& ownStage (int slot) const noexcept { return stages[static_cast<std::size_t> (slot & 1)]; }
    const CleanBlend& cleanBlend() const noexcept { return clean; }
    // Audio thread, or any thread while no process call runs.
    const SlotStates& slotStates() const noexcept { return slots; }
    const DelayLine& slotDelayLine (int slot) const noexcept { return slotDelays[static_cast<std::size_t> (slot & 1)]; }

    // ---- The audio thread's side of the load hand-over --------------------------------------
    // Used by the process step; public so that tests and benchmarks can stand in for the audio
    // thread. Posts a request for a model in a slot, only while no request is posted.
    bool postLoadRequest (std::uint64_t model, int slot) noexcept;
    // Takes the failed-slot cell: slot + 1 whose requested model failed, 0 for none.
    std::int32_t takeLoadFailed() noexcept;
    // Takes the install hand-over's pending flag; its fields are valid once it was set.
    bool takePendingInstall() noexcept;

    // ---- Test seams: the message thread's side, by hand --------------------------------------
    // Publishes a slot's (model, delay) word as the selection does.
    void publishSlotDelay (int slot, std::uint64_t model, std::uint32_t delay) noexcept;
    // A placement's band hand-over, for tests that post or take band sets themselves.
    BandMailbox& bandMailbox (int placement) noexcept { return cells.bandMailboxes[static_cast<std::size_t> (placement & 1)]; }
    // The carried alignment state an earlier history of selections would have left.
    void setAlignmentCarry (AlignmentCarry state) { carried = std::move (state); }

private:
    struct Gains
    {
        GainGlide input, output, position, blendDry, blendWet;
        std::array<GainGlide, 2> capture;
    };

    // The unit's high-pass and low-pass as the audio thread runs them, and the filter version it
    // designed them for.
    struct UnitFilterState
    {
        BiquadChain highPass;
        BiquadChain lowPass;
        std::int32_t seen = 0;
        bool dirty = true;
    };

    // The dry copy's delay line: a ring of channels × length, so that the dry copy plays in time
    // with the slower of the two live models.
    struct DryDelay
    {
        std::vector<float> ring;
        std::int32_t length = 1;
        std::int32_t write = 0;
    };

    // An unload drops the old unit's slots at once; what each channel last played ramps from
    // there to zero over length, added to the output, so that the change has no step.
    struct FadeOut
    {
        std::array<float, 2> lastOutput {};
        std::array<float, 2> from {};
        std::int32_t left = 0;
        std::int32_t length = 240; // 5 ms
    };

    // Message thread.
    // What depends on one section's value: its bands or its measured curve.
    void rebuildSection (const Section& section);
    // Frees the retired delay tables the audio thread has provably left.
    void freeRetiredDelayTables();
    // The (model, delay) word of each slot for the models now wanted.
    void publishSlotDelays();
    void rebuildFilters();
    void applyUnitGains();
    void setBlendGains();
    void handOverFir (int convolver, const std::vector<float>& taps, std::atomic<bool>& bypass);
    std::int64_t warmupLength (const nam::NamStage& stage) const noexcept;

    // Audio thread.
    void processChunk (float* const* hostChannels, int numChannels, int offset, int n) noexcept;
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

    // ---- Message side ----------------------------------------------------------------------------
    // The hand-off between the message thread and a preparation on a host's thread: prepare holds
    // it throughout, and so does every message-side operation that touches or reads what prepare
    // does (the host setup, the applied unit and its values, the stages' pending slots and retire
    // lists, the filters staged on the convolvers, the delay tables). Everything in this section
    // is thus touched by one thread at a time. Recursive, as the operations call each other; the
    // audio thread never takes it.
    std::recursive_mutex messageSide;
    using MessageSideLock = std::lock_guard<std::recursive_mutex>;

    HostSetup host;
    AppliedUnit applied;
    ControlValues values;
    StagePair pair;
    Alignment aligned;
    AlignmentCarry carried;
    ToneFilters tone;
    DelayTables tables;
    bool jobOut = false; // a load job is out and its result not yet handled

    // The player's own stages of slot A and B; the audio thread plays the ones live points at.
    std::array<nam::NamStage, 2> stages;

    // ---- Any thread (atomic) -------------------------------------------------------------------
    HandOver cells;

    // Mixes the clean bass under the models below a crossover; its amount and crossover are any
    // thread (atomic), written by the processor's amp-blend update, the rest is the audio thread's.
    CleanBlend clean;

    // [0] pre section FIR, [1] post section FIR, [2] blend FIR: built here, run by the audio thread.
    std::array<kestruneamp::PartitionedConvolver, 3> convolvers;

    // ---- Audio thread (and preparation, with the audio stopped) --------------------------------
    SlotStates slots;
    std::array<std::uint32_t, 2> appliedDelay {}; // the delay word's low half last taken over
    std::array<DelayLine, 2> slotDelays;          // keeps each slot in time with the slowest model
    std::int32_t delayRamp = 480;
    UnitFilterState unitFilters;
    std::array<BandRunner, 2> bandRunners; // pre, post
    Gains gains;
    DryDelay dry;
    std::array<std::vector<float>, 2> dryCopy;
    std::array<std::vector<float>, 2> slotOne;
    std::array<std::vector<float>, 2> silence;
    FadeOut fade;
    std::int32_t lastChannels = 0;
};

// A level in dB as a linear gain; within 0.0005 dB of 0 it is exactly 1, so that a level written
// as 0 dB costs the audio thread no multiply.
float levelGain (double db);
} // namespace wendmark::rigplayer
