#include "nam/ModelConfig.h"

#include <stdexcept>

namespace nam
{
ConfigParserRegistry& ConfigParserRegistry::instance()
{
    detail::link_built_in_architectures();
    static ConfigParserRegistry registry;
    return registry;
}

void ConfigParserRegistry::register_parser (const std::string& name, ConfigParser parser)
{
    if (parsers.count (name) > 0)
        throw std::runtime_error ("Config parser already registered for: " + name);
    parsers.emplace (name, std::move (parser));
}

std::unique_ptr<ModelConfig> ConfigParserRegistry::parse (const std::string& name, const nlohmann::json& config,
                                                          double sample_rate) const
{
    const auto found = parsers.find (name);
    if (found == parsers.end())
        throw std::runtime_error ("No config parser registered for architecture: " + name);
    return found->second (config, sample_rate);
}
} // namespace nam
