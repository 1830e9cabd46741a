// The console's web export: the web face document with its cabin still and sprites, the face
// places and look sections, the value forms the sections share, and the fader column's node the
// editions' worlds carry. The line-up section is in
// ConsoleWebLineup.cpp, the poster run that finishes the export in ConsolePosterRun.cpp.
#include "Console.h"

#include "kit/JsonForms.h"
#include "kit/OpaqueBounds.h"
#include "kit/WebpWriters.h"
#include "processor/AmpProcessor.h"
#include "tables/Palette.h"

namespace kestruneamp::face
{
namespace
{
juce::var widened (float value)
{
    return static_cast<double> (value);
}

juce::var colourOf (juce::Colour colour)
{
    return colourJson (colour.getARGB());
}

// What the page does with the lit emblem, in one line.
constexpr const char* emblemHow = "Lay the lit picture over the badge at an opacity equal to the light; the light follows a spring without overshoot "
                                  "toward 1 while the pointer is over the badge and toward 0 when it is not; the floor of the emblem figure shows lit "
                                  "through, its walls stay, and a bloom reaches past its edges.";

// The seconds the emblem's light spring takes from 0 to 0.95 at 60 steps a second (capped at 5 s,
// and ended early when the spring settles on its target).
float springRiseSeconds (float stiffness, float damping)
{
    const float step = 1.0f / 60.0f;
    float position = 0.0f, speed = 0.0f, time = 0.0f;
    do
    {
        stepSpring (position, speed, 1.0f, stiffness, damping, step);
        time += step;
    } while (position < 0.95f && time < 5.0f);
    return time;
}

// The bounds in the parent after the component's own transform (the framework's rule), as floats.
juce::Rectangle<float> boundsInParent (const juce::Component& component)
{
    return component.getBoundsInParent().toFloat();
}
} // namespace

juce::var columnNode (const ColumnWords& words, const juce::var& box, const juce::Rectangle<float>* slot)
{
    auto* node = new juce::DynamicObject();
    node->setProperty ("id", words.id);
    node->setProperty ("name", words.name);
    node->setProperty ("box", box);
    if (slot != nullptr)
        node->setProperty ("slot", rectJson (*slot));
    node->setProperty ("sprite", "fader-cap");
    node->setProperty ("capLength", 16.0);
    node->setProperty ("param", words.param);
    node->setProperty ("travel", words.travel);
    if (words.reading != nullptr)
        node->setProperty ("reading", words.reading);
    return node;
}

//==============================================================================
juce::var Console::paramJson (const juce::String& id, float value) const
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("param", id);
    object->setProperty ("value", widened (value));
    if (const auto* parameter = processor.parameter (id))
    {
        const auto& range = parameter->getNormalisableRange();
        object->setProperty ("min", widened (range.start));
        object->setProperty ("max", widened (range.end));
    }
    return object;
}

void Console::notePatch (const juce::String& name, const juce::Component* component)
{
    if (component == nullptr || ! component->isVisible())
        return;
    const auto box = boundsInParent (*component);
    if (box.getWidth() <= 0.0f || box.getHeight() <= 0.0f)
        return;
    patchBoxes.push_back ({ name, box });
}

juce::var Console::saveSpriteBoxed (const juce::File& folder, const juce::String& name, const juce::Image& picture)
{
    auto written = saveSprite (folder, name, picture);
    if (! written.isVoid())
        spriteBoxes.push_back ({ name, opaqueBounds (picture) });
    return written;
}

