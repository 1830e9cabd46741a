#pragma once

#include "cabir/State.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace kestruneamp
{
// The short text under which a drawn cabinet is shown when it has no name of its own: the box
// ("4x10", with the back when it is not the box's own, " WALL" and the cone), " · ", then the
// microphones ("MD421+U87"). A box outside the bass vocabulary shows its id. Empty for no
// description. Pure; any thread.
juce::String drawnCabinetLabel (const std::optional<cabir::State>& description);
} // namespace kestruneamp
