#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestruneamp
{
// Shows a popup menu asynchronously with the given options. The callback receives the chosen item's
// ID, 0 when the menu was dismissed; it runs later on the message thread, so a callback that needs
// a component holds a weak reference to it. Every call shows its menu. Message thread only.
void showMenuAsync (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                    std::function<void (int)> callback);

// The screen's way, whatever route is in place (a route that only watches ends here): once the
// menu closed and the callback ran, the keyboard goes back to the window the menu came from when it
// went nowhere (KeyboardReturn). A menu drawn inside a component (the options' parent) closes,
// answering 0, when that component changes size: resized or taken to or from full screen with its
// window, it no longer has the menu's control where the menu stands.
void showMenuOnScreen (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                       std::function<void (int)> callback);

// The way a menu leaves `showMenuAsync`: a route replaces the screen, so tests can see which menu
// was shown and answer it as the user would, without a display.
using MenuRoute = std::function<void (const juce::PopupMenu&, const juce::PopupMenu::Options&, std::function<void (int)>)>;

// Puts a route in place for its own lifetime, then restores the previous one. Message thread only.
class ScopedMenuRoute
{
public:
    explicit ScopedMenuRoute (MenuRoute route);
    ~ScopedMenuRoute();

    ScopedMenuRoute (const ScopedMenuRoute&) = delete;
    ScopedMenuRoute& operator= (const ScopedMenuRoute&) = delete;

private:
    MenuRoute previous;
};
} // namespace kestruneamp
