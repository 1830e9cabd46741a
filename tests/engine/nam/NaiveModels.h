#pragma once

#include "wavenet/NaiveWaveNet.h"

#include <nlohmann/json.hpp>

namespace nam::testing
{
// The forward pass of a model file of any architecture over a whole signal, in double precision,
// from plain loops that share nothing with the library (zeros before the first frame, the initial
// LSTM states from the file): "Linear", "ConvNet" (batch normalisation applied as stored, not
// folded), "LSTM", "WaveNet" (through NaiveWaveNet, at full width also when it is slimmable) and
// "SlimmableContainer" (its last submodel, the one that plays). Throws when the weights do not fit
// the config.
Signal naiveForward (const nlohmann::json& model, const Signal& input);

// The input channels the model file names.
int naiveInputChannels (const nlohmann::json& model);
} // namespace nam::testing
