#include "NaiveWaveNet.h"

#include "NaiveParts.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

namespace nam::testing
{
namespace
{
using naive::Activation;
using naive::Convolution;
using naive::Reader;
using naive::zeros;
using nlohmann::json;

// Feature-wise modulation: a 1x1 of the condition gives a scale per row and frame (and an
// offset with shift).
struct Film
{
    bool active = false, shift = true;
    int groups = 1, width = 0;
    Convolution conv;

    static Film parse (const json& layer, const char* key)
    {
        Film f;
        if (! layer.contains (key) || layer.at (key) == json (false))
            return f;
        const auto& j = layer.at (key);
        f.active = j.value ("active", true);
        f.shift = j.value ("shift", true);
        f.groups = j.value ("groups", 1);
        return f;
    }

    void read (int conditionSize, int width_, Reader& reader)
    {
        width = width_;
        conv = Convolution (conditionSize, shift ? 2 * width : width, 1, 1, groups, true, reader);
    }

    Signal operator() (const Signal& x, const Signal& condition) const
    {
        const Signal m = conv (condition);
        Signal y = x;
        for (int r = 0; r < width; ++r)
            for (size_t t = 0; t < y[static_cast<size_t> (r)].size(); ++t)
            {
                y[static_cast<size_t> (r)][t] *= m[static_cast<size_t> (r)][t];
                if (shift)
                    y[static_cast<size_t> (r)][t] += m[static_cast<size_t> (width + r)][t];
            }
        return y;
    }
};

Signal add (Signal a, const Signal& b)
{
    for (size_t r = 0; r < a.size(); ++r)
        for (size_t t = 0; t < a[r].size(); ++t)
            a[r][t] += b[r][t];
    return a;
}

Signal rows (const Signal& x, size_t first, size_t count) { return Signal (x.begin() + static_cast<long> (first), x.begin() + static_cast<long> (first + count)); }

const char* const filmKeys[] = { "conv_pre_film", "conv_post_film", "input_mixin_pre_film",
                                 "input_mixin_post_film", "activation_pre_film", "activation_post_film",
                                 "layer1x1_post_film", "head1x1_post_film" };

struct Layer
{
    int channels, bottleneck, conditionSize, doubled;
    std::string gating = "none";
    Activation activation, secondary;
    bool layer1x1 = true, head1x1 = false;
    Convolution conv, mixin, conv1x1, head1x1Conv;
    Film films[8];

    Signal film (int index, const Signal& x, const Signal& condition) const
    {
        return films[index].active ? films[index](x, condition) : x;
    }

