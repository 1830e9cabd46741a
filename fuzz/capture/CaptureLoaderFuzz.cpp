// Arbitrary bytes as a capture file: container or model text, loaded for one and for two
// channels, and every network that loads is reset and run over a few blocks. Any exception is an
// orderly refusal; a crash, a sanitizer report or a hang is a finding.
//
// Besides the architectures the library registers, the target has the capture tests' small
// architecture "CaptureTestFir", whose size comes from the file, so that the build paths are
// reached without them.
#include "capture/CaptureLoader.h"

#include "TestArchitecture.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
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
    (void) capture::testing::firModel; // keeps the test architecture's registration linked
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
