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
    const MessageSideLock guard (messageSide);
    if (jobOut || ! applied.active)
        return std::nullopt;
    auto& load = cells.load;
    const std::uint64_t request = load.request.load();
    if (request == 0)
        return std::nullopt;

    const auto slot = static_cast<std::int32_t> (slotOf (request));
    const std::uint64_t model = request >> 1;
    const auto& models = applied.models;
    if (model == 0 || model > models.size())
    {
        load.request.store (0);
        load.failed.store (slot + 1);
        return std::nullopt;
    }

    LoadJob job;
    job.slot = slot;
    job.model = model;
    job.key = models[model - 1].key;
    job.bytes = models[model - 1].bytes;
    job.readFile = applied.readFile;
    job.hostRate = host.hostRate;
    job.maxBlock = host.maxBlock;
    job.channels = host.channels;
    job.generation = applied.generation;
    jobOut = true;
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
    const MessageSideLock guard (messageSide);
    jobOut = false;
    if (result.generation != applied.generation || ! applied.active)
        return;

    auto& models = applied.models;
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
    auto& load = cells.load;
    if (const auto request = load.request.load(); request != 0 && slotOf (request) == static_cast<std::uint64_t> (slot))
        load.request.store (0);
    load.failed.store (slot + 1);
}

void RigPlayer::makeLive (int slot, nam::NamStage& stage, std::uint64_t model)
{
    const MessageSideLock guard (messageSide);
    const auto s = static_cast<std::size_t> (slot);
    cells.live[s].exchange (&stage);
    auto& modelRates = applied.modelRates;
    const bool knownModel = model >= 1 && model <= modelRates.size();
    if (knownModel)
        modelRates[model - 1] = stage.modelSampleRate();

    const std::uint32_t d = delayOfModel (model, stage);
    auto& load = cells.load;
    if (const auto request = load.request.load(); request != 0 && slotOf (request) == static_cast<std::uint64_t> (slot))
        load.request.store (0);

    auto& install = cells.install;
    install.slot.store (slot, std::memory_order_relaxed);
    install.model.store (model, std::memory_order_relaxed);
    install.prewarm.store (warmupLength (stage), std::memory_order_relaxed);
    install.delay.store (static_cast<std::int32_t> (d), std::memory_order_relaxed);

    if (knownModel)
    {
        rebuildDelayTable();
        if (aligned.lagsFromInput)
        {
            const auto& modelOfFile = applied.modelOfFile;
            const auto modelOf = [&] (int file) -> std::uint64_t {
                const bool valid = file >= 0 && static_cast<std::size_t> (file) < modelOfFile.size();
                return valid ? static_cast<std::uint64_t> (modelOfFile[static_cast<std::size_t> (file)] + 1) : 0;
            };
            const auto mA = modelOf (pair.fileA);
            const auto mB = modelOf (pair.fileB);
            publishSlotDelay (0, mA, delayOfModel (mA, *cells.live[0].load()));
            publishSlotDelay (1, mB, delayOfModel (mB, *cells.live[1].load()));
        }
    }
    install.pending.store (true, std::memory_order_release);
}
} // namespace wendmark::rigplayer