//==============================================================================
void Console::exportForWeb (const juce::File& folder)
{
    folder.createDirectory();
    spriteBoxes.clear();
    posterLive.clear();

    const auto cabinNote = saveStillSizes (folder, "cabin", picture->snapshot(), "cabin", 80.0f);
    for (const auto& [name, image] : webLook.art)
        saveSpriteBoxed (folder, name, image);

    juce::DynamicObject::Ptr document (new juce::DynamicObject());
    document->setProperty ("format", "kestruneamp-web-face");
    document->setProperty ("schema", 4);
    document->setProperty ("stage", rectJson ({ 0.0f, 0.0f, faceWidth, faceHeight }));
    if (auto* note = cabinNote.getDynamicObject())
        for (const auto& property : note->getProperties())
            document->setProperty (property.name, property.value);
    document->setProperty ("cabinScale", 2.0);

    addFacePlaces (*document, folder);
    addLineup (*document, folder);
    addLook (*document);

    juce::DynamicObject::Ptr world (new juce::DynamicObject());
    posterCount = 0;
    leadPosterIndex = 0;
    posePoster = nullptr;
    stillFor = nullptr;
    frameFor = nullptr;
    liveWords = {};
    sceneWindow = {};
    hiddenForPosters.clear();
    patchBoxes.clear();

    // The history patch: the picture's history area joined by the visible undo, redo and register keys.
    auto history = picture->historyArea().toFloat();
    std::vector<const juce::Component*> historyKeys { undoKey.get(), redoKey.get() };
    for (const auto& key : registerKeys)
        historyKeys.push_back (key.get());
    for (const auto* key : historyKeys)
    {
        if (key == nullptr || ! key->isVisible())
            continue;
        const auto box = boundsInParent (*key);
        if (box.isEmpty())
            continue;
        history = history.isEmpty() ? box : history.getUnion (box);
    }
    patchBoxes.push_back ({ "history", history });
    notePatch ("tuner", &tunerFace);
    notePatch ("gate", &gateLegend);
    notePatch ("limiter", &outputLegend);
    notePatch ("version", &versionLegend);
    notePatch ("preset", &presetLegend);
    notePatch ("load", &loadLegend);
    notePatch ("memory", &memoryLegend);

    webExtras (folder, *document, *world);
    document->setProperty ("world", juce::var (world.get()));

    const bool window = sceneWindow.getWidth() > 0.0f && sceneWindow.getHeight() > 0.0f;
    if (window)
        for (const auto* key : { "poster", "poster1x", "posterHalf", "posterStill", "posterHole", "posterWindow" })
            document->setProperty (key, juce::var());
    document->setProperty ("posters", juce::Array<juce::var>());

    juce::Array<juce::var> patches;
    for (const auto& patch : patchBoxes)
    {
        auto box = rectJson (patch.box);
        box.getDynamicObject()->setProperty ("name", patch.name);
        patches.add (box);
    }
    document->setProperty ("posterPatches", patches);

    juce::DynamicObject::Ptr bounds (new juce::DynamicObject());
    for (const auto& sprite : spriteBoxes)
        bounds->setProperty (sprite.name, rectJson (sprite.box));
    document->setProperty ("spriteBounds", juce::var (bounds.get()));

    exportRoot = juce::var (document.get());

    if (! window)
    {
        poseNext (folder, 0);
        return;
    }
    shootPoster (folder, leadPosterIndex, "poster", [weak = juce::WeakReference<Console> (this), folder] {
        if (auto* console = weak.get())
            console->poseNext (folder, 0);
    });
}

//==============================================================================
void Console::addFacePlaces (juce::DynamicObject& document, const juce::File& folder)
{
    const auto& p = places;
    auto set = [&document] (const char* key, const juce::var& value) { document.setProperty (key, value); };

    set ("drive", rectJson (p.drive));
    set ("keys", pointsJson (p.keys.begin(), p.keys.end()));
    set ("keySize", widened (p.keySize));
    set ("holes", pointsJson (p.holes.begin(), p.holes.end()));
    set ("holeKeySize", widened (p.holeKeySize));
    set ("sliders", rectTripleJson (p.sliders));
    set ("sliderNames", rectTripleJson (p.sliderNames));
    set ("sliderCapAngle", widened (p.sliderCapAngle));
    set ("sliderCapLength", widened (p.sliderCapLength));
    set ("faderCapLength", widened (p.faderCapLength));
    set ("faderCapSquash", widened (p.faderCapSquash));
    set ("inMeter", rectJson (p.inMeter));
    set ("inFader", rectJson (p.inFader));
    set ("outMeter", rectJson (p.outMeter));
    set ("outFader", rectJson (p.outFader));
    set ("tuner", rectJson (p.tuner));
    juce::Array<juce::var> lampBoxes;
    for (const auto& lamp : p.lamps)
        lampBoxes.add (rectJson (lamp));
    set ("lamps", lampBoxes);
    set ("emblemFace", pointsJson (p.emblemFace.begin(), p.emblemFace.end()));
    set ("emblemMark", rectJson (p.emblemMark));

    juce::var lit;
    const auto litPicture = emblem.render (2.0f);
    if (litPicture.isValid())
    {
        auto* object = new juce::DynamicObject();
        lit = object;
        object->setProperty ("sprite", saveSpriteBoxed (folder, "emblem-lit", litPicture));
        const auto area = emblem.area;
        object->setProperty ("box", rectJson ({ area.getX() - 5.0f, area.getY() - 5.0f, std::max (0.0f, area.getWidth() + 10.0f),
                                                std::max (0.0f, area.getHeight() + 10.0f) }));
        object->setProperty ("lamp", colourOf (emblem.tint));
        object->setProperty ("lights", "mark");
        object->setProperty ("stiffness", widened (emblem.glow.stiffness));
        object->setProperty ("damping", widened (emblem.glow.damping));
        const auto seconds = springRiseSeconds (emblem.glow.stiffness, emblem.glow.damping);
        object->setProperty ("riseSeconds", widened (seconds));
        object->setProperty ("fallSeconds", widened (seconds)); // the spring is linear: its fall takes as long
        object->setProperty ("how", emblemHow);
    }
    set ("emblemLit", lit);

    set ("version", rectJson (p.version));
    set ("load", rectJson (p.load));
    set ("memory", rectJson (p.memory));
    set ("preset", rectJson (p.preset));
    set ("gateDoor", rectJson (p.gateDoor));
    set ("limiterDoor", rectJson (p.limiterDoor));
    set ("gateDoorAngle", widened (p.gateDoorAngle));
    set ("limiterDoorAngle", widened (p.limiterDoorAngle));
    juce::var dots;
    if (p.meterDots.count >= 1)
    {
        auto* object = new juce::DynamicObject();
        dots = object;
        object->setProperty ("count", p.meterDots.count);
        object->setProperty ("size", widened (p.meterDots.size));
    }
    set ("meterDots", dots);
    set ("lampDot", widened (p.lampDot));
    set ("readingPx", widened (p.readingPx));
    set ("readingsFit", p.readingsFit);
    set ("tunerStrip", p.tunerStrip);
    if (p.reach > 0.0f)
    {
        auto* dial = new juce::DynamicObject();
        dial->setProperty ("pivot", pointJson (p.pivot));
        dial->setProperty ("reach", widened (p.reach));
        dial->setProperty ("sweep", widened (p.sweep));
        dial->setProperty ("window", rectJson (p.window));
        set ("tunerDial", juce::var (dial));
    }
}

