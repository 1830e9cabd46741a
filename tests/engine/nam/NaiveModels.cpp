#include "NaiveModels.h"

#include "NaiveParts.h"

namespace nam::testing
{
namespace
{
using naive::Activation;
using naive::Convolution;
using naive::Reader;
using naive::zeros;
using nlohmann::json;

Reader readerOf (const json& model)
{
    Reader reader;
    reader.values = model.at ("weights").get<std::vector<double>>();
    return reader;
}

void expectAllRead (const Reader& reader)
{
    if (reader.position != reader.values.size())
        throw std::runtime_error ("naive model: too many weights");
}

size_t framesOf (const Signal& x) { return x.empty() ? 0 : x[0].size(); }

Signal linear (const json& model, const Signal& x)
{
    const auto& config = model.at ("config");
    const int taps = config.at ("receptive_field").get<int>();
    const int out = config.value ("out_channels", 1);
    Reader reader = readerOf (model);
    std::vector<double> kernel (static_cast<size_t> (taps));
    for (auto& tap : kernel)
        tap = reader.next();
    const double bias = config.at ("bias").get<bool>() ? reader.next() : 0.0;
    expectAllRead (reader);

    Signal y = zeros (static_cast<size_t> (out), framesOf (x));
    for (size_t c = 0; c < std::min (x.size(), y.size()); ++c)
        for (size_t t = 0; t < framesOf (x); ++t)
        {
            double sum = bias;
            for (size_t m = 0; m < kernel.size() && m <= t; ++m)
                sum += kernel[m] * x[c][t - m];
            y[c][t] = sum;
        }
    return y;
}

Signal convNet (const json& model, const Signal& x)
{
    const auto& config = model.at ("config");
    const int channels = config.at ("channels").get<int>();
    const bool batchnorm = config.at ("batchnorm").get<bool>();
    const int groups = config.value ("groups", 1);
    const auto activation = Activation::parse (config.at ("activation"));
    Reader reader = readerOf (model);

    Signal signal = x;
    int in = config.value ("in_channels", 1);
    for (const int dilation : config.at ("dilations").get<std::vector<int>>())
    {
        const Convolution conv (in, channels, 2, dilation, groups, ! batchnorm, reader);
        Signal y = conv (signal);
        if (batchnorm)
        {
            std::vector<double> stats (4 * static_cast<size_t> (channels));
            for (auto& value : stats)
                value = reader.next();
            const double epsilon = reader.next();
            for (size_t r = 0; r < y.size(); ++r)
            {
                const double mean = stats[r], variance = stats[y.size() + r];
                const double weight = stats[2 * y.size() + r], bias = stats[3 * y.size() + r];
                for (auto& value : y[r])
                    value = (value - mean) / std::sqrt (variance + epsilon) * weight + bias;
            }
        }
        signal = activation (y);
        in = channels;
    }
    const Convolution head (channels, config.value ("out_channels", 1), 1, 1, 1, true, reader);
    expectAllRead (reader);
    return head (signal);
}

double logistic (double v) { return 1.0 / (1.0 + std::exp (-v)); }

Signal lstm (const json& model, const Signal& x)
{
    const auto& config = model.at ("config");
    const int layersCount = config.at ("num_layers").get<int>();
    const size_t inputSize = config.at ("input_size").get<size_t>();
    const size_t h = config.at ("hidden_size").get<size_t>();
    const size_t out = static_cast<size_t> (config.value ("out_channels", 1));
    Reader reader = readerOf (model);

    struct Layer
    {
        size_t in;
        std::vector<std::vector<double>> w; // 4h rows of in + h
        std::vector<double> b, hidden, cell;
    };
    std::vector<Layer> layers;
    for (int l = 0; l < layersCount; ++l)
    {
        Layer layer;
        layer.in = l == 0 ? inputSize : h;
        layer.w.assign (4 * h, std::vector<double> (layer.in + h));
        for (auto& row : layer.w)
            for (auto& value : row)
                value = reader.next();
        for (auto* list : { &layer.b, &layer.hidden, &layer.cell })
            for (size_t k = 0; k < (list == &layer.b ? 4 * h : h); ++k)
                list->push_back (reader.next());
        layers.push_back (std::move (layer));
    }
    std::vector<std::vector<double>> headWeight (out, std::vector<double> (h));
    for (auto& row : headWeight)
        for (auto& value : row)
            value = reader.next();
    std::vector<double> headBias (out);
    for (auto& value : headBias)
        value = reader.next();

    Signal y = zeros (out, framesOf (x));
    for (size_t t = 0; t < framesOf (x); ++t)
    {
        std::vector<double> input (inputSize, 0.0);
        for (size_t c = 0; c < x.size(); ++c)
            input[c] = x[c][t];
        if (layers.empty())
        {
            for (size_t k = 0; k < out; ++k)
                y[k][t] = k < x.size() ? input[k] : 0.0;
            continue;
        }
        for (auto& layer : layers)
        {
            std::vector<double> joined = input;
            joined.insert (joined.end(), layer.hidden.begin(), layer.hidden.end());
            std::vector<double> gates = layer.b;
            for (size_t r = 0; r < 4 * h; ++r)
                for (size_t c = 0; c < joined.size(); ++c)
                    gates[r] += layer.w[r][c] * joined[c];
            for (size_t k = 0; k < h; ++k)
            {
                layer.cell[k] = logistic (gates[h + k]) * layer.cell[k] + logistic (gates[k]) * std::tanh (gates[2 * h + k]);
                layer.hidden[k] = logistic (gates[3 * h + k]) * std::tanh (layer.cell[k]);
            }
            input = layer.hidden;
        }
        for (size_t k = 0; k < out; ++k)
        {
            double sum = headBias[k];
            for (size_t c = 0; c < h; ++c)
                sum += headWeight[k][c] * input[c];
            y[k][t] = sum;
        }
    }
    return y;
}
} // namespace

Signal naiveForward (const json& model, const Signal& input)
{
    const auto architecture = model.at ("architecture").get<std::string>();
    if (architecture == "Linear")
        return linear (model, input);
    if (architecture == "ConvNet")
        return convNet (model, input);
    if (architecture == "LSTM")
        return lstm (model, input);
    if (architecture == "WaveNet")
        return NaiveWaveNet (model).run (input);
    if (architecture == "SlimmableContainer")
        return naiveForward (model.at ("config").at ("submodels").back().at ("model"), input);
    throw std::runtime_error ("naive model: unknown architecture " + architecture);
}

int naiveInputChannels (const json& model)
{
    if (model.at ("architecture") == "SlimmableContainer")
        return naiveInputChannels (model.at ("config").at ("submodels").back().at ("model"));
    return model.at ("config").value ("in_channels", 1);
}
} // namespace nam::testing
