#pragma once

#include "capture/ModelTraits.h"

#include "nam/Dsp.h"

#include <array>
#include <cstddef>
#include <memory>

namespace wendmark::nam::detail
{
using NetworkPair = std::array<std::unique_ptr<::nam::DSP>, 2>;

// Turns the bytes of one capture file, a packed container or the text of a NAM model file, into
// running networks for the neural stage, and derives the capture's traits. Runs off the audio
// thread. requested is 1 or 2 networks (one per channel); a recurrent model always gets 2, since
// one network cannot serve two channels. The pair is replaced: entries beyond the count built
// become empty, and nothing changes when loading fails.
//
// Returns the number of networks built. Throws on failure: "vorm: not a capture" for a container
// that cannot be read, "vorm: a weight that is not finite" for a directly built container with an
// infinity or NaN among its weights, and otherwise what parsing and loading a model file throw.
int loadNetworks (const void* data, std::size_t size, int requested, NetworkPair& networks, ModelTraits& traits);
} // namespace wendmark::nam::detail
