#include "nam/lstm/LSTMConfig.h"

#include "nam/JsonNumbers.h"
#include "nam/lstm/LSTM.h"

namespace nam::lstm
{
std::unique_ptr<DSP> LSTMConfig::create (std::vector<float> weights, double expected_sample_rate)
{
    return std::make_unique<LSTM> (in_channels, out_channels, num_layers, input_size, hidden_size, weights,
                                   expected_sample_rate);
}

LSTMConfig parse_config_json (const nlohmann::json& config)
{
    LSTMConfig result;
    result.num_layers = json_int (config.at ("num_layers"), "num_layers");
    result.input_size = json_int (config.at ("input_size"), "input_size");
    result.hidden_size = json_int (config.at ("hidden_size"), "hidden_size");
    result.in_channels = json_int_or (config, "in_channels", 1);
    result.out_channels = json_int_or (config, "out_channels", 1);
    return result;
}

std::unique_ptr<ModelConfig> create_config (const nlohmann::json& config, double)
{
    return std::make_unique<LSTMConfig> (parse_config_json (config));
}
} // namespace nam::lstm

namespace nam::detail
{
// Registers the "LSTM" parser while the program loads (see BuiltInArchitectures.cpp).
extern const bool lstm_registered;
const bool lstm_registered = [] {
    ConfigParserRegistry::instance().register_parser ("LSTM", lstm::create_config);
    return true;
}();
} // namespace nam::detail
