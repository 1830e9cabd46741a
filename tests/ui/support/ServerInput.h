#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestrune::testing
{
// The X server's own pointer and keyboard, through a connection of the test's (its test extension):
// presses and keys that reach a window through the server, its peer and the framework's hit-testing
// and keyboard focus, as a user's do. Each call flushes its events to the server; the caller waits
// for what they should cause (the framework reads them from its own connection).
class ServerInput
{
public:
    ServerInput();
    ~ServerInput();
    ServerInput (const ServerInput&) = delete;
    ServerInput& operator= (const ServerInput&) = delete;

    // A server with the test extension answers.
    bool ready() const;

    // A press and release of the button (1 left, 3 right) at the screen point, with the control
    // key held around it when asked.
    void click (juce::Point<int> screen, int button = 1, bool withControl = false);
    // A press and release of the key (an X key symbol such as XK_b or XK_Escape).
    void press (unsigned long keySymbol);
    // Gives the window the keyboard, as a window manager does with a window it shows.
    void focus (void* window);
    // What the screen shows in the area now (an opaque image; null when the server gives none).
    juce::Image screenImage (juce::Rectangle<int> area) const;

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};

// The windows of the framework showing on the desktop besides the given one: popup menus, dialogs.
int windowsShownBesides (const juce::Component& ownWindow);
} // namespace kestrune::testing
