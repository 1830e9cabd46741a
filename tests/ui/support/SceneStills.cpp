#include "SceneStills.h"

#include "MessageLoop.h"
#include "StubDrive.h"

#include <algorithm>
#include <memory>
#include <set>

namespace kestrune::testing
{
SceneStills::SceneStills (GlHost& hostToUse) : host (hostToUse), windscreen (std::make_unique<StubDrive>(), [] { return 10.0; })
{
    windscreen.setHostContext (&host.context());
    windscreen.gear = 2;
}

std::vector<juce::Image> SceneStills::of (std::vector<std::unique_ptr<kestruneamp::tallowby::Drive>> drives, int width, int height, int timeoutMilliseconds)
{
    // Shared with the callbacks: a still that comes after the time-out lands in it, not in freed memory.
    const auto stills = std::make_shared<std::vector<juce::Image>>();
    if (! host.waitUntilCreated())
        return {};
    const auto count = drives.size();
    for (auto& drive : drives)
        windscreen.firstFrame (std::move (drive), width, height, [stills] (juce::Image image) { stills->push_back (image); });
    runMessagesUntil ([&] { return stills->size() == count; }, timeoutMilliseconds);
    return *stills;
}

StillDifference compareStills (const juce::Image& first, const juce::Image& second)
{
    StillDifference difference;
    std::set<juce::uint32> colours;
    for (int y = 0; y < first.getHeight(); ++y)
        for (int x = 0; x < first.getWidth(); ++x)
        {
            const auto a = first.getPixelAt (x, y);
            colours.insert (a.getARGB());
            difference.differing += a != second.getPixelAt (x, y) ? 1 : 0;
        }
    difference.colours = colours.size();
    return difference;
}

bool allZero (const std::vector<GLuint>& names)
{
    return std::all_of (names.begin(), names.end(), [] (GLuint n) { return n == 0; });
}
} // namespace kestrune::testing
