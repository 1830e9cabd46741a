// Edition C's part of the console's web export: its nodes under "world", the root's "window" and
// "stills", and the poster hooks with which the export poses each channel and shoots the sea behind
// the glass, one drive's first frame per export.
#include "editions/c/FathomelEditor.h"

#include "channels/Channels.h"
#include "channels/LineupNode.h"
#include "editions/c/Artwork.h"
#include "editions/c/scene/FathomelDrive.h"
#include "kit/JsonForms.h"
#include "kit/WebpWriters.h"
#include "processor/AmpProcessor.h"
#include "processor/Lineup.h"

namespace kestruneamp::fathomel
{
namespace
{
juce::var box (const juce::Component& component)
{
    return face::rectJson (component.getBoundsInParent().toFloat());
}

juce::var list (const juce::Array<juce::var>& values)
{
    return values;
}

juce::var object (std::initializer_list<std::pair<const char*, juce::var>> entries)
{
    auto* node = new juce::DynamicObject();
    for (const auto& [key, value] : entries)
        node->setProperty (key, value);
    return juce::var (node);
}

const char* const stillText = "the sea's first frame for the channel, behind the glass alone: the bathyscaphe on the GPU from its world's "
                              "start, in the channel's gear, settled, nothing stepped (t = 0); the top poster is the channel the app opens at";
} // namespace

void FathomelEditor::webExtras (const juce::File& folder, juce::DynamicObject& root, juce::DynamicObject& world)
{
    const int channelCount = static_cast<int> (channels.lineup->channels.size());
    world.setProperty ("dome", face::rectJson (glassArea));
    world.setProperty ("gears", channelCount);
    world.setProperty ("channelGears", list ({ 1, 2, 3 }));

    juce::Array<juce::var> stops, names;
    const auto spots = leverCaptionSpots();
    for (size_t i = 1; i < leverHeights.size(); ++i)
    {
        stops.add (static_cast<double> (leverHeights[i]));
        const auto spot = i < spots.size() ? spots[i] : juce::Point<float>();
        names.add (object ({ { "name", i < leverNames.size() ? leverNames[i] : "" },
                             { "at", face::pointJson (spot) } }));
    }
    world.setProperty ("lever", object ({ { "box", box (channelLever) },
                                          { "slotX", static_cast<double> (leverLineX) },
                                          { "stops", list (stops) },
                                          { "names", list (names) },
                                          { "capWidth", 44.0 },
                                          { "capHeight", 28.0 },
                                          { "does", "the channel: place i is channel i (the lineup's), its gear i + 1" } }));

    world.setProperty ("knobs", list ({}));
    world.setProperty ("rings", object ({ { "inset", 3.5 }, { "width", 2.5 }, { "driveWidth", 3.0 }, { "sockets", list ({ "drive", "tones" }) } }));
    world.setProperty ("knobNameY", 778.0);

    juce::Array<juce::var> columnNodes;
    for (const auto& [words, fader] : { std::pair { &face::compColumn, &compFader }, std::pair { &face::blendColumn, &blendFader },
                                        std::pair { &face::octaveColumn, &octaveFader }, std::pair { &face::chorusColumn, &chorusFader },
                                        std::pair { &face::reverbColumn, &reverbFader } })
        columnNodes.add (face::columnNode (*words, box (*fader)));
    world.setProperty ("columns", list (columnNodes));

    struct Switch
    {
        const char* id;
        const cindral::SlideSwitch& control;
        const char* words[2];
        const char* param;
    };
    const Switch switches[] { { "lowCut", lowCutSwitch, { "5 STR", "4 STR" }, "bass_hpf" },
                              { "highCut", highCutSwitch, { "FINGERS", "SLAP" }, "bass_lpf" } };
    juce::Array<juce::var> switchNodes;
    for (const auto& s : switches)
    {
        const auto bounds = s.control.getBoundsInParent().toFloat();
        switchNodes.add (object ({ { "id", s.id },
                                   { "box", box (s.control) },
                                   { "slot", face::rectJson (s.control.track + bounds.getPosition()) },
                                   { "wordsY", static_cast<double> (bounds.getY()) },
                                   { "wordRoom", static_cast<double> (s.control.labelWidth) },
                                   { "words", list ({ s.words[0], s.words[1] }) },
                                   { "param", s.param },
                                   { "values", list ({ 0, 1 }) } }));
    }
    world.setProperty ("switches", list (switchNodes));

    world.setProperty ("squeeze", object ({ { "box", box (grColumn) },
                                            { "slot", face::rectJson (squeezeSlot) },
                                            { "across", false },
                                            { "rangeDb", 24.0 },
                                            { "reads", "COMP's gain reduction in dB (AmpProcessor::compGrDb)" } }));
    world.setProperty ("cabinetScreen", object ({ { "box", box (cabinetScreen) }, { "shows", "the playing cabinet's name, a list on a click" } }));

    static const std::array<std::pair<const char*, const char*>, 11> readingForms { {
        { "drive", "the dial, 0.0..10.0" },
        { "blend", "percent: 30%" },
        { "in", "dB, a tenth: +1.5 dB, 0.0 dB" },
        { "out", "dB, a tenth" },
        { "octave", "percent" },
        { "chorus", "percent" },
        { "reverb", "percent" },
        { "tone0", "dB, a tenth" },
        { "tone1", "dB, a tenth" },
        { "tone2", "dB, a tenth" },
        { "comp", "whole dB: -24 dB" },
    } };
    juce::Array<juce::var> readings;
    for (size_t i = 0; i < std::min (readouts.size(), readingForms.size()); ++i)
        readings.add (object ({ { "id", readingForms[i].first }, { "box", box (*readouts[i]) }, { "format", readingForms[i].second } }));
    world.setProperty ("readings", list (readings));
    world.setProperty ("readingPx", static_cast<double> (brandHeight));

    root.setProperty ("window", face::rectJson (glassArea));
    root.setProperty ("stills", list ({ "still.webp" }));

    posterCount = channelCount;
    leadPosterIndex = channels::currentChannel (processor, *channels.lineup);
    posePoster = [this] (int channel) { poseChannel (channel); };
    firstStill = {};
    frameFor = [this, folder] (int, std::function<void (const juce::Image&)> done) {
        shootStill (folder, [done = std::move (done)] (juce::Image image) { done (image); });
    };
    liveWords = stillText;
    stillFor = [this] (int channel) { return cachedStill (channel); };
    sceneWindow = glassArea;
    hiddenForPosters = { windscreen.get() };
}

void FathomelEditor::shootStill (const juce::File& folder, std::function<void (juce::Image)> done)
{
    windscreen->firstFrame (newFathomelDrive(), 3344, 1882,
                            [weak = juce::Component::SafePointer<FathomelEditor> (this), folder, done = std::move (done)] (juce::Image image) {
                                if (auto* editor = weak.getComponent())
                                    editor->keepStill (folder, image, done);
                            });
}

void FathomelEditor::keepStill (const juce::File& folder, const juce::Image& image, const std::function<void (juce::Image)>& done)
{
    // The export's first valid frame is its still; a failed write keeps it all the same.
    if (image.isValid() && firstStill.isNull())
    {
        firstStill = image;
        face::saveWebp (folder.getChildFile ("still.webp"), image, 70.0f);
    }
    done (image);
}

juce::Image FathomelEditor::cachedStill (int) const
{
    return firstStill;
}
} // namespace kestruneamp::fathomel
