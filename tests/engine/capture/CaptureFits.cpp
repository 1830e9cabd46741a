#include "CaptureFits.h"

#include "ModelFixtures.h"
#include "RigPackWriter.h"

namespace capture::testing
{
std::string delayCaptureText (int delay, float gain)
{
    auto fixture = nam::testing::makeLinear ({ .receptiveField = delay + 1, .bias = false }, 1);
    std::vector<float> weights (static_cast<std::size_t> (delay + 1), 0.0f);
    weights.back() = gain; // the oldest sample of the window
    fixture.model["weights"] = weights;
    return fixture.text();
}

std::shared_ptr<const kestruneamp::device::DeviceLibrary::Pack> singleFileDevice (const std::filesystem::path& path)
{
    auto pack = std::make_shared<kestruneamp::device::DeviceLibrary::Pack>();
    pack->name = "single";
    pack->file = juce::File (path.string());
    pack->singleFile = true;
    return pack;
}

kestruneamp::core::CapturedBlock::FitAsk fitAskFor (const std::filesystem::path& path, const std::string& name)
{
    kestruneamp::core::CapturedBlock::FitAsk ask;
    ask.device = singleFileDevice (path);
    wendmark::rigplayer::CaptureFile file;
    file.file = name;
    ask.captures.files = { file };
    return ask;
}
} // namespace capture::testing
