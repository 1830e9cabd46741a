#include "OnFirstMenu.h"

#include "kit/ShowMenuAsync.h"

namespace kestruneamp::onfirst
{
namespace
{
// The first component from the origin upwards that is an Owner with a power parameter.
juce::Component* ownerWithPower (juce::Component* origin)
{
    for (auto* component = origin; component != nullptr; component = component->getParentComponent())
        if (auto* owner = dynamic_cast<Owner*> (component))
            return owner->powerParameter() != nullptr ? component : nullptr;
    return nullptr;
}

bool isOn (const juce::RangedAudioParameter& parameter)
{
    return parameter.getValue() > 0.5f;
}
} // namespace

void show (const juce::PopupMenu& menu, juce::Component* origin, const juce::PopupMenu::Options& options,
           std::function<void (int)> callback)
{
    auto* owner = ownerWithPower (origin);
    if (owner == nullptr)
    {
        showMenuAsync (menu, options, std::move (callback));
        return;
    }

    juce::PopupMenu withOn;
    withOn.addItem (onItemId, "ON", true, isOn (*dynamic_cast<Owner*> (owner)->powerParameter()));
    withOn.addSeparator();
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        withOn.addItem (items.getItem());

    showMenuAsync (withOn, options,
                   [block = juce::Component::SafePointer<juce::Component> (owner), callback = std::move (callback)] (int result) {
                       if (result != onItemId)
                       {
                           if (callback)
                               callback (result);
                           return;
                       }

                       // The block is asked again: its parameter is only reached through it.
                       auto* alive = dynamic_cast<Owner*> (block.getComponent());
                       auto* parameter = alive != nullptr ? alive->powerParameter() : nullptr;
                       if (parameter == nullptr)
                           return;

                       parameter->beginChangeGesture();
                       parameter->setValueNotifyingHost (isOn (*parameter) ? 0.0f : 1.0f);
                       parameter->endChangeGesture();
                   });
}
} // namespace kestruneamp::onfirst
