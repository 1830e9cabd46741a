#include "ShowMenuAsync.h"

#include "FaceFocus.h"

namespace kestruneamp
{
namespace
{
// The route in place; empty means the screen. Message thread.
MenuRoute& currentRoute()
{
    static MenuRoute route;
    return route;
}
} // namespace

void showMenuAsync (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                    std::function<void (int)> callback)
{
    if (auto& route = currentRoute())
    {
        route (menu, options, std::move (callback));
        return;
    }
    showMenuOnScreen (menu, options, std::move (callback));
}

void showMenuOnScreen (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                       std::function<void (int)> callback)
{
    auto shown = menu;
    shown.showMenuAsync (options, [callback = std::move (callback), back = KeyboardReturn (options.getTargetComponent())] (int result) {
        if (callback)
            callback (result);
        back();
    });
}

ScopedMenuRoute::ScopedMenuRoute (MenuRoute route)
    : previous (std::exchange (currentRoute(), std::move (route)))
{
}

ScopedMenuRoute::~ScopedMenuRoute()
{
    currentRoute() = std::move (previous);
}
} // namespace kestruneamp
