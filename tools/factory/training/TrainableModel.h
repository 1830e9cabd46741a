#pragma once

#include <string>
#include <vector>

namespace kestruneamp::factory
{
// A model the trainer fits: its parameters are exactly the weight list of its model file, in
// file order, so that writing the file is writing the parameters.
class TrainableModel
{
public:
    virtual ~TrainableModel() = default;

    std::vector<double>& parameters() { return params; }
    const std::vector<double>& parameters() const { return params; }

    // The number of leading input samples each output needs before it is exact (the receptive
    // field less one, or a burn-in for a recurrent model); the loss skips them.
    virtual int warmUp() const = 0;

    // Runs the model from rest over each segment; keeps what backward needs.
    virtual std::vector<std::vector<double>> forward (const std::vector<std::vector<double>>& segments) = 0;

    // Given the loss's derivative by every output of the last forward, returns the derivative by
    // every parameter.
    virtual std::vector<double> backward (const std::vector<std::vector<double>>& outputGradients) = 0;

    // Parameters that are kept as they are (initial states, the head scale).
    virtual std::vector<bool> frozen() const = 0;

    // The model file's "architecture" and "config".
    virtual std::string architecture() const = 0;
    virtual std::string configText() const = 0;

protected:
    std::vector<double> params;
};
} // namespace kestruneamp::factory
