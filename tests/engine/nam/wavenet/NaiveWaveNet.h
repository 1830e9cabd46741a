#pragma once

#include <nlohmann/json.hpp>

#include <vector>

namespace nam::testing
{
// One row per channel, one value per frame.
using Signal = std::vector<std::vector<double>>;

// A WaveNet model file's forward pass over a whole signal, in double precision, with plain loops
// and nothing shared with the library: it reads the config and the weights itself and computes
// every layer over the whole signal at once (zeros before the first frame), so it knows nothing
// of blocks, histories or prewarming. Slow on purpose: the library's output is checked against it.
//
// Activations with per-channel parameters (PReLU with several slopes) treat the row as the
// channel; a fixture keeps to slope counts that divide the rows, where that is what the library
// does too.
class NaiveWaveNet
{
public:
    // model: a whole model object whose architecture is "WaveNet" (a condition network, if any,
    // must be one too). Throws when the weights do not fit the config exactly.
    explicit NaiveWaveNet (const nlohmann::json& model);
    ~NaiveWaveNet();

    // input: in_channels rows of equal length.
    Signal run (const Signal& input) const;

    int inChannels() const;
    int outChannels() const;

private:
    struct Model;
    std::vector<Model> model; // one element: keeps the definition out of the header
};
} // namespace nam::testing
