#include "capture/ContainerAssembly.h"

#include <stdexcept>

namespace wendmark::nam::detail
{
bool containerAssemblyAvailable() noexcept { return false; }

std::unique_ptr<::nam::DSP> assembleContainer (std::vector<DirectSubmodel>, double)
{
    throw std::runtime_error ("No config parser registered for architecture: SlimmableContainer");
}
} // namespace wendmark::nam::detail
