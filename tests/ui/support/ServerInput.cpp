#include "ServerInput.h"

#include <cstdint>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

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
    XFlush (display);
}

void ServerInput::press (unsigned long keySymbol)
{
    auto* display = connection->display;
    const auto code = XKeysymToKeycode (display, static_cast<KeySym> (keySymbol));
    XTestFakeKeyEvent (display, code, True, 0);
    XTestFakeKeyEvent (display, code, False, 0);
    XFlush (display);
}

void ServerInput::focus (void* window)
{
    auto* display = connection->display;
    XSetInputFocus (display, static_cast<Window> (reinterpret_cast<std::uintptr_t> (window)), RevertToParent, CurrentTime);
    XFlush (display);
}

void ServerInput::move (void* window, juce::Point<int> topLeft)
{
    auto* display = connection->display;
    XMoveWindow (display, static_cast<Window> (reinterpret_cast<std::uintptr_t> (window)), topLeft.x, topLeft.y);
    XSync (display, False);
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
