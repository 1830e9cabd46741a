#pragma once

#include "capture/Vorm.h"

#include "nam/Dsp.h"
#include "nam/ModelFile.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

// Networks built straight from a decoded container: Linear and WaveNet models, and slimmable
// containers made of them, get their tensors as weight vectors through the ordinary model
// registry, without printing the weights as JSON text and parsing them again. Every other
// container is unpacked to text and loaded as a model file.
namespace wendmark::nam::detail
{
// An object whose "architecture" is "Linear" or "WaveNet" and whose "config" object carries no
// "weights" member at any depth (a condition network with weights of its own takes the text path).
bool directBuildableModel (const nlohmann::json& model);

// The model itself, or a "SlimmableContainer" whose non-empty "submodels" are all such models.
bool directBuildable (const nlohmann::json& document);

// Builds the decoded document's network. Throws as loading a model file does, and
// "Corrupted model file is missing weights." when a model has no valid tensor reference.
std::unique_ptr<::nam::DSP> buildDirect (const vorm::Decoded& decoded);

std::unique_ptr<::nam::DSP> buildDirectModel (const nlohmann::json& model, const vorm::Decoded& decoded);

// Version, sample rate (-1 when the model states none), and loudness and levels when the model
// has a "metadata" member that is not null.
::nam::ModelMetadata readModelMetadata (const nlohmann::json& model);

// The member read as a number; empty when the value is no object or the member is missing or
// null. Throws the JSON library's type error for a member that is not a number.
std::optional<double> optionalNumber (const nlohmann::json& value, const char* name);
} // namespace wendmark::nam::detail
