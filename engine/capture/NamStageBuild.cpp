#include "capture/NamStageSlot.h"

#include "capture/CaptureLoader.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Building a model slot from capture bytes: any thread, touching no stage.
namespace wendmark::nam
{
namespace
{
// Every capture is levelled to this loudness before the caller's trim.
constexpr double targetLoudness = -18.0;

void setLoudnessGain (NamStage::Slot& slot, const ::nam::DSP& first, float trimDb)
{
    slot.gain = std::pow (10.0f, trimDb * 0.05f);
    if (! first.HasLoudness())
        return;

    // A loudness whose levelling gain is not a finite number (a corrupt "loudness" in the file)
    // is as good as none: it would make the capture infinitely loud or play noise.
    const double difference = targetLoudness - first.GetLoudness();
    if (! (std::abs (difference) <= std::numeric_limits<float>::max()))
        return;
    const float gain = std::pow (10.0f, (trimDb + static_cast<float> (difference)) * 0.05f);
    if (! std::isfinite (gain))
        return;
    slot.loudness = first.GetLoudness();
    slot.hasLoudness = true;
    slot.gain = gain;
}

NamStage::PreparedHandle build (const void* data, std::size_t size, NamStage::Bytes shared, double hostRate, int maxBlock,
                                float trimDb, int channels, NamStage::Warm warm)
{
    try
    {
        detail::NetworkPair networks;
        detail::ModelTraits traits;
        const int built = detail::loadNetworks (data, size, channels == 1 ? 1 : 2, networks, traits);

        auto slot = std::make_unique<NamStage::Slot>();
        if (built == 1)
            slot->bytes = shared != nullptr ? std::move (shared)
                                            : std::make_shared<const std::vector<std::byte>> (static_cast<const std::byte*> (data),
                                                                                              static_cast<const std::byte*> (data) + size);
        else if (networks[1] == nullptr)
            return {};

        const auto* first = networks[0].get();
        if (first == nullptr || first->NumInputChannels() != 1 || first->NumOutputChannels() != 1
            || ! NamStage::acceptsModelRate (first->GetExpectedSampleRate()))
            return {};

        slot->modelRate = first->GetExpectedSampleRate();
        slot->prewarm = std::max (traits.prewarm, networks[0]->GetPrewarmSamples());
        slot->extraDrain = traits.extraDrain;
        slot->recurrent = traits.recurrent;
        slot->signature = traits.signature;
        setLoudnessGain (*slot, *first, trimDb);
        slot->net = std::move (networks);

        const bool light = warm == NamStage::Warm::Light && ! slot->recurrent;
        const auto setPrewarmOnReset = [&] (bool on) {
            for (auto& network : slot->net)
                if (network != nullptr)
                    network->SetPrewarmOnReset (on);
        };
        // A light warm-up runs one block of silence now; later re-configurations prewarm in full.
        if (light)
            setPrewarmOnReset (false);
        slot->configure (std::max (1, maxBlock), built, hostRate);
        if (light)
            setPrewarmOnReset (true);

        if (! slot->ready)
            return {};

        NamStage::PreparedHandle handle (new NamStage::Prepared);
        handle->slot = slot.release();
        return handle;
    }
    catch (...)
    {
        return {};
    }
}
} // namespace

NamStage::Prepared::~Prepared() { delete slot; }

void NamStage::PreparedDeleter::operator() (Prepared* handle) const noexcept { delete handle; }

NamStage::PreparedHandle NamStage::prepareModel (const void* data, std::size_t size, double hostRate, int maxBlock, float trimDb,
                                                 int channels, Warm warm)
{
    return build (data, size, nullptr, hostRate, maxBlock, trimDb, channels, warm);
}

NamStage::PreparedHandle NamStage::prepareModel (Bytes bytes, double hostRate, int maxBlock, float trimDb, int channels, Warm warm)
{
    if (bytes == nullptr)
        return {};
    const auto* data = bytes->data();
    const auto size = bytes->size();
    return build (data, size, std::move (bytes), hostRate, maxBlock, trimDb, channels, warm);
}

int NamStage::networksOf (const PreparedHandle& handle) noexcept
{
    return handle != nullptr && handle->slot != nullptr ? handle->slot->networks() : 0;
}
} // namespace wendmark::nam
