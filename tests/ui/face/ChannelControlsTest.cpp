#include "ChannelFixtures.h"

#include "channels/LineupNode.h"
#include "face/ChannelControls.h"
#include "face/EditionFaces.h"
#include "face/ToneCurve.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using face::KeyAssignment;
using kestrune::testing::channels::control;
using kestrune::testing::channels::Json;
using kestrune::testing::channels::knob;

namespace
{
// One channel per kind of device control, over edition D's processor: an off/on switch, a group of
// numbered values, a four-valued control before a two-valued one, a control the channel fixes,
// controls of words, a device with two measured knobs and two controls, and one with five knobs.
enum Channel
{
    toggle,
    group,
    crowd,
    fixed,
    words,
    tone,
    five
};

const channels::Lineup& controlsLineup()
{
    static const auto lineup = [] {
        auto result = cindral::lineup();
        result.stateTag = "keys";
        result.channelParameter = "keys_channel";
        result.channels.clear();
        for (const auto* name : { "toggle", "group", "crowd", "fixed", "words", "tone", "five" })
            result.channels.push_back ({ juce::String (name).toUpperCase(), name, "Plate", std::nullopt, 0.0f, std::nullopt,
                                         std::nullopt, 0, std::nullopt, false });
        result.channels[fixed].controlName = "Voice";
        result.channels[fixed].controlValue = "SVT";
        result.defaultChannel = 0;
        return result;
    }();
    return lineup;
}

std::vector<kestrune::testing::TestDevice> controlsDevices()
{
    const auto none = Json::array();
    return {
        { .folder = "toggle", .rigId = "toggle", .tone = none, .controls = Json::array ({ control ("Bright", { "off", "on" }) }) },
        { .folder = "group", .rigId = "group", .tone = none, .controls = Json::array ({ control ("Mode", { "1", "2", "3" }) }) },
        { .folder = "crowd", .rigId = "crowd", .tone = none, .controls = Json::array ({ control ("Voice", { "A", "B", "C", "D" }), control ("Deep", { "On", "Off" }) }) },
        { .folder = "fixed", .rigId = "fixed", .tone = none, .controls = Json::array ({ control ("Voice", { "B15", "SVT" }) }) },
        { .folder = "words", .rigId = "words", .tone = none, .controls = Json::array ({ control ("Voice", { "Warm", "Bright" }), control ("Pad", { "off", "no" }) }) },
        { .folder = "tone", .rigId = "tone", .tone = Json::array ({ knob ("Bass"), knob (" Treble ", 2000.0) }), .controls = Json::array ({ control ("Mode", { "1", "2", "3" }), control ("Bright", { "off", "on" }) }) },
        { .folder = "five", .rigId = "five", .tone = Json::array ({ knob ("A"), knob ("B"), knob ("C"), knob ("D"), knob ("E") }) },
    };
}

struct ControlsRig : kestrune::testing::channels::ChannelRig
{
    ControlsRig() : ChannelRig (editions::cindralBass(), controlsLineup(), controlsDevices()) {}
};

face::KeyCaptions captions()
{
    return { "HIGHPASS", "LOWPASS", "FAT", "WIDE", "DARK", "", "", "" };
}

// Edition D's face with a switch row, filter keys and a key bar of the test's own.
face::Places testPlaces()
{
    auto places = cindral::facePlaces();
    places.showFilterKeys = true;
    places.keys = { juce::Point<float> (100.0f, 200.0f), juce::Point<float> (150.0f, 200.0f) };
    places.keyWidth = 40.0f;
    places.switches = { 1000.0f, 700.0f, 300.0f, 40.0f, 50.0f, 40.0f, 1.0f, false };
    places.switchBarLeft = 5.0f;
    places.switchBarRight = 7.0f;
    places.switchBarHeight = 20.0f;
    places.switchLabelTop = 680.0f;
    places.switchWordLine = 740.0f;
    places.switchLinesAlternate = true;
    return places;
}

std::vector<float> xsOf (const face::RowLayout& layout)
{
    std::vector<float> xs;
    for (const auto& centre : layout.centres)
        xs.push_back (centre.x);
    return xs;
}
} // namespace

TEST (ChannelControls, offValuesAreTheFourWordsOfOffWhateverTheirCaseAndPadding)
{
    for (const auto* text : { "off", " OFF ", "0", "False", "no", "\tNo\n" })
        EXPECT_TRUE (face::isOffValue (text)) << text;
    for (const auto* text : { "", "on", "1", "00", "none", "offset", "n o" })
        EXPECT_FALSE (face::isOffValue (text)) << text;
}

