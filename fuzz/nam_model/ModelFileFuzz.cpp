// Arbitrary bytes as a model file: the text is parsed with the loader's nesting limit, loaded
// through every registered architecture, and a network that loads is reset and run over a few
// blocks; a network that can run at several sizes is then run narrowed and widened again. Any
// exception is an orderly refusal; a crash, a sanitizer report or a hang is a finding.
//
// Besides the architectures the library registers, the target registers "FuzzConv", a small
// network of the convolution primitives and an activation whose sizes come from the file, so
// that the primitives' own checks meet outside input too.
#include "nam/Activations.h"
#include "nam/Conv1D.h"
#include "nam/Conv1x1.h"
#include "nam/JsonText.h"
#include "nam/ModelFile.h"
#include "nam/SlimmableModel.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// A size from the file, refused unless it is an integer within limits that keep one run short.
int sizeFrom (const nlohmann::json& config, const char* key, int low, int high)
{
    const auto& value = config.at (key);
    if (! value.is_number_integer())
        throw std::runtime_error (std::string ("FuzzConv: ") + key + " must be an integer");
    const auto number = value.get<std::int64_t>();
    if (number < low || number > high)
        throw std::runtime_error (std::string ("FuzzConv: ") + key + " out of range");
    return static_cast<int> (number);
}

// input → 1x1 to `channels` → dilated convolution → activation → grouped 1x1 → sum of the rows.
class FuzzConv : public nam::DSP
{
public:
    FuzzConv (const nlohmann::json& config, const std::vector<float>& weights, double rate)
        : DSP (1, 1, rate),
          channels (sizeFrom (config, "channels", -4, 16)),
          expand (1, channels, true, 1),
          conv (channels, channels, sizeFrom (config, "kernel", -2, 8), config.at ("bias").get<bool>(),
                sizeFrom (config, "dilation", -2, 64), sizeFrom (config, "groups", -2, 16)),
          mix (channels, channels, true, sizeFrom (config, "mix_groups", -2, 16)),
          activation (nam::activations::Activation::get_activation (
              nam::activations::ActivationConfig::from_json (config.at ("activation"))))
    {
        if (activation == nullptr)
            throw std::runtime_error ("FuzzConv: no such activation");
        nam::WeightIterator it (weights);
        expand.set_weights_ (it);
        conv.set_weights_ (it);
        mix.set_weights_ (it);
        if (! it.atEnd())
            throw std::runtime_error ("FuzzConv: more weights than the layout needs");
    }

    void SetMaxBufferSize (int size) override
    {
        DSP::SetMaxBufferSize (size);
        input.setZero (1, size);
        expand.SetMaxBufferSize (size);
        conv.SetMaxBufferSize (size);
        mix.SetMaxBufferSize (size);
    }

    void process (float** in, float** out, int n) override
    {
        for (int t = 0; t < n; ++t)
            input (0, t) = in[0][t];
        expand.process_ (input, n);
        hidden = expand.GetOutput (n); // allocation is fine here
        conv.Process (hidden, n);
        hidden = conv.GetOutput (n);
        activation->apply (hidden);
        mix.process_ (hidden, n);
        const auto result = mix.GetOutput (n);
        for (int t = 0; t < n; ++t)
            out[0][t] = result.col (t).sum();
    }

private:
    int channels;
    nam::Conv1x1 expand;
    nam::Conv1D conv;
    nam::Conv1x1 mix;
    nam::activations::Activation::Ptr activation;
    Eigen::MatrixXf input, hidden;
};

class FuzzConvConfig : public nam::ModelConfig
{
public:
    explicit FuzzConvConfig (nlohmann::json c) : config (std::move (c)) {}

    std::unique_ptr<nam::DSP> create (std::vector<float> weights, double rate) override
    {
        return std::make_unique<FuzzConv> (config, weights, rate);
    }

    nlohmann::json config;
};

const bool registered = [] {
    nam::ConfigParserRegistry::instance().register_parser ("FuzzConv", [] (const nlohmann::json& config, double) {
        return std::make_unique<FuzzConvConfig> (config);
    });
    return true;
}();

void run (nam::DSP& dsp)
{
    constexpr int maxBlock = 64;
    dsp.Reset (48000.0, maxBlock);

    std::vector<std::vector<float>> inputs (static_cast<size_t> (dsp.NumInputChannels()), std::vector<float> (maxBlock));
    std::vector<std::vector<float>> outputs (static_cast<size_t> (dsp.NumOutputChannels()), std::vector<float> (maxBlock));
    std::vector<float*> in, out;
    for (auto& channel : inputs)
    {
        for (int t = 0; t < maxBlock; ++t)
            channel[static_cast<size_t> (t)] = t % 7 == 0 ? 1.0f : -0.25f;
        in.push_back (channel.data());
    }
    for (auto& channel : outputs)
        out.push_back (channel.data());

    for (const int n : { maxBlock, 1, 0, 17, maxBlock, maxBlock })
        dsp.process (in.data(), out.data(), n);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    (void) registered;
    try
    {
        const auto model = nam::parse_model_json_text (std::string (reinterpret_cast<const char*> (data), size));
        // Prewarming is a count of silent samples from the file; running it adds nothing here.
        auto dsp = nam::get_dsp (model, nam::DspLoadOptions { false });
        if (dsp != nullptr)
        {
            dsp->SetPrewarmOnReset (false);
            run (*dsp);
            if (auto* slimmable = dynamic_cast<nam::SlimmableModel*> (dsp.get()))
                for (const double size : { 0.0, 0.5, 1.0 })
                {
                    slimmable->SetSlimmableSize (size);
                    run (*dsp);
                }
        }
    }
    catch (const std::exception&)
    {
    }
    return 0;
}
