#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

// How far back a capture's network looks, read from its config without building it: the rules
// behind the capture traits (how much silence makes a network forget what it played, and whether
// a model is or contains a given architecture). Configs are outside input, so every value that
// cannot be read as a sane number marks the result as uncertain instead of failing.
namespace wendmark::nam::detail
{
// The receptive field declared by a config, in samples (0..2,147,483,647). Sets uncertain (and
// never clears it) when the config holds unreadable values, declares its field in two
// conflicting ways, or carries model-like members the rules do not read.
int receptiveField (const nlohmann::json& config, bool& uncertain);

// The value is an object whose "architecture" is the string "Linear", respectively "LSTM".
bool isLinearArchitecture (const nlohmann::json& value);
bool isLstmArchitecture (const nlohmann::json& value);

// The member names the receptive-field rules read, in a config, in a layer array and in a
// container's sub-model entry; the scan for unplaced models passes over them.
bool isReadConfigKey (std::string_view name);
bool isReadLayerKey (std::string_view name);
bool isReadSubmodelKey (std::string_view name);

using ScanCallback = void (*) (const nlohmann::json& value, void* context);

// Calls back for every model-like value the receptive-field rules do not read: in the config's
// own members, and in the members of its layer arrays and sub-model entries.
void scanUnplacedModels (const nlohmann::json& config, ScanCallback callback, void* context);

using ArchitecturePredicate = bool (*) (const nlohmann::json& value);

// Whether the config holds a model the predicate accepts: a condition network, a sub-model or an
// unplaced model, searched through nested configs (unplaced models to a depth of 32).
bool containsArchitecture (const nlohmann::json& config, ArchitecturePredicate predicate, int depth = 0);

namespace unplaced
{
// The context of scanPred.
struct PredicateScan
{
    ArchitecturePredicate predicate = nullptr;
    int depth = 0;
    bool found = false;
};

// Context: a bool, set to true.
void scanAny (const nlohmann::json& value, void* context);
// Context: a PredicateScan.
void scanPred (const nlohmann::json& value, void* context);
} // namespace unplaced
} // namespace wendmark::nam::detail
