#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrune::testing
{
// An editor (any component with the editor's constructor) that counts the paints of its window:
// every paint of any part of it ends in its paintOverChildren. Message thread.
template <typename Editor>
class PaintsCounted : public Editor
{
public:
    using Editor::Editor;
    void paintOverChildren (juce::Graphics& g) override
    {
        Editor::paintOverChildren (g);
        ++paints;
    }

    int paints = 0;
};
} // namespace kestrune::testing
