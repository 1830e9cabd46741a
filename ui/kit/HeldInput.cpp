// The framework's X headers are read here only, for its display connection and its lock: this
// source is compiled on its own, without the precompiled framework headers (ui/kit/CMakeLists.txt).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "HeldInput.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace kestruneamp
{
namespace
{
::Display* frameworkDisplay()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}

// Events wait in the X library's queue: read on the way by a request that waited for the
// server's answer, they make the socket no more readable.
bool eventsHeld (::Display* display)
{
    juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready) > 0;
}
} // namespace

HeldInputWatch::HeldInputWatch()
{
    // The framework's display is opened with its desktop, which may not be made yet.
    if (juce::XWindowSystem::getInstance()->getDisplay() != nullptr)
        startTimer (25);
}

HeldInputWatch::~HeldInputWatch()
{
    stopTimer();
}

void HeldInputWatch::timerCallback()
{
    // The framework's own callback for the display's socket (the one a plug-in host calls when the
    // socket turns readable) takes every queued event and hands each to its window.
    if (auto* display = frameworkDisplay(); display != nullptr && eventsHeld (display))
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (juce::X11Symbols::getInstance()->xConnectionNumber (display));
}

bool keyboardFocusIsNowhere()
{
    auto* display = frameworkDisplay();
    if (display == nullptr)
        return false;
    auto& x = *juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    ::Window focused = None;
    int revert = 0;
    x.xGetInputFocus (display, &focused, &revert);
    return focused == None || focused == PointerRoot || focused == x.xRootWindow (display, x.xDefaultScreen (display));
}

std::optional<juce::Rectangle<int>> boundsOnServer (juce::ComponentPeer& peer)
{
    auto* display = frameworkDisplay();
    const auto window = static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (peer.getNativeHandle()));
    if (display == nullptr || window == 0)
        return std::nullopt;
    auto& x = *juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    ::Window root = 0, child = 0;
    int left = 0, top = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (! x.xGetGeometry (display, window, &root, &left, &top, &width, &height, &border, &depth)
        || ! x.xTranslateCoordinates (display, window, root, 0, 0, &left, &top, &child))
        return std::nullopt;
    return juce::Desktop::getInstance().getDisplays().physicalToLogical (
        juce::Rectangle<int> (left, top, static_cast<int> (width), static_cast<int> (height)));
}
} // namespace kestruneamp
