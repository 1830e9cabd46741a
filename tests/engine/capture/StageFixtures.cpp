#include "StageFixtures.h"

#include <cmath>

namespace capture::testing
{
std::vector<std::byte> captureBytes (const CaptureSpec& spec)
{
    auto model = firModel (spec.taps);
    model["sample_rate"] = spec.sampleRate;
    if (spec.sampleRate.is_null())
        model.erase ("sample_rate");
    model["metadata"]["loudness"] = spec.loudness ? nlohmann::json (*spec.loudness) : nlohmann::json();
    if (spec.receptiveField > 1)
        model["config"]["receptive_field"] = spec.receptiveField;
    if (spec.recurrent)
        model["config"]["inner"] = nlohmann::json::array ({ { { "architecture", "LSTM" }, { "config", nlohmann::json::object() } } });

    const auto text = model.dump();
    const auto* first = reinterpret_cast<const std::byte*> (text.data());
    return { first, first + text.size() };
}

std::shared_ptr<const std::vector<std::byte>> sharedCapture (const CaptureSpec& spec)
{
    return std::make_shared<const std::vector<std::byte>> (captureBytes (spec));
}

wendmark::nam::NamStage::PreparedHandle buildSlot (const CaptureSpec& spec, double hostRate, int maxBlock, int channels, float trimDb)
{
    return wendmark::nam::NamStage::prepareModel (sharedCapture (spec), hostRate, maxBlock, trimDb, channels,
                                                  wendmark::nam::NamStage::Warm::Light);
}

Block::Block (int samples, int channels, float scale)
{
    for (int c = 0; c < channels; ++c)
    {
        auto& samplesOf = data.emplace_back (static_cast<std::size_t> (samples));
        for (int i = 0; i < samples; ++i)
            samplesOf[static_cast<std::size_t> (i)] = scale * static_cast<float> (std::sin (0.031 * i + c) + 0.25 * std::sin (0.17 * i));
    }
    for (auto& samplesOf : data)
        channelPointers.push_back (samplesOf.data());
}
} // namespace capture::testing
