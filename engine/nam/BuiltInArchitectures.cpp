#include "nam/ModelConfig.h"

namespace nam::detail
{
extern const bool wavenet_registered;
extern const bool convnet_registered;
extern const bool linear_registered;
extern const bool lstm_registered;
extern const bool container_registered;

// Each architecture registers its config parser from a static initialiser in its own source
// file. engine_nam is a static library, and the linker only keeps a member that something refers
// to, so each architecture's source defines a link anchor
//
//     namespace nam::detail { extern const bool <architecture>_registered = ...; }
//
// and this function refers to all of them. It runs on every use of the parser registry. The
// slimmable WaveNet has no name of its own: the "WaveNet" parser hands slimmable configs on.
void link_built_in_architectures()
{
    static const bool* const anchors[] = {
        &wavenet_registered,
        &convnet_registered,
        &linear_registered,
        &lstm_registered,
        &container_registered,
    };
    // A volatile read keeps each reference in the object code; an unused list would be dropped.
    for (const bool* anchor : anchors)
        [[maybe_unused]] const bool registered = *static_cast<const volatile bool*> (anchor);
}
} // namespace nam::detail
