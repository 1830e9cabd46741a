#include "capture/NamStage.h"

#include <cmath>

namespace wendmark::nam
{
namespace
{
constexpr double captureRate = 48000.0;
constexpr double rateTolerance = 0.5;

// Each resampler delays by 32 of its input samples: the up-sampler 32 host samples, the
// down-sampler 32 model samples, which are 32 × host / model host samples.
constexpr double resamplerDelay = 32.0;
} // namespace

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
