#include "DisplayProvider.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestruneamp
{
namespace
{
// The framework's desktop. Without a display server the framework reports no displays.
class DesktopDisplays : public DisplayProvider
{
public:
    std::vector<DisplayArea> displays() const override
    {
        std::vector<DisplayArea> list;
        for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
            list.push_back ({ display.totalArea, display.userArea, display.isMain });
        return list;
    }
};

// The provider in place; null means the desktop. Message thread.
const DisplayProvider* injected = nullptr;
} // namespace

std::optional<DisplayArea> DisplayProvider::mainDisplay() const
{
    for (const auto& display : displays())
        if (display.isMain)
            return display;
    return std::nullopt;
}

FixedDisplays FixedDisplays::single (int width, int height, int menuBarHeight)
{
    return FixedDisplays ({ { { 0, 0, width, height }, { 0, menuBarHeight, width, height - menuBarHeight }, true } });
}

const DisplayProvider& displayProvider()
{
    static const DesktopDisplays desktop;
    return injected != nullptr ? *injected : desktop;
}

ScopedDisplayProvider::ScopedDisplayProvider (std::unique_ptr<DisplayProvider> provider)
    : own (std::move (provider)), previous (injected)
{
    injected = own.get();
}

ScopedDisplayProvider::ScopedDisplayProvider (FixedDisplays displays)
    : ScopedDisplayProvider (std::make_unique<FixedDisplays> (std::move (displays)))
{
}

ScopedDisplayProvider::~ScopedDisplayProvider()
{
    injected = previous;
}
} // namespace kestruneamp
