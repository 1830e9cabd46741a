#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kestruneamp::face
{
// The console's modal sheet: it covers the whole console, dims it and shows one panel (which it
// owns) centred on a dark rounded frame 24 units larger; a click outside the frame or Escape without
// modifiers calls `onDismiss`. A panel that changes its own size stays centred. Message thread.
class Sheet : public juce::Component
{
public:
    Sheet() = default;
    ~Sheet() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void childBoundsChanged (juce::Component*) override;

    // Takes the panel and shows it as the sheet's visible child, centred.
    void setContent (std::unique_ptr<juce::Component> panel);
    // The frame around the panel, in the sheet.
    juce::Rectangle<int> frame() const;

    std::function<void()> onDismiss;
    std::unique_ptr<juce::Component> content;
};

// The floating caption that names what the user touches or hovers: a dark rounded tag with one
// upper-case line, centred on a point and kept inside its parent. It takes no clicks. Message
// thread.
class NameTag : public juce::Component
{
public:
    NameTag();

    void paint (juce::Graphics&) override;

    // Shows the text centred on a point of the parent (an empty text hides the tag and keeps its
    // bounds).
    void setText (const juce::String& text, juce::Point<float> centre);
    // The area a tag of the text takes centred on the point, before the parent's edges clamp it.
    static juce::Rectangle<float> areaFor (const juce::String& text, juce::Point<float> centre);

    juce::String text;
};
} // namespace kestruneamp::face
