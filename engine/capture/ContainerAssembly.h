#pragma once

#include "nam/Dsp.h"

#include <memory>
#include <vector>

namespace wendmark::nam::detail
{
// One sub-model of a directly built container, in "submodels" order.
struct DirectSubmodel
{
    double maxValue = 0.0;
    std::unique_ptr<::nam::DSP> model;
};

// Seam: the container network ("SlimmableContainer") arrives with the container architecture of
// the network library. Until it does, containers are not built directly (they are unpacked and
// loaded as model text, where the registry refuses an architecture it does not know) and
// assembleContainer throws.
bool containerAssemblyAvailable() noexcept;

// The container network of the sub-models at the container's sample rate (-1 when it states
// none); throws what the container's constructor throws.
std::unique_ptr<::nam::DSP> assembleContainer (std::vector<DirectSubmodel> submodels, double sampleRate);
} // namespace wendmark::nam::detail
