#pragma once

#include "TrainableModel.h"

#include <map>
#include <string>

namespace kestruneamp::factory
{
// A number as the shortest text that reads back to the same float, without the process locale.
std::string numberText (double value);

// The model file of a trained model: "version", "metadata" (texts as given, plus the numbers in
// numbers), "architecture", "config", "weights" (each parameter as a float) and "sample_rate".
std::string modelFileText (const TrainableModel& model, const std::map<std::string, std::string>& texts,
                           const std::map<std::string, double>& numbers);
} // namespace kestruneamp::factory

#include <memory>

namespace kestruneamp::factory
{
// The trainable model a model file of ours holds (an "LSTM" of one layer on one input, or a
// one-array "WaveNet" as the trainer writes it), with the file's weights as its parameters.
// Throws std::runtime_error for any other model or a weight count that does not fit.
std::unique_ptr<TrainableModel> modelFromFileText (const std::string& text);
} // namespace kestruneamp::factory
