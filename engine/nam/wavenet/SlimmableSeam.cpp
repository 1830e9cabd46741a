#include "nam/wavenet/WaveNetConfig.h"

#include <stdexcept>

namespace nam::slimmable_wavenet
{
// Seam: the slimmable WaveNet is built next; until then a model file that asks for it is refused
// with a clear message instead of being played at a width it was not meant for. The slimmable
// WaveNet's own source replaces this file.
std::unique_ptr<ModelConfig> create_config (const nlohmann::json&, double)
{
    throw std::runtime_error ("SlimmableWavenet: slimmable WaveNets are not supported yet");
}
} // namespace nam::slimmable_wavenet
