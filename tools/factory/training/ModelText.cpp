#include "ModelText.h"

#include "DeviceSpecs.h"
#include "LstmModel.h"
#include "WaveNetModel.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <stdexcept>

namespace kestruneamp::factory
{
std::string numberText (double value)
{
    char buffer[64];
    const auto [end, error] = std::to_chars (buffer, buffer + sizeof (buffer), static_cast<float> (value));
    return error == std::errc() ? std::string (buffer, end) : std::string ("0");
}

std::string modelFileText (const TrainableModel& model, const std::map<std::string, std::string>& texts,
                           const std::map<std::string, double>& numbers)
{
    std::string metadata;
    const auto add = [&metadata] (const std::string& key, const std::string& value) {
        if (! metadata.empty())
            metadata += ',';
        metadata += nlohmann::json (key).dump();
        metadata += ':';
        metadata += value;
    };
    for (const auto& [key, value] : texts)
        add (key, nlohmann::json (value).dump());
    for (const auto& [key, value] : numbers)
        add (key, numberText (value));

    // Eight weights to a line keep the checked-in files readable in a diff.
    std::string weights;
    const auto& p = model.parameters();
    for (size_t i = 0; i < p.size(); ++i)
    {
        if (i > 0)
            weights += i % 8 == 0 ? ",\n" : ",";
        weights += numberText (p[i]);
    }

    return "{\"version\":\"0.5.4\",\n\"metadata\":{" + metadata + "},\n\"architecture\":\"" + model.architecture()
           + "\",\n\"config\":" + model.configText() + ",\n\"sample_rate\":" + std::to_string (static_cast<int> (captureRate))
           + ",\n\"weights\":[\n" + weights + "]}\n";
}

std::unique_ptr<TrainableModel> modelFromFileText (const std::string& text)
{
    const auto file = nlohmann::json::parse (text);
    const auto& config = file.at ("config");
    const std::string architecture = file.at ("architecture").get<std::string>();
    std::unique_ptr<TrainableModel> model;
    if (architecture == "LSTM" && config.at ("num_layers").get<int>() == 1 && config.at ("input_size").get<int>() == 1)
        model = std::make_unique<LstmModel> (config.at ("hidden_size").get<int>(), 0);
    else if (architecture == "WaveNet" && config.at ("layers").size() == 1)
    {
        const auto& layers = config.at ("layers").at (0);
        model = std::make_unique<WaveNetModel> (layers.at ("channels").get<int>(), layers.at ("kernel_size").get<int>(),
                                                layers.at ("dilations").get<std::vector<int>>(), 0);
    }
    else
        throw std::runtime_error ("not a model the factory trainer writes: " + architecture);

    const auto weights = file.at ("weights").get<std::vector<float>>();
    if (weights.size() != model->parameters().size())
        throw std::runtime_error ("the model file holds " + std::to_string (weights.size()) + " weights, the model has "
                                  + std::to_string (model->parameters().size()));
    std::copy (weights.begin(), weights.end(), model->parameters().begin());
    return model;
}
} // namespace kestruneamp::factory