TEST (ChannelControls, aRowFitsShrinksThinsAndSpreadsItsItems)
{
    struct Case
    {
        const char* what;
        face::Row row;
        int count;
        float scale;
        std::vector<float> xs;
    };
    // Rows 200 wide from x 100, items 40 wide on a pitch of 50 (room for four at full scale).
    const face::Row plain { 100.0f, 10.0f, 200.0f, 30.0f, 50.0f, 40.0f, 1.0f, false };
    auto shrinking = plain;
    shrinking.leastScale = 0.5f;
    auto spread = plain;
    spread.spread = true;
    const float fit6 = 200.0f / 290.0f;

    const std::vector<Case> cases {
        { "four fit exactly", plain, 4, 1.0f, { 125.0f, 175.0f, 225.0f, 275.0f } },
        { "one sits in the middle", plain, 1, 1.0f, { 200.0f } },
        { "six at full scale keep the four that fit", plain, 6, 1.0f, { 125.0f, 175.0f, 225.0f, 275.0f } },
        { "six shrink above the least scale", shrinking, 6, fit6, { 200.0f - 125.0f * fit6, 200.0f - 75.0f * fit6, 200.0f - 25.0f * fit6, 200.0f + 25.0f * fit6, 200.0f + 75.0f * fit6, 200.0f + 125.0f * fit6 } },
        { "ten keep the eight that fit at half scale", shrinking, 10, 0.5f, { 112.5f, 137.5f, 162.5f, 187.5f, 212.5f, 237.5f, 262.5f, 287.5f } },
        { "two spread over the room of four", spread, 2, 1.0f, { 125.0f, 275.0f } },
        { "three spread over the room of four", spread, 3, 1.0f, { 125.0f, 200.0f, 275.0f } },
        { "four fill the room without spreading", spread, 4, 1.0f, { 125.0f, 175.0f, 225.0f, 275.0f } },
        { "no items", plain, 0, 1.0f, {} },
    };
    for (const auto& c : cases)
    {
        const auto layout = face::layoutRow (c.row, c.count);
        EXPECT_FLOAT_EQ (layout.scale, c.scale) << c.what;
        const auto xs = xsOf (layout);
        ASSERT_EQ (xs.size(), c.xs.size()) << c.what;
        for (size_t i = 0; i < xs.size(); ++i)
        {
            EXPECT_NEAR (xs[i], c.xs[i], 1e-3f) << c.what << " " << i;
            EXPECT_EQ (layout.centres[i].y, 25.0f) << c.what;
        }
    }

    auto noPitch = plain;
    noPitch.pitch = 0.0f;
    auto noWidth = plain;
    noWidth.itemWidth = -1.0f;
    for (const auto& row : { noPitch, noWidth })
    {
        EXPECT_TRUE (face::layoutRow (row, 3).centres.empty());
        EXPECT_EQ (face::layoutRow (row, 3).scale, 1.0f);
    }
}

TEST (ChannelControls, theSwitchKeysPlayTheSelectorsTheChannelLeavesFree)
{
    ControlsRig rig;
    const face::OwnKeys none {};
    const face::OwnKeys firstThree { true, true, true, false, false, false };
    struct Case
    {
        const char* what;
        int channel;
        face::OwnKeys own;
        std::vector<KeyAssignment> keys;
    };
    const std::vector<Case> cases {
        { "an off/on switch is one toggle", toggle, none, { { 2, 0, 1, 0, "Bright", "BRIGHT", "" } } },
        { "numbered values are a group under the control's name", group, none, { { 2, 0, 0, -1, "Mode", "1", "MODE" }, { 3, 0, 1, -1, "Mode", "2", "MODE" }, { 4, 0, 2, -1, "Mode", "3", "MODE" } } },
        { "four values take four keys, the switch after them the next", crowd, none, { { 2, 0, 0, -1, "Voice", "A", "" }, { 3, 0, 1, -1, "Voice", "B", "" }, { 4, 0, 2, -1, "Voice", "C", "" }, { 5, 0, 3, -1, "Voice", "D", "" }, { 6, 1, 0, 1, "Deep", "DEEP", "" } } },
        { "four values find three free keys too few; the switch still gets one", crowd, firstThree, { { 5, 1, 0, 1, "Deep", "DEEP", "" }, { 2, -1, -1, -1, "", "FAT", "" }, { 3, -1, -1, -1, "", "WIDE", "" }, { 4, -1, -1, -1, "", "DARK", "" } } },
        { "a control the channel fixes has no key", fixed, none, {} },
        { "words are captions of their own; two off words are a group", words, none, { { 2, 0, 0, -1, "Voice", "WARM", "" }, { 3, 0, 1, -1, "Voice", "BRIGHT", "" }, { 4, 1, 0, -1, "Pad", "PAD OFF", "" }, { 5, 1, 1, -1, "Pad", "NO", "" } } },
    };
    for (const auto& c : cases)
    {
        const auto keys = face::deviceKnobs (rig.model, c.channel, c.own, captions());
        ASSERT_EQ (keys.size(), c.keys.size()) << c.what;
        for (size_t i = 0; i < keys.size(); ++i)
            EXPECT_EQ (keys[i], c.keys[i]) << c.what << " " << i << ": " << keys[i].fullCaption();
    }
    EXPECT_EQ (face::deviceKnobs (rig.model, group, none, captions())[1].fullCaption(), "MODE 2");
}

