#pragma once

#include "ChromeTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace wendmark::appkit::chrome
{
// One state register of the top bar (slot A to D): lit while its slot is the current one, with a
// dot while its slot has undo steps. A click selects the slot, a popup press asks for the copy
// menu, and a drag of more than 6 pixels carries the register onto another one, which copies it
// there. Message thread.
class RegisterButton : public juce::TextButton,
                       public juce::DragAndDropTarget
{
public:
    explicit RegisterButton (int slotIndex);

    // The drag description of a register: this prefix and the source's index in decimal.
    static constexpr const char* dragPrefix = "wendmark.appkit.chrome/register:";
    static juce::String dragDescription (int index) { return dragPrefix + juce::String (index); }

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    ChromeColours colours;
    juce::Typeface::Ptr typeface;
    float textHeight = 12.5f;
    std::function<void()> onPopup;
    std::function<void (int from, int to)> onDropFrom;
    int index = 0;
    bool dragging = false;
    bool hasHistory = false;
    bool dropHover = false;

private:
    static int sourceIndex (const SourceDetails& details);
    void setDropHover (bool hovering);

    bool popupPress = false;
};
} // namespace wendmark::appkit::chrome
