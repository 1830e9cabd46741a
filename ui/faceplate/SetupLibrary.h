#pragma once

#include "chrome/SetupPanel.h"

namespace kestruneamp
{
class AmpProcessor;

// The setup panel's LIBRARY views for edition A: the device list of the product's devices (every
// slot but "other") and the tree of its impulse-response folder ("Bass IRs" for the bass chain,
// else "IRs"), with their rebuilds, the device list's change hook and the demo-loop check.
SetupPanel::Library makeSetupLibrary (AmpProcessor& processor);
} // namespace kestruneamp
