#include "nam/ModelConfig.h"

namespace nam::detail
{
// Each architecture registers its config parser from a static initialiser in its own source
// file. engine_nam is a static library, and the linker only keeps a member that something refers
// to, so each architecture's source defines a link anchor
//
//     namespace nam::detail { extern const bool <architecture>_registered = ...; }
//
// and this function refers to all of them. It runs on every use of the parser registry.
//
// Seam: the architectures ("WaveNet", "ConvNet", "Linear", "LSTM", "SlimmableContainer") are
// built later; each adds its anchor to the list below.
void link_built_in_architectures()
{
    [[maybe_unused]] static const bool anchors[] = {
        true, // placeholder until the first architecture adds its anchor
    };
}
} // namespace nam::detail
