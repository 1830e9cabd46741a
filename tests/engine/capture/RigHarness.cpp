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

void RigHarness::install (int slot, std::uint64_t model)
{
    auto& p = player;
    auto& stage = p.stages[static_cast<std::size_t> (slot)];
    auto bytes = std::make_shared<const std::vector<std::byte>> (linearCapture (gains.at (model - 1), receptiveField));
    stage.install (wendmark::nam::NamStage::prepareModel (bytes, p.hostRate, p.maxBlock, 0.0f, p.channels,
                                                          wendmark::nam::NamStage::Warm::Light));
    p.live[static_cast<std::size_t> (slot)].exchange (&stage);
    p.modelRates.at (model - 1) = stage.modelSampleRate();
    const auto delay = p.delayOfModel (model, stage);
    if (const auto r = p.loadRequest.load(); r != 0 && static_cast<int> (r & 1) == slot)
        p.loadRequest.store (0);
    p.installSlot.store (slot);
    p.installModel.store (model);
    p.installPrewarm.store (p.warmupLength (stage));
    p.installDelay.store (static_cast<std::int32_t> (delay));
    p.rebuildDelayTable();
    p.installPending.store (true);
}

bool RigHarness::serve()
{
    const auto request = player.loadRequest.load();
    if (request == 0)
        return false;
    const int slot = static_cast<int> (request & 1);
    const auto model = request >> 1;
    if (failing.contains (model) || model == 0 || model > gains.size())
    {
        player.loadRequest.store (0);
        player.loadFailed.store (slot + 1);
        return true;
    }
    install (slot, model);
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
        run (player.maxBlock);
    }
}
} // namespace capture::testing
