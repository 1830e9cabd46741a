#pragma once

#include "LayoutOptions.h"
#include "ParameterFactory.h"

namespace kestruneamp::params
{
// The 76 host-automatable parameters every edition has, in the order the host sees them: tuner,
// trims, limiter, output boost, gate, the amp block with its device and EQ, the cabinet, the
// stereo mode, the cabinet choice, delay and reverb. The device-dependent defaults describe the
// product's default device as installed now. Message thread, during processor construction.
Layout mainLayout (const juce::String& productName, const LayoutOptions& options);
} // namespace kestruneamp::params