//==============================================================================
void Console::addLook (juce::DynamicObject& document) const
{
    auto* look = new juce::DynamicObject();
    const auto ring = [] (const KnobPointer& pointer) { return ringJson ({ pointer.inner, pointer.outer }, pointer.width); };
    look->setProperty ("drivePointer", ring (webLook.drivePointer));
    look->setProperty ("tonePointer", ring (webLook.tonePointer));
    look->setProperty ("pointerColour", colourJson (0xffd9c8ffu));
    look->setProperty ("pointerGlow", colourOf (theme::violet));
    look->setProperty ("handLight", colourOf (webLook.handLight));

    const auto& lettering = webLook.ink;
    auto* inkObject = new juce::DynamicObject();
    inkObject->setProperty ("words", colourOf (lettering.text));
    inkObject->setProperty ("values", colourOf (lettering.value));
    inkObject->setProperty ("state", colourOf (lettering.state));
    inkObject->setProperty ("edge", colourOf (lettering.below));
    inkObject->setProperty ("shade", colourOf (lettering.above));
    inkObject->setProperty ("weight", widened (lettering.weight));
    inkObject->setProperty ("leastAlpha", widened (lettering.leastAlpha));
    inkObject->setProperty ("edgeDrop", 1.0);
    look->setProperty ("ink", juce::var (inkObject));
    look->setProperty ("labelLilac", colourOf (face::labelLilac));

    // The label sizes in face units: 11, 13, 15 and 16 px at the opening width times 1672/1024.
    auto* labels = new juce::DynamicObject();
    labels->setProperty ("px11", widened (textHeight11));
    labels->setProperty ("px13", widened (textHeight13));
    labels->setProperty ("px15", widened (24.4921875f));
    labels->setProperty ("px16", widened (26.125002f));
    look->setProperty ("labelPx", juce::var (labels));
    look->setProperty ("keyTracking", widened (0.04f));

    auto* tuner = new juce::DynamicObject();
    const auto softLilac = [] (juce::uint8 alpha) { return colourOf (theme::lilac.withAlpha (alpha)); };
    tuner->setProperty ("off", colourOf (theme::violet));
    tuner->setProperty ("on", colourOf (theme::orange));
    tuner->setProperty ("note", colourOf (face::note));
    tuner->setProperty ("inTune", colourOf (face::inTune));
    tuner->setProperty ("idle", softLilac (0x59));
    tuner->setProperty ("quiet", softLilac (0xcc));
    tuner->setProperty ("numbers", softLilac (0x99));
    tuner->setProperty ("tick", colourOf (theme::violet));
    tuner->setProperty ("centreTick", colourOf (theme::orange));
    tuner->setProperty ("majorTickAlpha", widened (0.9f));
    tuner->setProperty ("minorTickAlpha", widened (0.4f));
    tuner->setProperty ("needleWarmsToOrangeByCents", 25.0);
    look->setProperty ("tuner", juce::var (tuner));

    document.setProperty ("look", juce::var (look));
}
} // namespace kestruneamp::face
