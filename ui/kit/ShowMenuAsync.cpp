#include "ShowMenuAsync.h"

#include "FaceFocus.h"

#include <memory>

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

// Closes a menu drawn inside a component of the window (an OpenGL surface, say) once that component
// changes size, as the window does when it is resized or enters or leaves full screen: the menu
// stands where its control stood, and nothing else moves or closes it there. It closes the way
// Escape closes it, answering 0. Made as the menu opens and kept by the menu's callback, which the
// framework deletes once the menu has closed; message thread.
class CloseOnResize final : private juce::ComponentListener
{
public:
    explicit CloseOnResize (juce::Component& menuParent)
        : parent (&menuParent), before (menuParent.getChildren())
    {
        menuParent.addComponentListener (this);
    }

    ~CloseOnResize() override
    {
        if (auto* watched = parent.getComponent())
            watched->removeComponentListener (this);
    }

    // Once the menu shows: the framework's window for it is the parent's child named "menu" that
    // was not there before.
    void findMenu()
    {
        if (auto* watched = parent.getComponent())
            for (auto* child : watched->getChildren())
                if (child->getName() == "menu" && ! before.contains (child))
                    menu = child;
        before.clear();
    }

private:
    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        if (auto* open = menu.getComponent(); wasResized && open != nullptr && open->isVisible())
            open->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    }

    juce::Component::SafePointer<juce::Component> parent, menu;
    juce::Array<juce::Component*> before; // the parent's children before the menu opened

    JUCE_DECLARE_NON_COPYABLE (CloseOnResize)
};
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
    auto* parent = options.getParentComponent();
    const auto closer = parent != nullptr ? std::make_shared<CloseOnResize> (*parent) : nullptr;
    shown.showMenuAsync (options, [callback = std::move (callback), back = KeyboardReturn (options.getTargetComponent()), closer] (int result) {
        if (callback)
            callback (result);
        back();
    });
    if (closer != nullptr)
        closer->findMenu();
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
