// Stands in for the cabinet render until it is built: every render gives nothing.
#include "cabir/synth/RenderCabinet.h"

#include <utility>

namespace cabir::synth
{
PairRenderer::PairRenderer (Model m) : model (std::move (m)) {}

kestruneamp::CabRender renderCabinet (PairRenderer&, const cabir::State&, bool)
{
    return {};
}
} // namespace cabir::synth
