// The console's ties between its controls and the processor's parameters: the widget and key
// bindings, the editions' travel bindings, slide switches and filter switches with their menus, the
// fader captions, the drive knob's steps, the hover captions, the switch keys and the tempo drag.
// Attachments have no undo manager: undo belongs to the workspace.
#include "CabinetScreen.h"
#include "Console.h"
#include "SlideSwitch.h"

#include "kit/BlockMenu.h"
#include "kit/ParameterGesture.h"
#include "processor/AmpProcessor.h"
#include "processor/ParameterDefaults.h"

#include <cfloat>
#include <cmath>

namespace kestruneamp::face
{
namespace
{
// The test the parameters' own writes use: equal within the smallest normal float or the float
// epsilon of the larger magnitude.
bool approximatelyEqual (float a, float b)
{
    const float difference = std::abs (a - b);
    return difference <= FLT_MIN || difference <= std::max (std::abs (a), std::abs (b)) * FLT_EPSILON;
}

// Sets a normalised value (snapped to the parameter's own steps) with the host told, unless it is
// approximately the current one. Part of whatever gesture is open.
void setNormalised (juce::RangedAudioParameter& parameter, float normalised)
{
    const float target = parameter.convertTo0to1 (parameter.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised)));
    if (! approximatelyEqual (target, parameter.getValue()))
        parameter.setValueNotifyingHost (target);
}

// Where a switch's hint stands: centred 16 units above the switch, within the face less a margin;
// where that would cover the cabinet screen, slid along its line to clear the screen on the side of
// it with the more room (so it covers neither the screen nor the switch's own words beside it).
juce::Point<float> hintPlace (juce::Rectangle<float> box, const juce::String& text, const juce::Component* cabinetScreen)
{
    constexpr float margin = 12.0f, gap = 6.0f;
    const auto width = NameTag::areaFor (text, {}).getWidth();
    const auto inside = [width] (float centre) {
        return width >= faceWidth - 2.0f * margin ? faceWidth / 2.0f : juce::jlimit (margin + width / 2.0f, faceWidth - margin - width / 2.0f, centre);
    };
    const juce::Point<float> above { inside (box.getCentreX()), box.getY() - 16.0f };
    if (cabinetScreen == nullptr || ! cabinetScreen->isVisible())
        return above;
    const auto screen = cabinetScreen->getBoundsInParent().toFloat();
    if (! NameTag::areaFor (text, above).intersects (screen))
        return above;
    const bool left = screen.getX() >= faceWidth - screen.getRight();
    return { inside (left ? screen.getX() - gap - width / 2.0f : screen.getRight() + gap + width / 2.0f), above.y };
}

float plainValueOf (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getValue());
}
} // namespace

juce::ParameterAttachment* Console::attachParameter (const char* id, std::function<void (float)> onChange)
{
    auto* parameter = processor.parameter (id);
    jassert (parameter != nullptr); // only the shared layout's ids come here
    if (parameter == nullptr)
        return nullptr;
    attachments.push_back (std::make_unique<juce::ParameterAttachment> (*parameter, std::move (onChange), nullptr));
    return attachments.back().get();
}

template <typename Widget>
std::unique_ptr<juce::ParameterAttachment> Console::attach (Widget& widget, const juce::String& id)
{
    auto* parameter = processor.parameter (id);
    if (parameter == nullptr)
        return {};

    auto attachment = std::make_unique<juce::ParameterAttachment> (
        *parameter,
        [&widget, parameter] (float real) {
            const float v = juce::jlimit (0.0f, 1.0f, parameter->convertTo0to1 (real));
            if constexpr (std::is_same_v<Widget, ArtKnob>)
                widget.travel = v;
            if (std::abs (v - widget.value) >= 1.0e-6f)
            {
                widget.value = v;
                widget.repaint();
            }
        },
        nullptr);

    widget.onDragStart = [parameter] { parameter->beginChangeGesture(); };
    widget.onChange = [parameter] (float v) { setNormalised (*parameter, v); };
    widget.onDragEnd = [parameter] { parameter->endChangeGesture(); };
    widget.defaultValue = params::resetValue (*parameter, processor.defaultDeviceIndex());
    attachment->sendInitialUpdate();
    return attachment;
}

template std::unique_ptr<juce::ParameterAttachment> Console::attach<ArtKnob> (ArtKnob&, const juce::String&);
template std::unique_ptr<juce::ParameterAttachment> Console::attach<ColumnFader> (ColumnFader&, const juce::String&);
template std::unique_ptr<juce::ParameterAttachment> Console::attach<PlateSlider> (PlateSlider&, const juce::String&);

