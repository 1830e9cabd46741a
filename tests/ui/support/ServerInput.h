#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestrune::testing
{
// The X server's own pointer and keyboard, through a connection of the test's (its test extension):
// presses and keys that reach a window through the server, its peer and the framework's hit-testing
// and keyboard focus, as a user's do. Each call returns once the server has taken its events and
// sent what they cause to the framework's connection; the caller waits for what they should do
// there (the framework reads them from its own connection, in its own time).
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
    // The pointer moved to the screen point, no button held.
    void move (juce::Point<int> screen);
    // A press and release of the key (an X key symbol such as XK_b or XK_Escape).
    void press (unsigned long keySymbol);
    // Gives the window the keyboard, as a window manager does with a window it shows.
    void focus (void* window);
    // Gives the keyboard to the pointer's root window (PointerRoot): each key then goes to the
    // window under the pointer, where some window managers and sessions leave the focus.
    void focusPointerRoot();
    // What the screen shows over the area now (screen pixels; the part of it on the screen), as the
    // server holds it: the windows' own painting after every partial repaint they made, and whatever
    // covers it, such as an OpenGL surface; an empty image when the server cannot give it.
    juce::Image grab (juce::Rectangle<int> screenArea) const;
    // Moves the top-level window to the screen point, as a window manager does when the user drags
    // it, and returns once the server has moved it (the framework hears of it only later).
    void moveWindow (void* window, juce::Point<int> topLeft);
    // Gives the top-level window a new size, as a window manager does when the user drags its
    // border, and returns once the server has resized it.
    void resizeWindow (void* window, juce::Point<int> size);
    // Where the server has the top-level window now (screen pixels); empty when it has no such
    // window. Under a window manager this is what the manager granted, which the framework hears of
    // only later.
    juce::Rectangle<int> windowBounds (void* window) const;
    // The top-level window is mapped and viewable on the server now (its owner's requests that the
    // server has taken, whatever the framework has heard of them).
    bool shows (void* window) const;

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};

// The windows of the framework showing on the desktop besides the given one: popup menus, dialogs.
int windowsShownBesides (const juce::Component& ownWindow);
} // namespace kestrune::testing
