#include "MenuCatcher.h"

namespace kestrune::testing
{
void MenuCatcher::Shown::choose (int itemId)
{
    if (auto answer = std::exchange (callback, nullptr))
        answer (itemId);
}

MenuCatcher::MenuCatcher()
    : route ([this] (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options, std::function<void (int)> callback) {
          if (! showToo)
          {
              shown.push_back ({ menu, options, std::move (callback) });
              return;
          }
          shown.push_back ({ menu, options, {} });
          juce::PopupMenu (menu).showMenuAsync (options, std::move (callback));
      })
{
}

MenuWatcher::MenuWatcher()
    : route ([this] (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options, std::function<void (int)> callback) {
          shown.push_back (menu);
          kestruneamp::showMenuOnScreen (menu, options, std::move (callback));
      })
{
}

std::optional<juce::Point<int>> itemOnScreen (const juce::PopupMenu& menu, const juce::String& text)
{
    auto& desktop = juce::Desktop::getInstance();
    const juce::Component* window = nullptr;
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c->getName() == "menu" && c->isShowing())
            window = c;
    if (window == nullptr)
        return std::nullopt;
    int row = 0;
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next(); ++row)
        if (items.getItem().text == text && row < window->getNumChildComponents())
        {
            const auto* item = window->getChildComponent (row);
            return item->localPointToGlobal (item->getLocalBounds().getCentre());
        }
    return std::nullopt;
}

std::vector<std::string> menuLines (const juce::PopupMenu& menu)
{
    std::vector<std::string> lines;
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
    {
        const auto& item = items.getItem();
        if (item.isSeparator)
        {
            lines.push_back ("---");
            continue;
        }
        if (item.isSectionHeader)
        {
            lines.push_back ("[" + item.text.toStdString() + "]");
            continue;
        }

        auto line = item.text.toStdString() + " #" + std::to_string (item.itemID);
        if (item.isTicked)
            line += " ticked";
        if (! item.isEnabled)
            line += " disabled";
        if (item.subMenu != nullptr)
            line += " >";
        lines.push_back (line);
    }
    return lines;
}
} // namespace kestrune::testing
