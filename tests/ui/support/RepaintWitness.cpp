#include "RepaintWitness.h"

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include <cxxabi.h>

namespace kestrune::testing
{
namespace
{
std::string className (const juce::Component& c)
{
    int status = 0;
    const char* mangled = typeid (c).name();
    const std::unique_ptr<char, void (*) (void*)> name (abi::__cxa_demangle (mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && name != nullptr ? name.get() : mangled;
}

// The component that asked for a repaint of the area (top's coordinates): going down from `top`,
// the visible child whose bounds are the area, else the frontmost one that holds it.
const juce::Component& holderOf (const juce::Component& top, juce::Rectangle<int> area)
{
    const juce::Component* holder = &top;
    while (true)
    {
        const juce::Component* next = nullptr;
        for (int i = holder->getNumChildComponents(); --i >= 0;)
        {
            const auto* child = holder->getChildComponent (i);
            const auto bounds = top.getLocalArea (child, child->getLocalBounds());
            if (! child->isVisible() || ! bounds.contains (area))
                continue;
            if (bounds == area)
            {
                next = child;
                break;
            }
            if (next == nullptr)
                next = child;
        }
        if (next == nullptr)
            return *holder;
        holder = next;
    }
}
} // namespace

RepaintWitness& RepaintWitness::on (juce::Component& component)
{
    auto* witness = new RepaintWitness (component);
    component.setCachedComponentImage (witness);
    return *witness;
}

void RepaintWitness::paint (juce::Graphics& g)
{
    component.paintEntireComponent (g, false);
}

bool RepaintWitness::invalidateAll()
{
    return invalidate (component.getLocalBounds());
}

bool RepaintWitness::invalidate (const juce::Rectangle<int>& area)
{
    ++asked;
    ++byAsker[className (holderOf (component, area))];
    return true;
}

std::string RepaintWitness::askers() const
{
    std::string text;
    for (const auto& [name, n] : byAsker)
        text += "\n  " + name + ": " + std::to_string (n);
    return text;
}

void RepaintWitness::clear()
{
    asked = 0;
    byAsker.clear();
}
} // namespace kestrune::testing
