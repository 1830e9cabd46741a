#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>

namespace wendmark::nam::detail
{
// What the neural stage needs to know about a capture before any audio has run.
struct ModelTraits
{
    // Silence, in samples, that makes the network forget what it played: the receptive field
    // declared by the config, plus 48,000 when that field is uncertain.
    std::int32_t prewarm = 0;
    // 2048 more samples of draining for a model that is or contains a Linear network, or whose
    // field is uncertain.
    std::int32_t extraDrain = 0;
    // The model is or contains an LSTM, which needs a network per channel.
    bool recurrent = false;
    // A hash of architecture, config and sample rate, never 0: captures that differ only in their
    // weights, metadata or floating-point settings share it, and so do a container and its
    // unpacked text.
    std::uint32_t signature = 1;
};

ModelTraits modelTraits (const nlohmann::json& document);
} // namespace wendmark::nam::detail
