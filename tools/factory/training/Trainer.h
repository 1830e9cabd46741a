#pragma once

#include "TrainableModel.h"

#include <cstdint>
#include <vector>

namespace kestruneamp::factory
{
// How long and on what a model is trained; the same plan and data give the same model.
struct TrainingPlan
{
    int steps = 600;
    int segments = 8;  // drawn at random places of the signal for each step
    int length = 2048; // samples per segment that the loss counts, after the model's warm-up
    double learningRate = 5e-3;
    std::uint64_t seed = 1;
};

// Adam on the error-to-signal ratio of random segments, with the step size falling along a half
// cosine to a hundredth and the gradient's norm limited to 1. Returns the last step's ratio.
double train (TrainableModel& model, const std::vector<float>& input, const std::vector<float>& target, const TrainingPlan& plan);

// The error-to-signal ratio of output against target, counting from sample first on.
double errorToSignal (const std::vector<float>& output, const std::vector<float>& target, size_t first = 0);
} // namespace kestruneamp::factory
