// Arbitrary bytes as a capture file: container or model text, loaded for one and for two
// channels, and every network that loads is reset and run over a few blocks. Any exception is an
// orderly refusal; a crash, a sanitizer report or a hang is a finding.
//
// Besides the architectures the library registers, the target registers "FuzzFir", a small
// network whose size comes from the file, so that the build paths are reached without them.
#include "capture/CaptureLoader.h"

#include "nam/ModelConfig.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace
{
class FuzzFir : public nam::DSP
{
public:
    FuzzFir (std::vector<float> t, double rate) : DSP (1, 1, rate), taps (std::move (t)), past (taps.size(), 0.0f) {}

    void process (float** input, float** output, int n) override
    {
        for (int i = 0; i < n; ++i)
        {
            for (std::size_t k = past.size(); k-- > 1;)
                past[k] = past[k - 1];
            if (! past.empty())
                past[0] = input[0][i];
            float sum = 0.0f;
            for (std::size_t k = 0; k < taps.size(); ++k)
                sum += taps[k] * past[k];
            output[0][i] = sum;
        }
    }

private:
    std::vector<float> taps, past;
};

class FuzzFirConfig : public nam::ModelConfig
{
public:
    explicit FuzzFirConfig (std::int64_t n) : taps (n) {}

    std::unique_ptr<nam::DSP> create (std::vector<float> weights, double rate) override
    {
        if (taps < 0 || taps > 256 || weights.size() != static_cast<std::size_t> (taps))
            throw std::runtime_error ("FuzzFir: taps and weights disagree");
        return std::make_unique<FuzzFir> (std::move (weights), rate);
    }

    std::int64_t taps;
};

const bool registered = [] {
    nam::ConfigParserRegistry::instance().register_parser ("FuzzFir", [] (const nlohmann::json& config, double) {
        return std::make_unique<FuzzFirConfig> (config.at ("taps").get<std::int64_t>());
    });
    return true;
}();

void run (nam::DSP& dsp)
{
    constexpr int maxBlock = 64;
    // Prewarming is a count of silent samples from the file; running it adds nothing here.
    dsp.SetPrewarmOnReset (false);
    dsp.Reset (48000.0, maxBlock);

    std::vector<std::vector<float>> inputs (static_cast<std::size_t> (dsp.NumInputChannels()), std::vector<float> (maxBlock, 0.25f));
    std::vector<std::vector<float>> outputs (static_cast<std::size_t> (dsp.NumOutputChannels()), std::vector<float> (maxBlock));
    std::vector<float*> in, out;
    for (auto& channel : inputs)
        in.push_back (channel.data());
    for (auto& channel : outputs)
        out.push_back (channel.data());
    for (const int n : { maxBlock, 1, 0, 17 })
        dsp.process (in.data(), out.data(), n);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    (void) registered;
    for (const int requested : { 1, 2 })
    {
        try
        {
            wendmark::nam::detail::NetworkPair networks;
            wendmark::nam::detail::ModelTraits traits;
            const int built = wendmark::nam::detail::loadNetworks (data, size, requested, networks, traits);
            for (int i = 0; i < built; ++i)
                run (*networks[static_cast<std::size_t> (i)]);
        }
        catch (const std::exception&)
        {
        }
    }
    return 0;
}