TEST (ChannelControls, theMarkingsPlaceTheKnobsKeysLabelsAndBarOfAChannel)
{
    ControlsRig rig;
    const auto places = testPlaces();
    const auto markings = face::markingsFor (rig.model, tone, places, {}, captions(), {});

    // Two knobs on edition D's tone row (293.2 wide, pitch 107.6): full scale, centred.
    EXPECT_EQ (markings.toneScale, 1.0f);
    EXPECT_EQ (markings.markHeight, 16.0f);
    ASSERT_EQ (markings.knobs.size(), 2u);
    const auto sections = rig.model.knobControls (tone);
    const float xs[] = { 699.3f, 806.9f };
    const char* names[] = { "BASS", "TREBLE" };
    for (int i = 0; i < 2; ++i)
    {
        const auto& k = markings.knobs[static_cast<size_t> (i)];
        EXPECT_NEAR (k.box.getX(), xs[i] - 32.0f, 1e-3f) << i;
        EXPECT_NEAR (k.box.getY(), 765.1f - 32.0f, 1e-3f) << i;
        EXPECT_EQ (k.box.getWidth(), 64.0f) << i;
        EXPECT_NEAR (k.label.getX(), xs[i] - 49.8f, 1e-3f) << i;
        EXPECT_EQ (k.label.getY(), 698.0f) << i;
        EXPECT_NEAR (k.label.getWidth(), 99.6f, 1e-3f) << i;
        EXPECT_EQ (k.label.getHeight(), 28.0f) << i;
        EXPECT_EQ (k.text, names[i]) << i;
        EXPECT_EQ (k.tone, i);
        EXPECT_EQ (k.param, "preamp_meas" + juce::String (i + 1)) << i;
        EXPECT_EQ (k.curve, face::toneCurve (sections[static_cast<size_t> (i)])) << i;
        EXPECT_EQ (k.curve.size(), 40u) << i;
    }

    // The filter keys first: 40 wide, keySize high, their words on them.
    ASSERT_EQ (markings.keys.size(), 6u);
    EXPECT_EQ (markings.deviceKeyStart, 2);
    EXPECT_EQ (markings.keys[0].box, juce::Rectangle<float> (80.0f, 183.0f, 40.0f, 34.0f));
    EXPECT_EQ (markings.keys[0].text, "HPF");
    EXPECT_EQ (markings.keys[1].box, juce::Rectangle<float> (130.0f, 183.0f, 40.0f, 34.0f));
    EXPECT_EQ (markings.keys[1].text, "LPF");
    EXPECT_TRUE (markings.keys[1].wordOnKey && markings.keys[1].shown);
    EXPECT_EQ (markings.keys[1].label, markings.keys[1].box);

    // Then "1", "2", "3" under "MODE" and the toggle: four keys on a pitch of 50 centred on x 1150.
    const char* words[] = { "1", "2", "3", "BRIGHT" };
    for (int i = 0; i < 4; ++i)
    {
        const auto& key = markings.keys[static_cast<size_t> (i + 2)];
        const float x = 1075.0f + 50.0f * static_cast<float> (i);
        EXPECT_EQ (key.box, juce::Rectangle<float> (x - 17.0f, 703.0f, 34.0f, 34.0f)) << i;
        EXPECT_EQ (key.text, words[i]);
        EXPECT_TRUE (key.shown && ! key.wordOnKey);
        // Lines alternate for keys without a prefix: the odd toggle goes up, "2" of the group stays.
        const float line = i == 3 ? 680.0f : 740.0f;
        EXPECT_EQ (key.label, juce::Rectangle<float> (x - 60.0f, line - 10.0f, 120.0f, 20.0f)) << i;
    }
    ASSERT_EQ (markings.labels.size(), 1u);
    EXPECT_EQ (markings.labels[0].text, "MODE");
    EXPECT_EQ (markings.labels[0].box, juce::Rectangle<float> (1050.0f, 670.0f, 150.0f, 20.0f));
    EXPECT_EQ (markings.keyScale, 1.0f);
    EXPECT_EQ (markings.keyBar, juce::Rectangle<float> (1045.0f, 710.0f, 212.0f, 20.0f));
}

