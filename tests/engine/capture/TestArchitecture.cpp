#include "TestArchitecture.h"

#include "nam/ModelConfig.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace capture::testing
{
namespace
{
class FirConfig : public nam::ModelConfig
{
public:
    explicit FirConfig (std::size_t n) : taps (n) {}

    std::unique_ptr<nam::DSP> create (std::vector<float> weights, double sampleRate) override
    {
        if (weights.size() != taps)
            throw std::runtime_error ("CaptureTestFir: expected " + std::to_string (taps) + " weights");
        return std::make_unique<TestFir> (std::move (weights), sampleRate);
    }

    std::size_t taps;
};

const bool registered = [] {
    nam::ConfigParserRegistry::instance().register_parser ("CaptureTestFir", [] (const nlohmann::json& config, double) {
        const auto& taps = config.at ("taps");
        if (! taps.is_number_unsigned())
            throw std::runtime_error ("CaptureTestFir: taps must be a count");
        return std::make_unique<FirConfig> (taps.get<std::size_t>());
    });
    return true;
}();
} // namespace

TestFir::TestFir (std::vector<float> t, double rate) : DSP (1, 1, rate), taps (std::move (t)), past (taps.size(), 0.0f) {}

void TestFir::process (float** input, float** output, int numFrames)
{
    for (int i = 0; i < numFrames; ++i)
    {
        if (! past.empty())
        {
            std::rotate (past.rbegin(), past.rbegin() + 1, past.rend());
            past[0] = input[0][i];
        }
        float sum = 0.0f;
        for (std::size_t k = 0; k < taps.size(); ++k)
            sum += taps[k] * past[k];
        output[0][i] = sum;
    }
}

nlohmann::json firModel (const std::vector<float>& taps)
{
    (void) registered;
    return { { "version", "0.5.4" },
             { "architecture", "CaptureTestFir" },
             { "config", { { "taps", taps.size() } } },
             { "weights", taps },
             { "sample_rate", 48000 },
             { "metadata", { { "loudness", -18.5 }, { "input_level_dbu", 12.3 }, { "output_level_dbu", nullptr } } } };
}

std::vector<float> render (nam::DSP& network, int samples)
{
    network.Reset (48000.0, 64);
    std::vector<float> in (static_cast<std::size_t> (samples)), out (in.size());
    for (int i = 0; i < samples; ++i)
        in[static_cast<std::size_t> (i)] = static_cast<float> (0.6 * std::sin (0.05 * i) + (i % 11 == 0 ? 0.3 : 0.0));
    for (int start = 0; start < samples; start += 37)
    {
        float* inPtr = in.data() + start;
        float* outPtr = out.data() + start;
        network.process (&inPtr, &outPtr, std::min (37, samples - start));
    }
    return out;
}
} // namespace capture::testing
