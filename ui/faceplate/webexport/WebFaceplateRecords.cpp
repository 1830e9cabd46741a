// The place records of single controls: knobs, volume columns, selectors with states, on/off
// switches, and the poster patches.
#include "WebFaceplate.h"

#include "faceplate/AmpEditor.h"
#include "faceplate/Knob.h"
#include "faceplate/VolumeColumn.h"
#include "processor/AmpProcessor.h"

#include <cmath>
#include <limits>

namespace kestruneamp
{
namespace
{
// Puts the record's rectangle members first, in the order "x", "y", "w", "h".
juce::DynamicObject* startRecord (juce::Rectangle<float> box)
{
    auto* record = new juce::DynamicObject();
    record->setProperty ("x", static_cast<double> (box.getX()));
    record->setProperty ("y", static_cast<double> (box.getY()));
    record->setProperty ("w", static_cast<double> (box.getWidth()));
    record->setProperty ("h", static_cast<double> (box.getHeight()));
    return record;
}

// "live": the area a control's picture covers and the picture.
juce::var liveObject (juce::Rectangle<float> box, const juce::String& opens)
{
    auto* live = new juce::DynamicObject();
    live->setProperty ("at", WebFaceplate::rectJson (box));
    live->setProperty ("opens", opens);
    return live;
}

int clampedToInt (double v)
{
    return static_cast<int> (juce::jlimit (static_cast<double> (std::numeric_limits<int>::min()),
                                           static_cast<double> (std::numeric_limits<int>::max()), v));
}
} // namespace

juce::Point<float> WebFaceplate::rootPosition (const juce::Component& component) const
{
    juce::Point<int> at;
    for (auto* c = &component; c != nullptr && c != &editor; c = c->getParentComponent())
        at += c->getPosition();
    return at.toFloat();
}

juce::Rectangle<float> WebFaceplate::rootRect (const juce::Component& component) const
{
    return juce::Rectangle<float> (static_cast<float> (component.getWidth()), static_cast<float> (component.getHeight()))
        .withPosition (rootPosition (component));
}

juce::Rectangle<float> WebFaceplate::widened (juce::Rectangle<float> box, float dx, float dy)
{
    return { box.getX() - dx, box.getY() - dy, juce::jmax (0.0f, box.getWidth() + 2.0f * dx),
             juce::jmax (0.0f, box.getHeight() + 2.0f * dy) };
}

juce::Rectangle<float> WebFaceplate::snapOutward (juce::Rectangle<float> box)
{
    const auto x0 = clampedToInt (std::floor (2.0 * box.getX()));
    const auto y0 = clampedToInt (std::floor (2.0 * box.getY()));
    const auto x1 = clampedToInt (std::ceil (2.0 * (static_cast<double> (box.getX()) + box.getWidth())));
    const auto y1 = clampedToInt (std::ceil (2.0 * (static_cast<double> (box.getY()) + box.getHeight())));
    return { x0 / 2.0f, y0 / 2.0f, static_cast<float> (x1 - x0) / 2.0f, static_cast<float> (y1 - y0) / 2.0f };
}

juce::Rectangle<float> WebFaceplate::boundsInParent (const juce::Component& component)
{
    const auto bounds = component.getBounds().toFloat();
    if (! component.isTransformed())
        return bounds;
    return bounds.withZeroOrigin().transformedBy (component.getTransform().followedBy (
        juce::AffineTransform::translation (bounds.getX(), bounds.getY())));
}

juce::var WebFaceplate::knobPlace (Knob& knob, const juce::String& id, const juce::String& spriteName)
{
    const auto box = rootRect (knob);
    const auto w = box.getWidth(), h = box.getHeight();
    const auto labelRow = std::min (h, static_cast<float> (knob.nameStrip));
    auto* record = startRecord (box);
    record->setProperty ("param", id);
    auto* dial = new juce::DynamicObject();
    dial->setProperty ("cx", static_cast<double> (box.getX() + w / 2.0f));
    dial->setProperty ("cy", static_cast<double> (box.getY() + labelRow + (h - labelRow) / 2.0f));
    dial->setProperty ("d", static_cast<double> (std::min (w, h - labelRow)));
    dial->setProperty ("labelRow", knob.nameStrip);
    record->setProperty ("knob", dial);
    record->setProperty ("label", knob.name);
    record->setProperty ("labelPx", static_cast<double> (knob.nameHeight));
    record->setProperty ("accent", colourJson (knob.accent.getARGB()));
    record->setProperty ("notches", knob.steps);
    record->setProperty ("startAngle", static_cast<double> (knob.startAngle));
    record->setProperty ("endAngle", static_cast<double> (knob.endAngle));
    record->setProperty ("heat", knob.heatArc);
    record->setProperty ("min", knob.getMinimum());
    record->setProperty ("max", knob.getMaximum());
    record->setProperty ("units", knob.getValue());
    if (auto* parameter = processor.parameter (id))
    {
        record->setProperty ("value", static_cast<double> (parameter->getValue()));
        record->setProperty ("default", static_cast<double> (parameter->getDefaultValue()));
    }
    juce::Array<juce::var> texts;
    for (int i = 0; i <= 10; ++i)
        texts.add (knob.textForValue (knob.proportionOfLengthToValue (static_cast<double> (i) / 10.0)));
    record->setProperty ("texts", texts);
    record->setProperty ("text", knob.textForValue (knob.getValue()));
    record->setProperty ("live", liveObject (box, writeSprite (*this, "open-" + spriteName + ".png", shootComponent (knob))));
    liveList.push_back (&knob);
    return record;
}

juce::var WebFaceplate::columnPlace (VolumeColumn& column, const juce::String& spriteName)
{
    const bool in = &column == &editor.inColumnView();
    const auto box = rootRect (column);
    const auto x = box.getX(), y = box.getY();
    const auto innerW = std::max (box.getWidth() - 4.0f, 0.0f), innerH = std::max (box.getHeight() - 4.0f, 0.0f);
    const auto top = y + 2.0f;
    auto* record = startRecord (box);
    record->setProperty ("param", in ? "in_trim" : "out_trim");
    record->setProperty ("name", in ? "IN" : "OUT");
    auto* fader = new juce::DynamicObject();
    const auto zeroY = top + innerH / 2.0f;
    fader->setProperty ("x", static_cast<double> (x + 2.0f));
    fader->setProperty ("w", static_cast<double> (innerW));
    fader->setProperty ("top", static_cast<double> (top));
    fader->setProperty ("bottom", static_cast<double> (top + innerH));
    fader->setProperty ("zeroY", static_cast<double> (zeroY));
    fader->setProperty ("plusEndY", static_cast<double> (zeroY - (innerH / 2.0f - 6.0f)));
    fader->setProperty ("minusEndY", static_cast<double> (zeroY + (innerH / 2.0f - 6.0f)));
    fader->setProperty ("rangeDb", 24.0);
    record->setProperty ("fader", fader);
    auto* grip = new juce::DynamicObject();
    grip->setProperty ("w", static_cast<double> (innerW - 1.5f));
    grip->setProperty ("h", 22.0);
    record->setProperty ("grip", grip);
    auto* meter = new juce::DynamicObject();
    meter->setProperty ("x", static_cast<double> (x + (in ? 12.0f : 6.0f)));
    meter->setProperty ("w", static_cast<double> (std::max (std::max (innerW - 10.0f, 0.0f) - 4.0f, 0.0f)));
    meter->setProperty ("top", static_cast<double> (top));
    meter->setProperty ("bottom", static_cast<double> (top + innerH));
    meter->setProperty ("floorDb", -80.0);
    meter->setProperty ("topDb", 0.0);
    record->setProperty ("meter", meter);
    record->setProperty ("live", liveObject (box, writeSprite (*this, "open-" + spriteName + ".png", shootComponent (column))));
    liveList.push_back (&column);
    return record;
}

void WebFaceplate::notePatch (const juce::String& name, juce::Component& component, juce::Rectangle<float> area)
{
    for (auto* c = &component; c != nullptr && c != &editor; c = c->getParentComponent())
        if (! c->isVisible() || c->getWidth() < 1 || c->getHeight() < 1)
            return;
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        area = component.getLocalBounds().toFloat();
    auto* patch = startRecord (area + rootPosition (component));
    patch->setProperty ("name", name);
    posterPatches.add (patch);
}

juce::var WebFaceplate::statesPlace (juce::Component& frame, juce::Component& control, const juce::String& id,
                                     const juce::String& spriteName, const std::vector<int>& values,
                                     juce::StringArray& texts)
{
    auto* parameter = processor.parameter (id);
    if (parameter == nullptr)
        return {};

    juce::Rectangle<float> extent;
    for (const auto v : values)
    {
        const auto old = parameter->getValue();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (v)));
        const auto box = widened (boundsInParent (control), 6.0f, 0.0f);
        if (box.getWidth() > 0.0f && box.getHeight() > 0.0f)
            extent = extent.getWidth() > 0.0f && extent.getHeight() > 0.0f ? extent.getUnion (box) : box;
        parameter->setValueNotifyingHost (old);
    }
    const auto snapped = values.empty() ? juce::Rectangle<float>() : snapOutward (extent);
    const auto framePosition = rootPosition (frame);

    auto* states = new juce::DynamicObject();
    for (const auto v : values)
    {
        const auto normalised = parameter->convertTo0to1 (static_cast<float> (v));
        const auto text = parameter->getText (normalised, 64);
        texts.add (text);
        const auto old = parameter->getValue();
        parameter->setValueNotifyingHost (normalised);
        const auto cut = (snapped + framePosition) * 2.0f;
        const auto picture = shootFace (*this, 2.0f).getClippedImage (cut.toNearestInt()).createCopy();
        states->setProperty (text, writeSprite (*this, spriteName + "-" + slug (text) + ".png", picture));
        parameter->setValueNotifyingHost (old);
    }

    auto* record = startRecord (rootRect (control));
    record->setProperty ("param", id);
    auto* live = new juce::DynamicObject();
    const bool hasArea = snapped.getWidth() > 0.0f && snapped.getHeight() > 0.0f;
    live->setProperty ("at", rectJson (hasArea ? snapped + framePosition : rootRect (frame)));
    live->setProperty ("opens", states->getProperty (parameter->getText (parameter->getValue(), 64)));
    live->setProperty ("states", states);
    record->setProperty ("live", live);
    liveList.push_back (&control);
    return record;
}

juce::var WebFaceplate::switchPlace (juce::Component& control, const juce::String& id, const juce::String& spriteName)
{
    const auto box = rootRect (control);
    auto* record = startRecord (box);
    record->setProperty ("param", id);
    auto* live = new juce::DynamicObject();
    live->setProperty ("at", rectJson (box));
    auto* states = new juce::DynamicObject();
    auto* parameter = processor.parameter (id);
    if (parameter != nullptr)
        for (const auto* state : { "off", "on" })
        {
            const auto old = parameter->getValue();
            parameter->setValueNotifyingHost (juce::String (state) == "on" ? 1.0f : 0.0f);
            states->setProperty (state, writeSprite (*this, "switch-" + juce::String (state) + "-" + spriteName + ".png",
                                                     shootComponent (control)));
            parameter->setValueNotifyingHost (old);
        }
    live->setProperty ("states", states);
    live->setProperty ("opens", parameter == nullptr ? juce::var()
                                                     : states->getProperty (parameter->getValue() > 0.5f ? "on" : "off"));
    record->setProperty ("live", live);
    liveList.push_back (&control);
    return record;
}
} // namespace kestruneamp