template <typename Widget>
void Console::bindTravel (Widget& widget, const char* id, std::function<float (float)> toTravel, std::function<float (float)> fromTravel,
                          std::function<void (float)> onChange)
{
    auto* parameter = processor.parameter (id);
    if (parameter == nullptr)
        return;
    auto* attachment = attachParameter (id, [&widget, toTravel, onChange] (float v) {
        const float travel = juce::jlimit (0.0f, 1.0f, toTravel (v));
        if (std::abs (travel - widget.value) >= 1.0e-6f)
        {
            if constexpr (std::is_same_v<Widget, ArtKnob>)
                widget.travel = travel;
            widget.value = travel;
            widget.repaint();
        }
        if (onChange)
            onChange (v);
    });
    widget.onDragStart = [attachment] { attachment->beginGesture(); };
    widget.onChange = [attachment, fromTravel] (float t) { attachment->setValueAsPartOfGesture (fromTravel (t)); };
    widget.onDragEnd = [attachment] { attachment->endGesture(); };
    widget.defaultValue = toTravel (parameter->convertFrom0to1 (parameter->getDefaultValue()));
    attachment->sendInitialUpdate();
}

template void Console::bindTravel<ArtKnob> (ArtKnob&, const char*, std::function<float (float)>, std::function<float (float)>,
                                            std::function<void (float)>);
template void Console::bindTravel<ColumnFader> (ColumnFader&, const char*, std::function<float (float)>, std::function<float (float)>,
                                                std::function<void (float)>);

void Console::bindSwitch (cindral::SlideSwitch& slideSwitch, const char* id)
{
    if (processor.parameter (id) == nullptr)
        return;
    auto* attachment = attachParameter (id, [&slideSwitch] (float v) {
        const int position = juce::jlimit (0, std::max (slideSwitch.positions - 1, 0), juce::roundToInt (v));
        if (position != slideSwitch.position)
        {
            slideSwitch.position = position;
            slideSwitch.repaint();
        }
    });
    slideSwitch.onChange = [attachment] (int position) { attachment->setValueAsCompleteGesture (static_cast<float> (position)); };
    attachment->sendInitialUpdate();
}

void Console::bindFilterSwitches (cindral::SlideSwitch& lowCut, cindral::SlideSwitch& highCut)
{
    bindSwitch (lowCut, "bass_hpf");
    bindSwitch (highCut, "bass_lpf");
    for (auto* slideSwitch : { &lowCut, &highCut })
        slideSwitch->onPopup = [this, slideSwitch, highPass = slideSwitch == &lowCut] {
            bass::Menu menu;
            if (highPass)
                bass::addHpf (menu, menu.menu, processor.parameters());
            else
                bass::addLpf (menu, menu.menu, processor.parameters());
            bass::show (std::move (menu), slideSwitch);
        };
}

void Console::hoverHint (cindral::SlideSwitch& slideSwitch, const juce::String& text)
{
    slideSwitch.onHover = [this, &slideSwitch, text] (bool entered) {
        const auto box = slideSwitch.getBoundsInParent().toFloat();
        nameTag.setText (entered ? text : juce::String(), hintPlace (box, text, cabinetChooser));
    };
}

void Console::bindButton (PushButton& key, const char* id)
{
    auto* parameter = processor.parameter (id);
    if (parameter == nullptr)
        return;

    auto attachment = std::make_unique<juce::ParameterAttachment> (
        *parameter,
        [&key] (float real) {
            const bool on = real > 0.5f;
            if (on != key.on)
                key.setOn (on); // lights with its fade; never calls onToggle, so nothing is written back
        },
        nullptr);
    key.onToggle = [parameter] (bool on) {
        const float target = parameter->convertTo0to1 (on ? 1.0f : 0.0f);
        if (approximatelyEqual (target, parameter->getValue()))
            return;
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (target);
        parameter->endChangeGesture();
    };
    attachment->sendInitialUpdate();
    attachments.push_back (std::move (attachment));
}

juce::String Console::leverText (float value)
{
    const float x = std::abs (value) < 0.05f ? 0.0f : value;
    return (x > 0.0f ? "+" : "") + juce::String (x, 1) + " dB";
}

