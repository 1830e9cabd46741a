// Edition B's part of the web export: the world's controls and readings as nodes of the export's
// JSON, the cabin picture with a hole where the live dial sits, and the window stills of the world
// at each lever place (a freshly built world's first frame, rendered on the windscreen's GL thread).
#include "Cabin.h"
#include "Glyphs.h"
#include "QuorEditor.h"
#include "QuorFace.h"

#include "Art.h"
#include "channels/Channels.h"
#include "channels/LineupNode.h"
#include "kit/WebpWriters.h"
#include "processor/AmpProcessor.h"
#include "processor/Lineup.h"

#include <cmath>

namespace kestruneamp::quor
{
namespace
{
constexpr const char* stillFileName = "still.webp";

juce::var webNumber (float value)
{
    return static_cast<double> (value);
}

// A component's box on the face: its bounds through its own transform, as numbers.
juce::var webBoxOf (const juce::Component& component)
{
    auto box = component.getBounds().toFloat();
    if (! component.getTransform().isIdentity())
        box = box.transformedBy (component.getTransform());
    return rectObject (box);
}

juce::var webArray (std::initializer_list<juce::var> items)
{
    juce::Array<juce::var> list;
    for (const auto& item : items)
        list.add (item);
    return list;
}

juce::var webObject (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    auto* object = new juce::DynamicObject();
    for (const auto& [key, value] : members)
        object->setProperty (key, value);
    return object;
}

juce::String webColour (juce::Colour colour)
{
    return juce::String::formatted ("#%02x%02x%02x%02x", colour.getRed(), colour.getGreen(), colour.getBlue(), colour.getAlpha());
}

constexpr std::array<const char*, 4> toneNames { "PRESENCE", "BASS", "MIDDLE", "TREBLE" };

// Each channel face's tone entries: PRESENCE always, the bands the channel has.
void writeChannelTones (const QuorEditor& editor, juce::DynamicObject& root)
{
    auto* lineup = root.getProperty ("lineup").getDynamicObject();
    if (lineup == nullptr)
        return;
    auto* faces = lineup->getProperty ("channels").getArray();
    if (faces == nullptr)
        return;

    struct Label
    {
        int kind;
        juce::Point<float> at;
        float size;
    };
    static constexpr std::array<Label, 4> labels { { { glyphs::Presence, { 566.0f, 783.0f }, 1.2f },
                                                     { glyphs::Bass, { 742.0f, 771.0f }, 1.3f },
                                                     { glyphs::Middle, { 830.0f, 771.0f }, 1.3f },
                                                     { glyphs::Treble, { 918.0f, 771.0f }, 1.3f } } };
    const auto& channels = editor.channels;
    const int count = std::min (faces->size(), static_cast<int> (channels.lineup->channels.size()));
    for (int c = 0; c < count; ++c)
    {
        auto* face = (*faces)[c].getProperty ("face", {}).getDynamicObject();
        if (face == nullptr)
            continue;
        const auto names = channels.toneNames (c);
        juce::Array<juce::var> entries;
        for (size_t k = 0; k < 4; ++k)
        {
            int tone = -1;
            if (k == 0)
            {
                for (int n = 0; n < names.size() && tone < 0; ++n)
                    if (names[n].equalsIgnoreCase ("Presence"))
                        tone = n;
            }
            else
            {
                tone = channels.toneIndex (c, static_cast<int> (k) - 1);
                if (tone < 0)
                    continue;
            }
            const auto& label = labels[k];
            entries.add (webObject ({ { "box", webBoxOf (*editor.tones[k]) },
                                      { "label", rectObject (glyphs::glyphBounds (label.kind, label.at, label.size)) },
                                      { "icon", juce::var() },
                                      { "text", toneNames[k] },
                                      { "tone", tone >= 0 ? juce::var (tone) : juce::var() },
                                      { "param", tone >= 0 ? juce::var (channels.toneParameter (c, tone)) : juce::var ("quor_presence") } }));
        }
        face->setProperty ("tones", entries);
    }
}
} // namespace

juce::var rectObject (juce::Rectangle<float> area)
{
    return webObject ({ { "x", webNumber (area.getX()) }, { "y", webNumber (area.getY()) }, { "w", webNumber (area.getWidth()) }, { "h", webNumber (area.getHeight()) } });
}

void dialHole (juce::Image& image)
{
    if (image.getWidth() < 162 || image.getHeight() < 1054)
        return;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    for (int y = 1053; y < std::min (image.getHeight(), 1207); ++y)
        for (int x = 161; x < std::min (image.getWidth(), 315); ++x)
        {
            const float d = std::hypot (static_cast<float> (x) + 0.5f - 238.4f, static_cast<float> (y) + 0.5f - 1129.8f) - 75.6f + 0.5f;
            const float c = juce::jlimit (0.0f, 1.0f, d);
            if (c >= 1.0f)
                continue;
            const auto colour = pixels.getPixelColour (x, y); // unpremultiplied
            const auto alpha = static_cast<juce::uint8> (std::min (255.0f, std::round (static_cast<float> (colour.getAlpha()) * c)));
            pixels.setPixelColour (x, y, colour.withAlpha (alpha));
        }
}

void writeWebNodes (const QuorEditor& editor, juce::DynamicObject& root, juce::DynamicObject& world)
{
    const int gears = static_cast<int> (editor.channels.lineup->channels.size());
    world.setProperty ("windscreen", rectObject (glassArea));
    world.setProperty ("gears", gears);
    juce::Array<juce::var> channelGears;
    for (int i = 1; i <= gears; ++i)
        channelGears.add (i);
    world.setProperty ("channelGears", channelGears);

    juce::Array<juce::var> stops, placeNames;
    for (const float stop : leverStops)
        stops.add (webNumber (stop));
    for (int i = 0; i < std::min (3, editor.lever.places); ++i)
    {
        const float y = i == 0 ? 819.0f : leverStops[static_cast<size_t> (i)];
        placeNames.add (webObject ({ { "name", editor.lever.names[i] }, { "at", webObject ({ { "x", 268.0 }, { "y", webNumber (y) } }) } }));
    }
    world.setProperty ("lever", webObject ({ { "box", webBoxOf (editor.lever) },
                                             { "slotX", 214.0 },
                                             { "stops", stops },
                                             { "names", placeNames },
                                             { "capWidth", 44.0 },
                                             { "capHeight", 28.0 },
                                             { "does", "place 0 PARK: the amp's bypass (the plug-in's own bypass parameter), the speed kept; place i (1, 2): "
                                                       "channel i - 1 (the lineup's SLOW and FAST, a pair over one memory: one sound), its gear i, the amp back in" } }));

    juce::Array<juce::var> knobs;
    for (size_t k = 0; k < 4; ++k)
        knobs.add (webObject (
            { { "id", juce::String (toneNames[k]).toLowerCase() },
              { "name", toneNames[k] },
              { "box", webBoxOf (*editor.tones[k]) },
              { "sprite", "knob-tone" },
              { "travel", k == 0 ? "the playing channel's tone named Presence (lineup.channels[c].face.tones, by text): its parameter's 0..1 over its "
                                   "min..max; a channel with none: the rover's own quor_presence, 0..1, opening at 0.2, live, its tone null: the world's snow, no sound"
                                 : "the playing channel's tone of this name (lineup.channels[c].face.tones, by text): its parameter's 0..1 over its min..max; "
                                   "a channel with none: the knob frozen at noon (0.5), alpha 0.4, its ring too, no hand" } }));
    world.setProperty ("knobs", knobs);
    world.setProperty ("rings", webObject ({ { "inset", 3.5 }, { "width", 2.5 }, { "driveWidth", 3.0 }, { "sockets", webArray ({ "drive", "presence", "tones" }) } }));
    world.setProperty ("knobRing", webObject ({ { "from", -135.0 },
                                                { "sweep", 270.0 },
                                                { "light", webColour (inkVeil) },
                                                { "rest", webColour (inkVeil.interpolatedWith (juce::Colour (0xFF05090Bu), 0.62f)) },
                                                { "litAlpha", webNumber (0.7f) },
                                                { "litAlphaHand", webNumber (0.3f) },
                                                { "glowAlpha", webNumber (0.35f) },
                                                { "glowAlphaHand", webNumber (0.4f) },
                                                { "glowRadius", 3.0 },
                                                { "glowRadiusHand", 4.0 },
                                                { "rimOfKnob", webNumber (0.46f) },
                                                { "rimAlpha", webNumber (0.8f) } }));

    writeChannelTones (editor, root);

    juce::Array<juce::var> columnNodes;
    for (const auto& [words, fader] : { std::pair { &face::compColumn, &editor.compFader }, std::pair { &face::blendColumn, &editor.blendFader },
                                        std::pair { &face::octaveColumn, &editor.octaveFader }, std::pair { &face::chorusColumn, &editor.chorusFader },
                                        std::pair { &face::reverbColumn, &editor.reverbFader } })
        columnNodes.add (face::columnNode (*words, webBoxOf (*fader)));
    world.setProperty ("columns", columnNodes);

    world.setProperty ("squeeze", webObject ({ { "box", webBoxOf (editor.gainReductionColumn) },
                                               { "slot", rectObject (squeezeColumn) },
                                               { "across", false },
                                               { "rangeDb", 24.0 },
                                               { "reads", "COMP's gain reduction in dB (AmpProcessor::compGrDb)" } }));

    struct Switch
    {
        const char* id;
        const cindral::SlideSwitch& slideSwitch;
        const char* first;
        const char* second;
        const char* param;
    };
    const std::array<Switch, 2> switches { { { "lowCut", editor.lowCut, "5STR", "4STR", "bass_hpf" },
                                             { "highCut", editor.highCut, "FING", "SLAP", "bass_lpf" } } };
    juce::Array<juce::var> switchNodes;
    for (const auto& s : switches)
    {
        const auto box = s.slideSwitch.getBounds().toFloat();
        switchNodes.add (webObject ({ { "id", s.id },
                                      { "box", webBoxOf (s.slideSwitch) },
                                      { "slot", rectObject (s.slideSwitch.track.translated (box.getX(), box.getY())) },
                                      { "words", webArray ({ s.first, s.second }) },
                                      { "param", s.param },
                                      { "values", webArray ({ 0, 1 }) } }));
    }
    world.setProperty ("switches", switchNodes);

    world.setProperty ("cabinetScreen", webObject ({ { "box", webBoxOf (editor.cabinetScreen) },
                                                     { "shows", "the cabinet's slider lying across the screen: a notch each of the bass's dozen (lineup.cabinets, "
                                                                "cabSteps), heard at the notch nearest the cap while it moves, kept where it settles" } }));
    world.setProperty ("readings", webArray ({ webObject ({ { "id", "cabinet" },
                                                            { "box", webBoxOf (*editor.cabinetReadout) },
                                                            { "format", "the playing cabinet's name, the dozen's number left out: 8x10 STACK; OFF while the cabinet is out" } }) }));
    world.setProperty ("readingPx", webNumber (face::textHeight13));

    root.setProperty ("window", rectObject (glassArea));
    root.setProperty ("stills", webArray ({ stillFileName }));
}

//==============================================================================
void QuorEditor::webExtras (const juce::File& folder, juce::DynamicObject& root, juce::DynamicObject& world)
{
    writeWebNodes (*this, root, world);

    auto cabinDial = picture->snapshot().convertedToFormat (juce::Image::ARGB);
    if (cabinDial.isValid())
    {
        dialHole (cabinDial);
        face::saveStillSizes (folder, "cabin-dial", cabinDial, "cabinDial", 80.0f);
    }

    // The window stills: the lever rests at the place the editor opens at, each place is posed and
    // its view shot through the windscreen; the console's web export asks for them.
    posterCount = lever.places;
    parkedPoseChannel = channels::currentChannel (processor, *channels.lineup);
    const int opening = parked ? 0 : parkedPoseChannel + 1;
    leadPosterIndex = juce::jlimit (0, std::max (0, lever.places - 1), opening);
    restLever (opening);
    posePoster = [this] (int place) { poseStillPlace (place); };
    still = {};
    frameFor = [this, folder] (int place, std::function<void (const juce::Image&)> done) {
        shootStill (place, folder, [done = std::move (done)] (juce::Image frame) { done (frame); });
    };
    liveWords = "the view's first frame for the place: the Quor world (quor::QuorDrive), on the GPU from its start, at the "
                "place's gear (PARK parked), under DRIVE, BLEND and PRESENCE as they stand, settled, nothing stepped (t = 0); "
                "the top poster is the place the app opens at";
    stillFor = [this] (int place) { return stillOf (place); };
    sceneWindow = glassArea;
    hiddenForPosters = { windscreen.get() };
}

void QuorEditor::restLever (int place)
{
    const int at = juce::jlimit (0, std::max (0, lever.places - 1), place);
    lever.place = at;
    lever.position = static_cast<float> (at);
    lever.target = static_cast<float> (at);
    lever.velocity = 0.0f;
    lever.repaint();
    if (lever.onTravel)
        lever.onTravel (lever.position);
}

void QuorEditor::poseStillPlace (int place)
{
    pose ([this, place] {
        const bool park = place <= 0;
        if (processor.bypass().get() != park)
            processor.bypass().setValueNotifyingHost (park ? 1.0f : 0.0f);
        if (const int channel = park ? parkedPoseChannel : place - 1; channel >= 0)
            engine.selectChannel (channel);
    });
    restLever (place);
}

void QuorEditor::shootStill (int, const juce::File& folder, std::function<void (juce::Image)> done)
{
    auto stillDrive = newWorldDrive();
    if (auto* quorDrive = dynamic_cast<QuorDrive*> (stillDrive.get()))
        feedDrive (*quorDrive);
    windscreen->firstFrame (std::move (stillDrive), 2 * static_cast<int> (face::faceWidth), 2 * static_cast<int> (face::faceHeight),
                            [editor = juce::Component::SafePointer<QuorEditor> (this), folder, done = std::move (done)] (juce::Image image) {
                                if (auto* e = editor.getComponent())
                                    e->keepStill (image, folder);
                                if (done)
                                    done (image);
                            });
}

void QuorEditor::keepStill (const juce::Image& image, const juce::File& folder)
{
    if (image.isValid() && still.isNull())
    {
        still = image;
        face::saveWebp (folder.getChildFile (stillFileName), still, 70.0f);
    }
}

juce::Image QuorEditor::stillOf (int) const
{
    return still;
}
} // namespace kestruneamp::quor
