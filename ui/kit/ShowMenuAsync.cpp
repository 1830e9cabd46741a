#include "ShowMenuAsync.h"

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

    auto shown = menu;
    shown.showMenuAsync (options, std::move (callback));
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