void Console::sayLever (ColumnFader& fader, const juce::String& caption, std::function<float()> value)
{
    sayLeverAs (fader, caption, [value = std::move (value)] { return leverText (value()); });
}

void Console::sayLeverAs (ColumnFader& fader, const juce::String& caption, std::function<juce::String()> text)
{
    const auto say = [this, &fader, caption, text] {
        const auto box = fader.getBoundsInParent().toFloat(); // through the fader's own transform
        nameTag.setText (caption + "  " + text(), { box.getCentreX(), box.getY() - 24.0f });
    };
    fader.onDragStart = [previous = fader.onDragStart, say] {
        if (previous)
            previous();
        say();
    };
    fader.onChange = [previous = fader.onChange, say] (float v) {
        if (previous)
            previous (v);
        say();
    };
    fader.onDragEnd = [this, previous = fader.onDragEnd] {
        if (previous)
            previous();
        nameTag.setText ({}, {});
    };
}

float Console::snapDrive (float value) const
{
    if (! driveSteps)
        return value;
    const float v = juce::jlimit (0.0f, 1.0f, value);
    auto& block = processor.capturedBlock();
    if (block.current() == nullptr || block.selectedId().isEmpty())
        return v;
    const auto& dial = block.player().controlValues();
    const int sweep = dial.gainSweep;
    if (sweep <= 0 || dial.gainPlan.entries.empty())
        return v;

    const double target = static_cast<double> (v) * sweep;
    double nearest = dial.gainPlan.entries.front().position;
    for (const auto& entry : dial.gainPlan.entries)
        if (std::abs (entry.position - target) < std::abs (nearest - target))
            nearest = entry.position;
    return static_cast<float> (nearest / sweep);
}

void Console::hoverTone (int index, bool entered)
{
    if (! entered)
    {
        nameTag.setText ({}, {});
        return;
    }
    if (index < 0 || static_cast<size_t> (index) >= markings.knobs.size())
    {
        nameTag.setText ({}, {});
        return;
    }
    const auto& knob = markings.knobs[static_cast<size_t> (index)];
    nameTag.setText (knob.text, knob.label.getCentre().translated (0.0f, -26.0f));
}

void Console::hoverKey (int index, bool entered)
{
    auto& key = *keys[static_cast<size_t> (index)];
    if (! entered || ! key.isEnabled())
    {
        nameTag.setText ({}, {});
        return;
    }
    nameTag.setText (keyCaptions[static_cast<size_t> (index)] + "  " + (key.on ? "ON" : "OFF"),
                     key.getBounds().toFloat().getCentre().translated (0.0f, -40.0f));
}

void Console::toggleSwitchKey (int index, bool on)
{
    const auto found = std::find_if (keyAssignments.begin(), keyAssignments.end(),
                                     [index] (const KeyAssignment& a) { return a.key == index; });
    if (found == keyAssignments.end() || found->selector < 0)
        return;
    const int value = on ? found->lit : found->off;
    if (value < 0)
    {
        keys[static_cast<size_t> (index)]->setOn (true); // one key of a group stays lit
        return;
    }
    writePlainAsGesture (processor.parameter (selectorParamId ("preamp", found->selector)), static_cast<float> (value));
}

void Console::bindTempoDrag()
{
    bpmLegend.onDragStart = [this] {
        if (delayBpmAttachment != nullptr)
            delayBpmAttachment->beginGesture();
    };
    bpmLegend.onDrag = [this] (float pixels) {
        auto* parameter = processor.parameter ("delay_bpm");
        if (parameter == nullptr || delayBpmAttachment == nullptr)
            return;
        bpmRemainder += pixels / 3.0f;
        const float whole = std::trunc (bpmRemainder);
        if (whole == 0.0f)
            return;
        bpmRemainder -= whole;
        const float current = plainValueOf (*parameter);
        const float next = juce::jlimit (40.0f, 240.0f, static_cast<float> (std::round (current)) + whole);
        if (next != current)
            delayBpmAttachment->setValueAsPartOfGesture (next);
    };
    bpmLegend.onDragEnd = [this] {
        if (delayBpmAttachment != nullptr)
            delayBpmAttachment->endGesture();
    };
    bpmLegend.onDoubleClick = [this] {
        endTap();
        auto* parameter = processor.parameter ("delay_bpm");
        if (parameter != nullptr && plainValueOf (*parameter) != 120.0f)
            writePlainAsGesture (parameter, 120.0f);
    };
}
} // namespace kestruneamp::face
