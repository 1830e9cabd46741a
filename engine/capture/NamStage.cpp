#include "capture/NamStage.h"

#include "capture/NamStageSlot.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <utility>

namespace wendmark::nam
{
namespace
{
constexpr double captureRate = 48000.0;
constexpr double rateTolerance = 0.5;

// Each resampler delays by 32 of its input samples: the up-sampler 32 host samples, the
// down-sampler 32 model samples, which are 32 × host / model host samples.
constexpr double resamplerDelay = 32.0;

constexpr std::size_t retireCapacity = 64;
} // namespace

// Why a retired slot can be freed once processCounter exceeds its stamp: process increments the
// counter before it reads live, and calls never overlap. A call that could still hold the old
// slot incremented the counter before the exchange, so the value it produced is at most the
// stamp read after the exchange. A larger value means a later call has started, so every earlier
// call has returned. Both sides use sequentially consistent operations, on which this depends.
struct NamStage::Impl
{
    ~Impl() { delete live.load(); }

    void reclaim() noexcept;
    bool publish() noexcept;
    void configure (Slot& slot) const noexcept { slot.configure (preparedMaxBlock, preparedChannels, preparedRate); }

    // Message thread: what the last publish made live.
    std::int32_t prewarm = 0;
    std::uint32_t signature = 0;
    double modelRate = 0.0;
    double loudness = 0.0;
    bool hasLoudness = false;

    std::atomic<bool> applyGain { true };    // audio thread; slots read it through a pointer
    std::atomic<std::int64_t> drained { 0 }; // any thread (atomic)
    std::atomic<std::int64_t> cleared { 0 }; // any thread (atomic)

    // Audio thread; written by prepare while the audio thread is not processing this stage.
    double hostRate = 48000.0;
    std::int32_t maxBlock = 512;
    std::int32_t channels = 2;

    std::atomic<Slot*> live { nullptr };             // any thread (atomic): owned by the stage
    std::atomic<std::uint64_t> processCounter { 0 }; // any thread (atomic)
    std::atomic<std::int32_t> latency { 0 };         // any thread (atomic)

    // Message thread.
    struct Retired
    {
        std::unique_ptr<Slot> slot;
        std::uint64_t stamp = 0;
    };
    std::array<Retired, retireCapacity> retired;
    std::size_t retiredCount = 0; // used entries, contiguous, in retirement order
    bool publishPending = false;
    std::unique_ptr<Slot> pending;
    const Slot* published = nullptr;
    double preparedRate = 48000.0;
    std::int32_t preparedMaxBlock = 512;
    std::int32_t preparedChannels = 2;
};

void NamStage::Impl::reclaim() noexcept
{
    const auto counter = processCounter.load();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < retiredCount; ++i)
    {
        if (retired[i].stamp < counter)
            retired[i].slot.reset();
        else
            retired[kept++] = std::move (retired[i]);
    }
    retiredCount = kept;
}

bool NamStage::Impl::publish() noexcept
{
    reclaim();
    if (! publishPending)
        return false;
    if (live.load() != nullptr && retiredCount == retireCapacity)
        return false; // stays pending until the audio thread has left a retired slot

    std::unique_ptr<Slot> next = std::move (pending);
    reclaim();

    std::unique_ptr<Slot> old (live.exchange (next.get()));
    latency.store (next != nullptr && next->ready ? next->match.latency : 0);
    if (old != nullptr)
        retired[retiredCount++] = { std::move (old), processCounter.load() };

    publishPending = false;
    published = next.release();
    prewarm = published != nullptr ? published->prewarm : 0;
    signature = published != nullptr ? published->signature : 0;
    modelRate = published != nullptr ? published->modelRate : 0.0;
    loudness = published != nullptr ? published->loudness : 0.0;
    hasLoudness = published != nullptr && published->hasLoudness;
    return true;
}

NamStage::NamStage() : impl (std::make_unique<Impl>()) {}

NamStage::~NamStage() = default;

void NamStage::prepare (double sampleRate, int maxBlock, int channels)
{
    auto& s = *impl;
    s.preparedRate = sampleRate;
    s.preparedMaxBlock = std::clamp (maxBlock, 1, largestChunk);
    s.preparedChannels = channels == 1 ? 1 : 2;

    if (s.pending != nullptr)
        s.configure (*s.pending);

    s.hostRate = s.preparedRate;
    s.maxBlock = s.preparedMaxBlock;
    s.channels = s.preparedChannels;

    // A live slot that fails here stays live but silent-refusing until another is installed.
    if (Slot* slot = s.live.load(); slot != nullptr)
    {
        s.configure (*slot);
        s.latency.store (slot->ready ? slot->match.latency : 0);
    }
    // The retire list and a deferred publish are the controlling thread's: its next
    // collectGarbage takes them up.
}

