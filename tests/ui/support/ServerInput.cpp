#include "ServerInput.h"

#include <bit>
#include <cstdint>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <bit>

namespace kestrune::testing
{
struct ServerInput::Connection
{
    Display* display = XOpenDisplay (nullptr);
    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
};

ServerInput::ServerInput() : connection (std::make_unique<Connection>()) {}

ServerInput::~ServerInput() = default;

bool ServerInput::ready() const
{
    int event = 0, error = 0, major = 0, minor = 0;
    return connection->display != nullptr && XTestQueryExtension (connection->display, &event, &error, &major, &minor);
}

void ServerInput::click (juce::Point<int> screen, int button, bool withControl)
{
    auto* display = connection->display;
    const auto control = XKeysymToKeycode (display, XK_Control_L);
    XTestFakeMotionEvent (display, -1, screen.x, screen.y, 0);
    if (withControl)
        XTestFakeKeyEvent (display, control, True, 0);
    XTestFakeButtonEvent (display, static_cast<unsigned int> (button), True, 0);
    XTestFakeButtonEvent (display, static_cast<unsigned int> (button), False, 0);
    if (withControl)
        XTestFakeKeyEvent (display, control, False, 0);
    XSync (display, False);
}

void ServerInput::move (juce::Point<int> screen)
{
    XTestFakeMotionEvent (connection->display, -1, screen.x, screen.y, 0);
    XFlush (connection->display);
}

void ServerInput::press (unsigned long keySymbol)
{
    auto* display = connection->display;
    const auto code = XKeysymToKeycode (display, static_cast<KeySym> (keySymbol));
    XTestFakeKeyEvent (display, code, True, 0);
    XTestFakeKeyEvent (display, code, False, 0);
    XSync (display, False);
}

void ServerInput::focus (void* window)
{
    auto* display = connection->display;
    XSetInputFocus (display, static_cast<Window> (reinterpret_cast<std::uintptr_t> (window)), RevertToParent, CurrentTime);
    XSync (display, False);
}

void ServerInput::focusPointerRoot()
{
    auto* display = connection->display;
    XSetInputFocus (display, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync (display, False);
}

juce::Image ServerInput::grab (juce::Rectangle<int> screenArea) const
{
    auto* display = connection->display;
    if (display == nullptr)
        return {};
    const auto screen = juce::Rectangle<int> (DisplayWidth (display, DefaultScreen (display)), DisplayHeight (display, DefaultScreen (display)));
    const auto area = screenArea.getIntersection (screen);
    if (area.isEmpty())
        return {};
    XSync (display, False);
    auto* shot = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(), static_cast<unsigned int> (area.getWidth()),
                            static_cast<unsigned int> (area.getHeight()), AllPlanes, ZPixmap);
    if (shot == nullptr)
        return {};
    // A channel's value from its mask, scaled to eight bits.
    const auto channel = [] (unsigned long pixel, unsigned long mask) {
        if (mask == 0)
            return static_cast<juce::uint8> (0);
        const auto shift = std::countr_zero (mask);
        const auto top = mask >> shift;
        return static_cast<juce::uint8> (((pixel & mask) >> shift) * 255u / top);
    };
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), false);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto pixel = XGetPixel (shot, x, y);
            image.setPixelAt (x, y, juce::Colour (channel (pixel, shot->red_mask), channel (pixel, shot->green_mask), channel (pixel, shot->blue_mask), static_cast<juce::uint8> (255)));
        }
    XDestroyImage (shot);
    return image;
}

void ServerInput::moveWindow (void* window, juce::Point<int> topLeft)
{
    auto* display = connection->display;
    XMoveWindow (display, static_cast<Window> (reinterpret_cast<std::uintptr_t> (window)), topLeft.x, topLeft.y);
    XSync (display, False);
}

void ServerInput::resizeWindow (void* window, juce::Point<int> size)
{
    auto* display = connection->display;
    XResizeWindow (display, static_cast<Window> (reinterpret_cast<std::uintptr_t> (window)), static_cast<unsigned int> (size.x),
                   static_cast<unsigned int> (size.y));
    XSync (display, False);
}

juce::Rectangle<int> ServerInput::windowBounds (void* window) const
{
    auto* display = connection->display;
    const auto handle = static_cast<Window> (reinterpret_cast<std::uintptr_t> (window));
    Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (display == nullptr || ! XGetGeometry (display, handle, &root, &x, &y, &width, &height, &border, &depth)
        || ! XTranslateCoordinates (display, handle, root, 0, 0, &x, &y, &child))
        return {};
    return { x, y, static_cast<int> (width), static_cast<int> (height) };
}

bool ServerInput::shows (void* window) const
{
    XWindowAttributes attributes {};
    return connection->display != nullptr
           && XGetWindowAttributes (connection->display, static_cast<Window> (reinterpret_cast<std::uintptr_t> (window)), &attributes) != 0
           && attributes.map_state == IsViewable;
}

int windowsShownBesides (const juce::Component& ownWindow)
{
    auto& desktop = juce::Desktop::getInstance();
    int shown = 0;
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != &ownWindow && c->isShowing())
            ++shown;
    return shown;
}
} // namespace kestrune::testing