    // Returns the residual output and the head output.
    std::pair<Signal, Signal> operator() (const Signal& x, const Signal& condition) const
    {
        Signal convOut = film (1, conv (film (0, x, condition)), condition);
        Signal mixOut = film (3, mixin (film (2, condition, condition)), condition);
        Signal z = film (4, add (convOut, mixOut), condition);

        Signal a;
        if (gating == "none")
            a = activation (z);
        else
        {
            const Signal top = rows (z, 0, static_cast<size_t> (bottleneck));
            const Signal gate = secondary (rows (z, static_cast<size_t> (bottleneck), static_cast<size_t> (bottleneck)));
            const Signal activated = activation (top);
            a = top;
            for (size_t r = 0; r < a.size(); ++r)
                for (size_t t = 0; t < a[r].size(); ++t)
                    a[r][t] = gating == "gated" ? activated[r][t] * gate[r][t]
                                                : (1.0 - gate[r][t]) * top[r][t] + gate[r][t] * activated[r][t];
        }
        a = film (5, a, condition);

        Signal next = x;
        if (layer1x1)
            next = add (x, film (6, conv1x1 (a), condition));
        Signal head = head1x1 ? film (7, head1x1Conv (a), condition) : a;
        return { next, head };
    }
};

struct LayerArray
{
    Convolution rechannel, headRechannel;
    std::vector<Layer> layers;
    int channels = 0;
};

Activation secondaryFor (const json& layer, size_t i, const std::string& mode)
{
    if (mode == "none")
        return {};
    if (! layer.contains ("secondary_activation"))
        return Activation::parse ("Sigmoid");
    const auto& s = layer.at ("secondary_activation");
    return Activation::parse (s.is_array() ? s.at (i) : s);
}

std::string gatingFor (const json& layer, size_t i)
{
    if (layer.contains ("gating_mode"))
    {
        const auto& g = layer.at ("gating_mode");
        return (g.is_array() ? g.at (i) : g).get<std::string>();
    }
    return layer.value ("gated", false) ? "gated" : "none";
}
} // namespace

struct NaiveWaveNet::Model
{
    int inChannels = 1;
    std::vector<LayerArray> arrays;
    double headScale = 0.0;
    bool withHead = false;
    std::vector<Convolution> headConvs;
    Activation headActivation;
    std::unique_ptr<NaiveWaveNet> condition;
};

NaiveWaveNet::NaiveWaveNet (const json& file)
{
    model.resize (1);
    Model& m = model[0];
    const auto& config = file.at ("config");
    Reader reader;
    reader.values = file.at ("weights").get<std::vector<double>>();

    m.inChannels = config.value ("in_channels", 1);
    if (config.contains ("condition_dsp") && ! config.at ("condition_dsp").is_null())
        m.condition = std::make_unique<NaiveWaveNet> (config.at ("condition_dsp"));

    for (const auto& a : config.at ("layers"))
    {
        LayerArray array;
        const int channels = a.at ("channels").get<int>();
        const int bottleneck = a.value ("bottleneck", channels);
        const int conditionSize = a.at ("condition_size").get<int>();
        const bool layer1x1 = ! a.contains ("layer1x1") || a.at ("layer1x1").at ("active").get<bool>();
        const int layer1x1Groups = a.contains ("layer1x1") ? a.at ("layer1x1").at ("groups").get<int>() : 1;
        const bool head1x1 = a.contains ("head1x1") && a.at ("head1x1").at ("active").get<bool>();
        const int headOut = head1x1 ? a.at ("head1x1").at ("out_channels").get<int>() : channels;
        const int head1x1Groups = head1x1 ? a.at ("head1x1").at ("groups").get<int>() : 1;
        const bool headObject = a.contains ("head") && ! a.at ("head").is_null();
        const int headSize = headObject ? a.at ("head").at ("out_channels").get<int>() : a.at ("head_size").get<int>();
        const int headKernel = headObject ? a.at ("head").at ("kernel_size").get<int>() : 1;
        const bool headBias = headObject ? a.at ("head").at ("bias").get<bool>() : a.at ("head_bias").get<bool>();
        const auto dilations = a.at ("dilations").get<std::vector<int>>();

        array.channels = channels;
        array.rechannel = Convolution (a.at ("input_size").get<int>(), channels, 1, 1, 1, false, reader);
        for (size_t i = 0; i < dilations.size(); ++i)
        {
            Layer layer;
            layer.channels = channels;
            layer.bottleneck = bottleneck;
            layer.conditionSize = conditionSize;
            layer.gating = gatingFor (a, i);
            layer.doubled = layer.gating == "none" ? bottleneck : 2 * bottleneck;
            const auto& activation = a.at ("activation");
            layer.activation = Activation::parse (activation.is_array() ? activation.at (i) : activation);
            layer.secondary = secondaryFor (a, i, layer.gating);
            layer.layer1x1 = layer1x1;
            layer.head1x1 = head1x1;
            const int kernel = a.contains ("kernel_size") ? a.at ("kernel_size").get<int>() : a.at ("kernel_sizes").at (i).get<int>();

            layer.conv = Convolution (channels, layer.doubled, kernel, dilations[i], a.value ("groups_input", 1), true, reader);
            layer.mixin = Convolution (conditionSize, layer.doubled, 1, 1, a.value ("groups_input_mixin", 1), false, reader);
            if (layer1x1)
                layer.conv1x1 = Convolution (bottleneck, channels, 1, 1, layer1x1Groups, true, reader);
            if (head1x1)
                layer.head1x1Conv = Convolution (bottleneck, headOut, 1, 1, head1x1Groups, true, reader);

            const int widths[] = { channels, layer.doubled, conditionSize, layer.doubled, layer.doubled, bottleneck, channels, headOut };
            for (int f = 0; f < 8; ++f)
            {
                layer.films[f] = Film::parse (a, filmKeys[f]);
                if ((f == 6 && ! layer1x1) || (f == 7 && ! head1x1))
                    layer.films[f].active = false;
                if (layer.films[f].active)
                    layer.films[f].read (conditionSize, widths[f], reader);
            }
            array.layers.push_back (std::move (layer));
        }
        array.headRechannel = Convolution (head1x1 ? headOut : bottleneck, headSize, headKernel, 1, 1, headBias, reader);
        m.arrays.push_back (std::move (array));
    }

    if (config.contains ("head") && ! config.at ("head").is_null())
    {
        const auto& h = config.at ("head");
        m.withHead = true;
        m.headActivation = Activation::parse (h.at ("activation"));
        const auto kernels = h.at ("kernel_sizes").get<std::vector<int>>();
        int in = m.arrays.back().headRechannel.out;
        for (size_t i = 0; i < kernels.size(); ++i)
        {
            const int out = i + 1 == kernels.size() ? h.at ("out_channels").get<int>() : h.at ("channels").get<int>();
            m.headConvs.emplace_back (in, out, kernels[i], 1, 1, true, reader);
            in = out;
        }
    }

    m.headScale = reader.next();
    if (reader.position != reader.values.size())
        throw std::runtime_error ("naive WaveNet: too many weights");
}

NaiveWaveNet::~NaiveWaveNet() = default;

int NaiveWaveNet::inChannels() const { return model[0].inChannels; }

int NaiveWaveNet::outChannels() const
{
    const auto& m = model[0];
    return m.withHead ? m.headConvs.back().out : m.arrays.back().headRechannel.out;
}

Signal NaiveWaveNet::run (const Signal& input) const
{
    const auto& m = model[0];
    const size_t frames = input.empty() ? 0 : input[0].size();
    const Signal condition = m.condition != nullptr ? m.condition->run (input) : input;

    Signal residual = input;
    Signal headSum;
    for (size_t a = 0; a < m.arrays.size(); ++a)
    {
        const auto& array = m.arrays[a];
        Signal x = array.rechannel (residual);
        Signal sum = a == 0 ? zeros (array.layers.empty() ? 0 : static_cast<size_t> (array.layers[0].head1x1 ? array.layers[0].head1x1Conv.out : array.layers[0].bottleneck), frames)
                            : headSum;
        for (const auto& layer : array.layers)
        {
            auto [next, head] = layer (x, condition);
            sum = add (sum, head);
            x = std::move (next);
        }
        residual = x;
        headSum = array.headRechannel (sum);
    }

    Signal out = headSum;
    for (auto& row : out)
        for (auto& value : row)
            value *= m.headScale;
    for (const auto& conv : m.headConvs)
        out = conv (m.headActivation (out));
    return out;
}
} // namespace nam::testing
