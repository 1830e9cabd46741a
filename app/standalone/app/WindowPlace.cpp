#include "WindowPlace.h"

#include <X11/Xlib.h>

#include <cstdint>

namespace kestruneamp::standalone
{
std::optional<juce::Point<int>> placeOnScreen (const juce::Component& window)
{
    const auto handle = reinterpret_cast<std::uintptr_t> (window.getWindowHandle());
    if (handle == 0)
        return std::nullopt;
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return std::nullopt;
    int x = 0;
    int y = 0;
    ::Window child = 0;
    const bool answered = XTranslateCoordinates (display, static_cast<::Window> (handle), DefaultRootWindow (display), 0, 0, &x, &y, &child) != 0;
    XCloseDisplay (display);
    if (! answered)
        return std::nullopt;
    return juce::Desktop::getInstance().getDisplays().physicalToLogical (juce::Point<int> (x, y));
}
} // namespace kestruneamp::standalone