void NamStage::prepare (double sampleRate, int maxBlock) { prepare (sampleRate, maxBlock, 2); }

void NamStage::reset()
{
    if (Slot* slot = impl->live.load(); slot != nullptr)
        slot->flush();
}

bool NamStage::install (PreparedHandle handle)
{
    if (handle == nullptr || handle->slot == nullptr)
        return false;

    auto& s = *impl;
    std::unique_ptr<Slot> slot (std::exchange (handle->slot, nullptr));
    slot->applyGain = &s.applyGain;
    slot->drained = &s.drained;
    slot->cleared = &s.cleared;

    // A rate that is not a number never equals anything, so it is configured again too.
    if (slot->hostRate != s.preparedRate || slot->maxBlock != s.preparedMaxBlock || slot->networks() < s.preparedChannels)
        s.configure (*slot);
    if (! slot->ready)
        return false;

    s.pending = std::move (slot); // only the newest request is ever published
    s.publishPending = true;
    s.publish();
    return true;
}

bool NamStage::loadModelFromMemory (const void* data, std::size_t size, float trimDb)
{
    const auto& s = *impl;
    return install (prepareModel (data, size, s.preparedRate, s.preparedMaxBlock, trimDb, s.preparedChannels, Warm::Full));
}

bool NamStage::clearModel()
{
    impl->pending.reset();
    impl->publishPending = true;
    return impl->publish();
}

bool NamStage::collectGarbage() { return impl->publish(); }

bool NamStage::hasModel() const noexcept { return impl->live.load() != nullptr; }
int NamStage::liveNetworks() const noexcept { return impl->published != nullptr ? impl->published->networks() : 0; }
double NamStage::modelSampleRate() const noexcept { return impl->modelRate; }
double NamStage::modelLoudness() const noexcept { return impl->loudness; }
bool NamStage::modelHasLoudness() const noexcept { return impl->hasLoudness; }
std::int32_t NamStage::prewarmSamples() const noexcept { return impl->prewarm; }
std::uint32_t NamStage::architectureSignature() const noexcept { return impl->signature; }
std::int32_t NamStage::latencySamples() const noexcept { return impl->latency.load (std::memory_order_relaxed); }
std::int64_t NamStage::drainedSamples() const noexcept { return impl->drained.load (std::memory_order_relaxed); }
std::int64_t NamStage::clearedSamples() const noexcept { return impl->cleared.load (std::memory_order_relaxed); }

bool NamStage::process (float* const* channels, int numChannels, int numSamples, bool applyGain) noexcept
{
    auto& s = *impl;
    if (numSamples >= 1 && numChannels >= 1 && channels == nullptr)
        return false;
    s.applyGain.store (applyGain, std::memory_order_relaxed);
    if (numChannels < 0 || numSamples < 0 || numChannels > s.channels)
        return false;

    s.processCounter.fetch_add (1);
    Slot* slot = s.live.load();
    if (slot == nullptr)
        return true;
    if (! slot->ready || numChannels > 2 || (numChannels == 2 && slot->net[1] == nullptr))
        return false;
    if (numSamples == 0)
        return true;

    const bool gainOn = slot->applyGain != nullptr && slot->applyGain->load (std::memory_order_relaxed);
    const float gain = gainOn ? slot->gain : 1.0f;
    for (int offset = 0; offset < numSamples; offset += slot->maxBlock)
        slot->playChunk (channels, numChannels, offset, std::min (slot->maxBlock, numSamples - offset), gain);
    return true;
}

bool NamStage::acceptsModelRate (double modelRate) noexcept
{
    return ! (modelRate > 0.0 && std::abs (captureRate - modelRate) > rateTolerance);
}

NamStage::RateMatch NamStage::rateMatch (double hostRate, double modelRate) noexcept
{
    RateMatch match;
    match.modelRate = modelRate > 0.0 ? modelRate : captureRate;
    match.resample = std::abs (hostRate - match.modelRate) > rateTolerance;
    match.latency = match.resample ? static_cast<std::int32_t> (std::lround (hostRate * resamplerDelay / match.modelRate + resamplerDelay))
                                   : 0;
    return match;
}

long NamStage::maxLatencySamples (double hostRate) noexcept
{
    return std::lround (hostRate * resamplerDelay / (captureRate - rateTolerance) + resamplerDelay);
}
} // namespace wendmark::nam
