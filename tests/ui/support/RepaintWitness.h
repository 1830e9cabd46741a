#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <string>

namespace kestrune::testing
{
// Counts the repaints a component asks for, its children's too (each reaches it on its way to the
// window), with the one that asked for each: the deepest visible component whose bounds are the
// area, or that holds it.
// No window is needed: the component and its parents only have to be visible. It is installed as
// the component's cached image, which the component owns and deletes; the component then paints
// as it does without one. Message thread.
class RepaintWitness : public juce::CachedComponentImage
{
public:
    // Installs a witness on the component and returns it.
    static RepaintWitness& on (juce::Component& component);

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override {}

    // The repaints asked for since the last clear, and a line per component that asked.
    int count() const noexcept { return asked; }
    std::string askers() const;
    // Whether a component of that class (its full name) asked since the last clear.
    bool askedBy (const std::string& className) const { return byAsker.count (className) > 0; }
    void clear();

private:
    explicit RepaintWitness (juce::Component& watched) : component (watched) {}

    juce::Component& component;
    int asked = 0;
    std::map<std::string, int> byAsker;
};
} // namespace kestrune::testing