TEST (ChannelControls, aCrowdedToneRowLabelsOnlyItsPlacedKnobsAndWordsOnKeysLabelTheirKeys)
{
    ControlsRig rig;
    auto places = fathomel::facePlaces();
    places.switches = { 1000.0f, 700.0f, 300.0f, 40.0f, 50.0f, 40.0f, 1.0f, false };
    places.switchWordsOnKeys = true;
    places.switchLabelTop = 680.0f;

    // Five knobs on edition C's row (261 wide, pitch 90): the three that fit, at full scale.
    const auto crowded = face::markingsFor (rig.model, five, places, {}, captions(), {});
    ASSERT_EQ (crowded.knobs.size(), 3u);
    EXPECT_EQ (crowded.knobs[2].text, "C");
    EXPECT_NEAR (crowded.knobs[0].box.getCentreX(), 694.0f, 1e-3f);
    EXPECT_TRUE (crowded.keys.empty());
    EXPECT_EQ (crowded.deviceKeyStart, 0);
    EXPECT_TRUE (crowded.keyBar.isEmpty());

    // Two knobs spread over the room of three; the amp EQ's knobs carry no curve.
    const auto spread = face::markingsFor (rig.model, tone, places, {}, captions(), {});
    ASSERT_EQ (spread.knobs.size(), 2u);
    EXPECT_NEAR (spread.knobs[0].box.getCentreX(), 694.0f, 1e-3f);
    EXPECT_NEAR (spread.knobs[1].box.getCentreX(), 874.0f, 1e-3f);
    EXPECT_NEAR (spread.knobs[0].box.getCentreY(), 845.8f, 1e-3f);
    const auto plain = face::markingsFor (rig.model, group, places, {}, captions(), {});
    ASSERT_EQ (plain.knobs.size(), 3u);
    EXPECT_EQ (plain.knobs[1].text, "MIDDLE");
    EXPECT_EQ (plain.knobs[1].param, "preamp_eq_b1_db");
    EXPECT_TRUE (plain.knobs[1].curve.empty());

    // Words on the keys: each label is its key, the group's label sits 12 above the keys.
    ASSERT_EQ (spread.keys.size(), 4u);
    for (const auto& key : spread.keys)
    {
        EXPECT_EQ (key.label, key.box);
        EXPECT_TRUE (key.wordOnKey);
    }
    ASSERT_EQ (spread.labels.size(), 1u);
    EXPECT_EQ (spread.labels[0].box, juce::Rectangle<float> (1050.0f, 720.0f - 17.0f - 12.0f - 10.0f, 150.0f, 20.0f));
}

TEST (ChannelControls, theCurrentChannelsMarkingsShowTheConsolesOwnAssignments)
{
    ControlsRig rig;
    ASSERT_EQ (channels::currentChannel (rig.processor, controlsLineup()), toggle);
    const std::vector<KeyAssignment> shown { { 7, -1, -1, -1, "", "EDGE", "" } };

    const auto current = face::markingsFor (rig.model, toggle, testPlaces(), {}, captions(), shown);
    ASSERT_EQ (current.keys.size(), 3u);
    EXPECT_EQ (current.keys[2].text, "EDGE");

    const auto other = face::markingsFor (rig.model, group, testPlaces(), {}, captions(), shown);
    ASSERT_EQ (other.keys.size(), 5u);
    EXPECT_EQ (other.keys[2].text, "1");
}
