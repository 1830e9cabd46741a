#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace wendmark::nam
{
// The neural stage: plays one neural capture on one or two channels, converting the host rate to
// the model rate and back when they differ, reporting the latency that adds, and levelling every
// capture to one loudness (-18 dB plus the caller's trim).
//
// A capture is built into a model slot off the audio thread (prepareModel, any thread), handed to
// the controlling thread as an owning handle and installed there; install publishes it to the
// processing thread by one atomic exchange. A replaced slot waits on a retire list of 64 entries
// until the processing thread's call counter has moved past the moment it was replaced, and is
// then freed on the controlling thread: process never frees, allocates, locks or waits.
//
// Threads: the controlling thread (the message thread for the rig player's stages) runs
// everything but process and prepareModel; the processing thread (the audio thread) runs process
// only, never two calls at once. prepare and reset run while the audio thread is not processing
// this stage; prepare may run on another thread than the controlling one (a host's activation),
// as long as its owner keeps the two from running at once (the rig player's message-side lock).
// Only the controlling thread's own calls work through the retire list.
class NamStage
{
public:
    // How a model rate meets a host rate.
    struct RateMatch
    {
        double modelRate = 48000.0; // the stored rate when it is positive, else 48000
        bool resample = false;
        std::int32_t latency = 0; // host samples the two resamplers add; 0 without resampling
    };

    // How much silence a freshly built slot runs: Full lets each network prewarm as its model
    // asks; Light runs one block of silence instead, for loads that must not hold the worker up.
    enum class Warm : int
    {
        Full = 0,
        Light = 1,
    };

    struct Lane;
    struct Slot;

    // The owning handle of one built slot; the slot is null once installed.
    struct Prepared
    {
        Prepared() = default;
        ~Prepared();
        Prepared (const Prepared&) = delete;
        Prepared& operator= (const Prepared&) = delete;

        Slot* slot = nullptr;
    };

    // Destroys the slot, if the handle still holds it, and then the handle.
    struct PreparedDeleter
    {
        void operator() (Prepared* handle) const noexcept;
    };

    using PreparedHandle = std::unique_ptr<Prepared, PreparedDeleter>;
    using Bytes = std::shared_ptr<const std::vector<std::byte>>;

    // The most host samples the networks play at a time; a longer block is played in chunks of
    // this many. A network's buffers grow with the block it is sized for (a WaveNet keeps several
    // columns of every layer for each sample of it), and hosts announce blocks far longer than
    // they play: Ardour tells an LV2 plug-in 8192 samples whatever its period, and sized for that
    // every capture an instance holds would keep tens of megabytes it never uses.
    static constexpr int largestChunk = 512;

    // No model, prepared for 48 kHz, blocks of 512, two channels, loudness gain on.
    NamStage();
    // Frees every slot it holds. The audio thread must not be inside process.
    ~NamStage();

    NamStage (const NamStage&) = delete;
    NamStage& operator= (const NamStage&) = delete;

    // Audio stopped, never at the same time as the controlling thread's calls. A block size below 2
    // gives blocks of 1, one above largestChunk chunks of largestChunk; any channel count other
    // than 1 gives 2. Re-configures the pending and the live slot; a deferred publish waits for the
    // next collectGarbage.
    void prepare (double sampleRate, int maxBlock, int channels);
    void prepare (double sampleRate, int maxBlock);

    // Flushes the live slot: its networks play silence until they have forgotten what they
    // played. Only while the audio thread is not processing this stage.
    void reset();

    // Any thread; touch no stage. Builds a playable slot from capture bytes (a packed container or
    // the text of a NAM model file): one network for one channel, two otherwise (an LSTM always
    // gets two). Null when the capture cannot be loaded, is not one channel in and one out, or
    // stores a rate other than 48 kHz; never throws. The shared-bytes form keeps the bytes
    // themselves while the slot may still need its second network; the pointer form copies them.
    static PreparedHandle prepareModel (const void* data, std::size_t size, double hostRate, int maxBlock, float trimDb,
                                        int channels, Warm warm);
    static PreparedHandle prepareModel (Bytes bytes, double hostRate, int maxBlock, float trimDb, int channels, Warm warm);

    // The networks in a built slot: 0 for a null or emptied handle, else 1 or 2.
    static int networksOf (const PreparedHandle& handle) noexcept;

    // Controlling thread. Takes the slot, re-configures it for this stage when it was built for
    // another rate, block size or fewer channels, and publishes it (or keeps it pending while the
    // retire list is full). False, with the live model unchanged, for an empty handle or a slot
    // that cannot be configured here.
    bool install (PreparedHandle handle);

    // prepareModel at this stage's prepared configuration with a full warm-up, then install.
    bool loadModelFromMemory (const void* data, std::size_t size, float trimDb);

    // Drops a pending slot and publishes "no model"; false while the retire list is full.
    bool clearModel();

    // Frees every retired slot the audio thread has left and retries a deferred publish; true
    // when that publish happened now.
    bool collectGarbage();

    // Controlling thread: what the last publish made live.
    bool hasModel() const noexcept;
    int liveNetworks() const noexcept;
    double modelSampleRate() const noexcept; // as stored in the model; -1 when it stores none; 0 without a model
    double modelLoudness() const noexcept;   // dB
    bool modelHasLoudness() const noexcept;
    std::int32_t prewarmSamples() const noexcept; // model samples
    std::uint32_t architectureSignature() const noexcept;
    // Any thread (atomic): host samples of delay the live slot adds; 0 without a model, without
    // resampling or for a slot that failed a re-configuration.
    std::int32_t latencySamples() const noexcept;
    // Any thread (atomic): silence fed through idle lanes by process, and by flushes. Compare two
    // readings to see whether draining happened in between.
    std::int64_t drainedSamples() const noexcept;
    std::int64_t clearedSamples() const noexcept;

    // Audio thread. Plays numSamples samples of numChannels (0, 1 or 2) buffers in place; with
    // applyGain the capture's loudness gain is applied. Zero channels play nothing and only let
    // idle lanes forget their past, a chunk at a time: the rig player's stage that is crossfaded
    // out. No model: true, samples untouched. False, samples untouched, for a null channel array
    // with work to do, negative counts, more channels than prepared, a slot that failed its
    // configuration, or two channels of a slot with one network.
    bool process (float* const* channels, int numChannels, int numSamples, bool applyGain) noexcept;

    // Captures run at 48 kHz. A model that stores no usable rate (0, negative or not a number) is
    // accepted as 48 kHz; a stored rate further than half a hertz from 48000 is refused.
    static bool acceptsModelRate (double modelRate) noexcept;

    static RateMatch rateMatch (double hostRate, double modelRate) noexcept;

    // The largest latency any accepted model can have at this host rate: what the processor
    // reports before a model is loaded.
    static long maxLatencySamples (double hostRate) noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
} // namespace wendmark::nam
