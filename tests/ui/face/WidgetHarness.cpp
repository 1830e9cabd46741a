#include "WidgetHarness.h"

#include "ComponentImage.h"

#include <atomic>
#include <cmath>

namespace kestrune::testing
{
namespace
{
class CountingPeer : public juce::ComponentPeer
{
public:
    CountingPeer (juce::Component& owner, int styleFlags, int& counter)
        : juce::ComponentPeer (owner, styleFlags), repaints (counter), area (owner.getBounds())
    {
    }

    void* getNativeHandle() const override { return nullptr; }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>& bounds, bool) override { area = bounds; }
    juce::Rectangle<int> getBounds() const override { return area; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + area.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - area.getPosition().toFloat(); }
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    bool contains (juce::Point<int> p, bool) const override { return area.withZeroOrigin().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return false; }
    void toFront (bool) override {}
    void toBehind (juce::ComponentPeer*) override {}
    bool isFocused() const override { return false; }
    void grabFocus() override {}
    void repaint (const juce::Rectangle<int>&) override { ++repaints; }
    void performAnyPendingRepaintsNow() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return {}; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

private:
    int& repaints;
    juce::Rectangle<int> area;
};

std::atomic<std::uint64_t> manualTicks { 0 }; // nanoseconds

std::uint64_t manualNow() noexcept
{
    return manualTicks.load();
}
} // namespace

juce::MouseEvent eventFrom (juce::Component& target, juce::Point<float> pressedAt, juce::Point<float> position,
                            juce::ModifierKeys modifiers, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, now, pressedAt, now, 1, dragged);
}

void dragAcross (juce::Component& target, juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys modifiers)
{
    const auto held = modifiers.withFlags (juce::ModifierKeys::leftButtonModifier);
    target.mouseDown (eventFrom (target, from, from, held, false));
    target.mouseDrag (eventFrom (target, from, to, held));
    target.mouseUp (eventFrom (target, from, to, modifiers));
}

void wheelOn (juce::Component& target, float deltaY, bool reversed)
{
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = deltaY;
    wheel.isReversed = reversed;
    target.mouseWheelMove (eventFrom (target, {}, {}, {}, false), wheel);
}

CountingWindow::CountingWindow (int width, int height)
{
    setBounds (0, 0, width, height);
    addToDesktop (0);
    setVisible (true);
}

CountingWindow::~CountingWindow()
{
    moveMouseAway();
    removeFromDesktop();
}

juce::ComponentPeer* CountingWindow::createNewPeer (int styleFlags, void*)
{
    return new CountingPeer (*this, styleFlags, repaints);
}

void CountingWindow::hold (juce::Component& widget)
{
    addAndMakeVisible (widget);
}

void CountingWindow::moveMouseTo (juce::Point<float> point)
{
    if (auto* peer = getPeer())
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, point, {}, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
}

void CountingWindow::hoverOver (juce::Component& widget)
{
    moveMouseTo (widget.getBounds().toFloat().getCentre());
}

ManualClock::ManualClock() : source (&manualNow, 1000000000u)
{
    manualTicks = 1000000000000u; // 1000 s, far from 0
}

ManualClock::~ManualClock() = default;

void ManualClock::setMs (double ms)
{
    manualTicks = static_cast<std::uint64_t> (std::llround (ms * 1.0e6));
}

double ManualClock::nowMs()
{
    return static_cast<double> (manualTicks.load()) / 1.0e6;
}

juce::Image knobPicture (int diameter, int margin)
{
    const auto side = diameter + 2 * margin;
    juce::Image picture (juce::Image::ARGB, side, side, true, juce::SoftwareImageType());
    juce::Graphics g (picture);
    const auto d = static_cast<float> (diameter), m = static_cast<float> (margin);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff6a6678u), m + d * 0.3f, m + d * 0.3f, juce::Colour (0xff1c1a22u),
                                             m + d, m + d, true));
    g.fillEllipse (m, m, d, d);
    return picture;
}

juce::Image capPicture (int width, int height, int margin)
{
    juce::Image picture (juce::Image::ARGB, width + 2 * margin, height + 2 * margin, true, juce::SoftwareImageType());
    juce::Graphics g (picture);
    const auto w = static_cast<float> (width), h = static_cast<float> (height), m = static_cast<float> (margin);
    g.setColour (juce::Colour (0xff3a3844u));
    g.fillRoundedRectangle (m, m, w, h, 3.0f);
    g.setColour (juce::Colour (0xffe0dcf0u));
    g.fillRect (m + 1.0f, m + h / 2.0f - 1.0f, w - 2.0f, 2.0f);
    return picture;
}

juce::Image lampPicture (int size)
{
    juce::Image picture (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    juce::Graphics g (picture);
    const auto s = static_cast<float> (size);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffff6a5au), s / 2.0f, s / 2.0f, juce::Colour (0x00ff2020u), s / 2.0f, 0.0f, true));
    g.fillEllipse (0.0f, 0.0f, s, s);
    return picture;
}

juce::Image boardOf (std::initializer_list<juce::Component*> components, float scale, int gap)
{
    int width = gap, height = 0;
    for (auto* c : components)
    {
        width += juce::roundToInt (static_cast<float> (c->getWidth()) * scale) + gap;
        height = std::max (height, juce::roundToInt (static_cast<float> (c->getHeight()) * scale));
    }
    auto board = blankImage (width, height + 2 * gap);
    juce::Graphics g (board);
    g.fillAll (juce::Colour (0xff15131cu));
    int x = gap;
    for (auto* c : components)
    {
        const auto picture = paintComponent (*c, scale);
        g.drawImageAt (picture, x, gap);
        x += picture.getWidth() + gap;
    }
    return board;
}

kestruneamp::face::Ink editionInk()
{
    kestruneamp::face::Ink ink;
    ink.text = juce::Colour (0xffc9b8f5u);
    ink.value = juce::Colour (0xffff8a3du);
    ink.below = juce::Colour (0xaa000000u);
    ink.leastAlpha = 0.3f;
    return ink;
}

GateParameters::GateParameters() : state (*this, nullptr, "state", [] {
                                       juce::AudioProcessorValueTreeState::ParameterLayout layout;
                                       layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "gate_on", 1 }, "Gate", false));
                                       layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gate_threshold", 1 }, "Threshold",
                                                                                                juce::NormalisableRange<float> (-80.0f, -10.0f), -50.0f));
                                       return layout;
                                   }())
{
}

juce::File faceGolden (const juce::String& name)
{
    return juce::File (KESTRUNE_GOLDEN_DIR).getChildFile (name);
}
} // namespace kestrune::testing
