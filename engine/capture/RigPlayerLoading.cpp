#include "capture/RigPlayer.h"

// Loading the captures the audio thread asks for: one request word, one job at a time. The audio
// thread posts model * 2 + slot; the message thread hands the request to a pool worker, which
// builds the model slot, and installs the result into the slot's own stage when it comes back.
namespace wendmark::rigplayer
{
namespace
{
constexpr std::uint64_t slotOf (std::uint64_t request) { return request & 1u; }
} // namespace

std::optional<RigPlayer::LoadJob> RigPlayer::takeLoadJob()
{
    if (loadInFlight || ! active)
        return std::nullopt;
    const std::uint64_t request = loadRequest.load();
    if (request == 0)
        return std::nullopt;

    const auto slot = static_cast<std::int32_t> (slotOf (request));
    const std::uint64_t model = request >> 1;
    if (model == 0 || model > models.size())
    {
        loadRequest.store (0);
        loadFailed.store (slot + 1);
        return std::nullopt;
    }

    LoadJob job;
    job.slot = slot;
    job.model = model;
    job.key = models[model - 1].key;
    job.bytes = models[model - 1].bytes;
    job.readFile = readFile;
    job.hostRate = hostRate;
    job.maxBlock = maxBlock;
    job.channels = channels;
    job.generation = generation;
    loadInFlight = true;
    return job;
}

RigPlayer::Loaded RigPlayer::runLoadJob (LoadJob&& job)
{
    Loaded result;
    result.readBytes = job.bytes;
    if (job.bytes == nullptr && job.readFile)
    {
        result.readBytes = std::make_shared<const std::vector<std::byte>> (job.readFile (job.key));
        result.bytesRead = true;
    }
    if (result.readBytes != nullptr && ! result.readBytes->empty())
        result.prepared = nam::NamStage::prepareModel (result.readBytes, job.hostRate, job.maxBlock, 0.0f, job.channels,
                                                       nam::NamStage::Warm::Light);

    static_cast<LoadJob&> (result) = std::move (job);
    return result;
}

void RigPlayer::onLoaded (Loaded&& result)
{
    loadInFlight = false;
    if (result.generation != generation || ! active)
        return;

    const bool knownModel = result.model >= 1 && result.model <= models.size();
    if (result.bytesRead && result.readBytes != nullptr && ! result.readBytes->empty() && knownModel
        && models[result.model - 1].bytes == nullptr)
        models[result.model - 1].bytes = result.readBytes;

    const int slot = result.slot == 1 ? 1 : 0;
    auto& stage = stages[static_cast<std::size_t> (slot)];
    if (result.prepared != nullptr && stage.install (std::move (result.prepared)))
    {
        makeLive (slot, stage, result.model);
        return;
    }

    // The slot keeps sounding the model it had.
    if (const auto request = loadRequest.load(); request != 0 && slotOf (request) == static_cast<std::uint64_t> (slot))
        loadRequest.store (0);
    loadFailed.store (slot + 1);
}

void RigPlayer::makeLive (int slot, nam::NamStage& stage, std::uint64_t model)
{
    const auto s = static_cast<std::size_t> (slot);
    live[s].exchange (&stage);
    const bool knownModel = model >= 1 && model <= modelRates.size();
    if (knownModel)
        modelRates[model - 1] = stage.modelSampleRate();

    const std::uint32_t d = delayOfModel (model, stage);
    if (const auto request = loadRequest.load(); request != 0 && slotOf (request) == static_cast<std::uint64_t> (slot))
        loadRequest.store (0);

    installSlot.store (slot, std::memory_order_relaxed);
    installModel.store (model, std::memory_order_relaxed);
    installPrewarm.store (warmupLength (stage), std::memory_order_relaxed);
    installDelay.store (static_cast<std::int32_t> (d), std::memory_order_relaxed);

    if (knownModel)
    {
        rebuildDelayTable();
        if (alignment.lagsFromInput)
        {
            const auto word = [this] (int file, std::size_t which) -> std::uint64_t {
                const bool valid = file >= 0 && static_cast<std::size_t> (file) < modelOfFile.size();
                const std::uint64_t m = valid ? static_cast<std::uint64_t> (modelOfFile[static_cast<std::size_t> (file)] + 1) : 0;
                return (m << 32) | delayOfModel (m, *live[which].load());
            };
            slotDelay[0].store (word (fileA, 0), std::memory_order_relaxed);
            slotDelay[1].store (word (fileB, 1), std::memory_order_relaxed);
        }
    }
    installPending.store (true, std::memory_order_release);
}
} // namespace wendmark::rigplayer
