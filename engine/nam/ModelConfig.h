#pragma once

#include "nam/Dsp.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace nam
{
// The parsed "config" of one architecture. create builds the network from the model's weights,
// which the network consumes and checks. A config is used once.
class ModelConfig
{
public:
    virtual ~ModelConfig() = default;
    virtual std::unique_ptr<DSP> create (std::vector<float> weights, double sample_rate) = 0;
};

// Turns a model file's "config" and sample rate (-1.0 when the file states none) into a config.
using ConfigParser = std::function<std::unique_ptr<ModelConfig> (const nlohmann::json& config, double sample_rate)>;

// The process-wide map from architecture name (exact, case-sensitive) to the parser of its config.
// Each architecture registers its parser from a static initialiser in its own source file, before
// any model is loaded; afterwards the map is only read, so it takes no lock.
class ConfigParserRegistry
{
public:
    static ConfigParserRegistry& instance();

    // Throws std::runtime_error "Config parser already registered for: " + name and leaves the map
    // unchanged when the name is taken.
    void register_parser (const std::string& name, ConfigParser parser);

    // Throws std::runtime_error "No config parser registered for architecture: " + name.
    std::unique_ptr<ModelConfig> parse (const std::string& name, const nlohmann::json& config, double sample_rate) const;

private:
    ConfigParserRegistry() = default;

    std::unordered_map<std::string, ConfigParser> parsers;
};

namespace detail
{
// Makes the linker keep every built-in architecture's source file, and so run the static
// initialiser that registers its parser (see BuiltInArchitectures.cpp).
void link_built_in_architectures();
} // namespace detail
} // namespace nam
