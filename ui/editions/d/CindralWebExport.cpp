// Edition D's part of the console's web export: the walker description (the dome, the lever, the
// compressor knob, the rings, the faders, the slide switches, the gain-reduction column, the
// cabinet screen and the readouts) in the document's world and in "walker.json", the shipped still
// as "still.webp", and the poster hooks that pose each channel and render the walker's first frame.
#include "Art.h"
#include "CindralEditor.h"
#include "CindralFace.h"

#include "channels/Channels.h"
#include "channels/LineupNode.h"
#include "editions/d/walker/WalkerDrive.h"
#include "kit/JsonDocument.h"
#include "kit/JsonForms.h"
#include "kit/WebpWriters.h"
#include "processor/ParameterDefaults.h"

namespace kestruneamp::cindral
{
namespace
{
constexpr const char* poseWords = "the dome's first frame for the channel: the walker on the GPU from its world's start, in the "
                                  "channel's gear, settled, nothing stepped (t = 0); the top poster is the channel the app opens at";

struct ReadingRow
{
    const char* id;
    const char* format;
};

constexpr std::array<ReadingRow, 12> readingRows { { { "drive", "the dial, 0.0..10.0" },
                                                     { "comp", "whole dB: -24 dB" },
                                                     { "blend", "percent: 30%" },
                                                     { "midFreq", "hertz: 400 Hz, 1.2 kHz" },
                                                     { "in", "dB, a tenth: +1.5 dB, 0.0 dB" },
                                                     { "out", "dB, a tenth" },
                                                     { "octave", "percent" },
                                                     { "envelope", "percent" },
                                                     { "chorus", "percent" },
                                                     { "tone0", "dB, a tenth" },
                                                     { "tone1", "dB, a tenth" },
                                                     { "tone2", "dB, a tenth" } } };

juce::var boxOf (const juce::Component& component)
{
    return face::rectJson (component.getBoundsInParent().toFloat());
}

juce::var widened (float value)
{
    return static_cast<double> (value);
}

juce::var object (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    auto* made = new juce::DynamicObject();
    for (const auto& [key, value] : members)
        made->setProperty (key, value);
    return made;
}

juce::var strings (std::initializer_list<const char*> texts)
{
    juce::Array<juce::var> list;
    for (const auto* text : texts)
        list.add (juce::String (text));
    return list;
}

// A slide switch's place: its box, its slot moved into the face, the line of its words and the
// room of each word.
void addSwitchPlace (juce::DynamicObject& item, const SlideSwitch& slide)
{
    const auto box = slide.getBoundsInParent().toFloat();
    item.setProperty ("box", face::rectJson (box));
    item.setProperty ("slot", face::rectJson (slide.track.translated (box.getX(), box.getY())));
    item.setProperty ("wordsY", widened (box.getY() + slide.track.getCentreY()));
    item.setProperty ("wordRoom", widened (slide.labelWidth));
}
} // namespace

void CindralEditor::webExtras (const juce::File& folder, juce::DynamicObject& document, juce::DynamicObject& world)
{
    face::saveWebp (folder.getChildFile ("still.webp"), stillImage(), 70.0f);

    const int current = channels::currentChannel (processor, *channels.lineup);
    juce::DynamicObject::Ptr walker (new juce::DynamicObject());
    walker->setProperty ("dome", face::rectJson (glassArea));
    walker->setProperty ("gears", 2);
    walker->setProperty ("channelGears", juce::Array<juce::var> { 1, 2 });
    walker->setProperty ("horizon", 0.57);

    juce::Array<juce::var> names;
    for (size_t i = 0; i < leverNamePoints.size(); ++i)
        names.add (object ({ { "name", leverNames[i] }, { "at", face::pointJson (leverNamePoints[i]) } }));
    walker->setProperty ("lever", object ({ { "box", boxOf (channelLever) },
                                            { "slotX", widened (leverSlotX) },
                                            { "stops", juce::Array<juce::var> { widened (leverStops[0]), widened (leverStops[1]) } },
                                            { "names", names },
                                            { "capWidth", 44.0 },
                                            { "capHeight", 28.0 },
                                            { "does", "the channel: place i is channel i (the lineup's), its gear i + 1" } }));
    walker->setProperty ("knobs", juce::Array<juce::var> { object (
                                      { { "id", "comp" },
                                        { "name", "COMP" },
                                        { "box", boxOf (compKnob) },
                                        { "sprite", "knob-tone" },
                                        { "param", "comp_threshold" },
                                        { "travel", "travel = threshold / -48 dB: 0 dB fully left, -48 dB fully right" } }) });
    walker->setProperty ("rings", object ({ { "inset", 3.5 },
                                            { "width", 2.5 },
                                            { "driveWidth", 3.0 },
                                            { "sockets", strings ({ "drive", "comp", "tones" }) } }));
    walker->setProperty ("knobNameY", 712.0);
    walker->setProperty ("cabWordY", 771.0);
    walker->setProperty ("diWordY", 893.0);

    constexpr face::ColumnWords envelopeColumn { "envelope", "ENVELOPE", "filter", face::valueTravel, "percent" };
    constexpr face::ColumnWords diCabColumn { "diCab", "CAB / DI", "cab_mix", "the value / 100, bottom (DI) to top (CAB)", nullptr };
    juce::Array<juce::var> columns;
    for (const auto& [words, fader] : { std::pair { &face::octaveColumn, &octaveFader }, std::pair { &envelopeColumn, &envelopeFader },
                                        std::pair { &face::chorusColumn, &chorusFader } })
        columns.add (face::columnNode (*words, boxOf (*fader)));
    columns.add (face::columnNode (face::blendColumn, boxOf (blendFader), &blendFaderSlot));
    columns.add (face::columnNode (diCabColumn, boxOf (diCabFader), &shortSlot));
    walker->setProperty ("columns", columns);

    channels::Channels::Section fixed;
    const bool hasFixed = channels.fixedControl (current, fixed);
    walker->setProperty (
        "midFreq",
        object ({ { "box", boxOf (midFreqFader) },
                  { "slot", face::rectJson (crossoverRange) },
                  { "sprite", "fader-cap" },
                  { "capLength", 12.0 },
                  { "across", true },
                  { "param", hasFixed ? channels.fixedControlParameter (current) : params::eqBandHzId (0) },
                  { "map", hasFixed ? juce::var()
                                    : object ({ { "kind", "log" },
                                                { "minHz", 200.0 },
                                                { "maxHz", 3000.0 },
                                                { "travel", "log (hz / minHz) / log (maxHz / minHz), left to right" } }) },
                  { "reading", "hertz" } }));

    juce::Array<juce::var> switches;
    const std::tuple<const char*, const SlideSwitch*, juce::var, const char*> cuts[] {
        { "lowCut", &lowCutSwitch, strings ({ "5 STR", "4 STR" }), "bass_hpf" },
        { "highCut", &highCutSwitch, strings ({ "FINGERS", "SLAP" }), "bass_lpf" },
    };
    for (const auto& [id, slide, words, param] : cuts)
    {
        auto* item = new juce::DynamicObject();
        item->setProperty ("id", id);
        addSwitchPlace (*item, *slide);
        item->setProperty ("words", words);
        item->setProperty ("param", param);
        item->setProperty ("values", juce::Array<juce::var> { 0, 1 });
        switches.add (juce::var (item));
    }
    const std::tuple<const char*, const char*, const SlideSwitch*, juce::var> ultras[] {
        { "ultraLo", "U-LO", &ultraLoSwitch, strings ({ "-", "+" }) },
        { "ultraHi", "U-HI", &ultraHiSwitch, strings ({ "0", "+" }) },
    };
    for (int k = 0; k < 2; ++k)
    {
        const auto& [id, name, slide, words] = ultras[k];
        juce::Array<juce::var> perChannel;
        for (int c = 0; c < static_cast<int> (channels.lineup->channels.size()); ++c)
            perChannel.add (channels.switchParameter (c, k));
        const auto param = channels.switchParameter (current, k);
        channels::Channels::Section control;
        if (param.isEmpty() || ! channels.switchControl (current, k, control))
            continue;
        int n = static_cast<int> (control.positions.size());
        if (n < 3)
            n = 2;
        juce::Array<juce::var> values;
        for (int i = 0; i < n; ++i)
            values.add (static_cast<double> (i) / static_cast<double> (n - 1));

        auto* item = new juce::DynamicObject();
        item->setProperty ("id", id);
        item->setProperty ("name", name);
        addSwitchPlace (*item, *slide);
        item->setProperty ("words", words);
        item->setProperty ("param", param);
        item->setProperty ("paramPerChannel", perChannel);
        item->setProperty ("values", values);
        item->setProperty ("valuesAre", "the parameter's normalised value, a position each, left to right");
        switches.add (juce::var (item));
    }
    walker->setProperty ("switches", switches);

    walker->setProperty ("squeeze", object ({ { "box", boxOf (grColumn) },
                                              { "slot", face::rectJson (compReductionSlot) },
                                              { "across", true },
                                              { "rangeDb", 24.0 },
                                              { "reads", "COMP's gain reduction in dB (AmpProcessor::compGrDb)" } }));
    walker->setProperty ("cabinetScreen",
                         object ({ { "box", boxOf (cabinetScreen) }, { "shows", "the playing cabinet's name, a list on a click" } }));

    juce::Array<juce::var> readings;
    for (size_t i = 0; i < readouts.size() && i < readingRows.size(); ++i)
        readings.add (object ({ { "id", readingRows[i].id }, { "box", boxOf (*readouts[i]) }, { "format", readingRows[i].format } }));
    walker->setProperty ("readings", readings);
    walker->setProperty ("readingPx", widened (face::textHeight13));

    for (const auto& property : walker->getProperties())
        world.setProperty (property.name, property.value);
    face::writeJsonDocument (folder.getChildFile ("walker.json"), juce::var (walker.get()));

    document.setProperty ("window", face::rectJson (glassArea));
    document.setProperty ("stills", strings ({ "still.webp" }));

    // The poster hooks: a pose per channel of the line-up, the lead at the channel shown now.
    posterCount = static_cast<int> (channels.lineup->channels.size());
    leadPosterIndex = current;
    posePoster = [this] (int pose) { poseChannel (pose); };
    frameFor = [this] (int, std::function<void (const juce::Image&)> done) {
        windscreen->firstFrame (std::make_unique<WalkerDrive>(), 3344, 1050, [done = std::move (done)] (juce::Image frame) { done (frame); });
    };
    liveWords = poseWords;
    stillFor = [] (int) { return stillImage(); };
    sceneWindow = glassArea;
    hiddenForPosters = { windscreen.get() };
}
} // namespace kestruneamp::cindral
