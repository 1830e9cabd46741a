#pragma once

#include <optional>

namespace kestruneamp
{
// The engine an edition adds to the processor (editions B to D: the console's channel engine).
// Made by the Product's engine factory, owned by the processor and destroyed by it right after the
// processor's weak reference is cleared. Message thread, except blendOverride.
class ProductEngine
{
public:
    virtual ~ProductEngine() = default;

    // First step of every 30 Hz timer tick of the processor.
    virtual void tick() = 0;

    // Called after the live state was replaced: follow the restored state.
    virtual void resync() = 0;

    // The amp blend's wet amount the engine wants in place of amp_blend_wet, if any. Any thread:
    // the processor's amp-blend update also runs when a host prepares playback.
    virtual std::optional<float> blendOverride() const = 0;
};
} // namespace kestruneamp
