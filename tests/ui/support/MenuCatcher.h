#pragma once

#include "kit/ShowMenuAsync.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrune::testing
{
// Catches every menu shown through kestruneamp::showMenuAsync while it lives, instead of the
// screen, so a test can read a menu and answer it as the user would (or answer it late, after its
// owner is gone).
class MenuCatcher
{
public:
    struct Shown
    {
        juce::PopupMenu menu;
        juce::PopupMenu::Options options;
        std::function<void (int)> callback;

        // The user's choice of the item with the ID (0: dismissed). Answers once.
        void choose (int itemId);
    };

    MenuCatcher();

    // The menus shown so far, oldest first.
    std::vector<Shown> shown;
    // Each menu also goes to the screen, as the user gets it (the screen then holds its answer).
    bool showToo = false;

    Shown& last() { return shown.back(); }

private:
    kestruneamp::ScopedMenuRoute route;
};

// Lets every menu shown through kestruneamp::showMenuAsync reach the screen while it lives, and keeps
// each as it was shown, so that a test can find an item in the popup window and click it there.
class MenuWatcher
{
public:
    MenuWatcher();

    // The menus shown so far, oldest first.
    std::vector<juce::PopupMenu> shown;

private:
    kestruneamp::ScopedMenuRoute route;
};

// The screen point at the middle of the menu's top-level item with the text, in the framework's
// popup window that shows it (the window's rows are the menu's items in their order); none when no
// popup window shows or the menu has no such item.
std::optional<juce::Point<int>> itemOnScreen (const juce::PopupMenu& menu, const juce::String& text);

// One line per top-level item of the menu, for comparing with a table: "---" for a separator,
// "[title]" for a section header, otherwise the text, " #<id>", then " ticked" and " disabled" when
// they apply, and " >" for a sub-menu.
std::vector<std::string> menuLines (const juce::PopupMenu& menu);
} // namespace kestrune::testing
