#include "RigHarness.h"

#include "AllocationCounter.h"
#include "ModelFixtures.h"

namespace capture::testing
{
std::vector<std::byte> linearCapture (float gain, int receptiveField)
{
    auto fixture = nam::testing::makeLinear ({ .receptiveField = receptiveField, .bias = false }, 1);
    std::vector<float> kernel (static_cast<std::size_t> (receptiveField), 0.0f);
    kernel.back() = gain; // the newest sample's tap
    fixture.model["weights"] = kernel;
    const auto text = fixture.text();
    const auto* first = reinterpret_cast<const std::byte*> (text.data());
    return { first, first + text.size() };
}

RigHarness::RigHarness (const RigUnit& unit, std::vector<float> modelGains, double rate, int maxBlock, int channels, int field)
    : gains (std::move (modelGains)), receptiveField (field)
{
    player.prepare (rate, maxBlock, channels);
    player.loadUnit (unit, {}, {});
    buffers.assign (2, std::vector<float> (static_cast<std::size_t> (std::max (maxBlock, 1) * 64), 0.0f));
}

bool RigHarness::serve()
{
    const auto request = player.handOver().load.request.load();
    if (request == 0)
        return false;
    auto job = player.takeLoadJob();
    if (! job)
        return true; // a model the unit does not have: failed at once
    const auto model = job->model;
    const auto& setup = player.hostSetup();
    wendmark::rigplayer::RigPlayer::Loaded result;
    static_cast<wendmark::rigplayer::RigPlayer::LoadJob&> (result) = std::move (*job);
    if (! failing.contains (model) && model <= gains.size())
    {
        auto bytes = std::make_shared<const std::vector<std::byte>> (linearCapture (gains.at (model - 1), receptiveField));
        result.prepared = wendmark::nam::NamStage::prepareModel (bytes, setup.hostRate, setup.maxBlock, 0.0f, setup.channels,
                                                                 wendmark::nam::NamStage::Warm::Light);
    }
    player.onLoaded (std::move (result));
    return true;
}

std::vector<float> RigHarness::run (int n, float input, int numChannels)
{
    for (auto& b : buffers)
    {
        b.resize (std::max (b.size(), static_cast<std::size_t> (n)));
        std::fill (b.begin(), b.begin() + n, input);
    }
    std::array<float*, 2> pointers { buffers[0].data(), buffers[1].data() };
    {
        kestrune::testing::ScopedAllocationCounter counter;
        player.process (pointers.data(), numChannels, n);
        allocations += counter.count();
    }
    return { buffers[0].begin(), buffers[0].begin() + n };
}

void RigHarness::settle (int chunks)
{
    for (int i = 0; i < chunks; ++i)
    {
        serve();
        run (player.hostSetup().maxBlock);
    }
}
} // namespace capture::testing
