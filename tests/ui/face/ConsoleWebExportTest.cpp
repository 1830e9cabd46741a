#include "ConsoleFixture.h"

#include "MessageLoop.h"
#include "kit/ImageFromWebp.h"
#include "kit/JsonForms.h"
#include "kit/WebpWriters.h"

#include "channels/LineupNode.h"
#include "processor/AmpProcessor.h"

#include <gtest/gtest.h>

using namespace kestruneamp;
using kestrune::testing::console::consolePlaces;

namespace
{
// A console whose edition extras are the test's: the hooks of the poster run set by a script.
class ScriptedConsole : public face::Console
{
public:
    using face::Console::Console;

    void webExtras (const juce::File& folder, juce::DynamicObject& document, juce::DynamicObject& world) override
    {
        if (extras)
            extras (*this, folder, document, world);
    }

    std::function<void (ScriptedConsole&, const juce::File&, juce::DynamicObject&, juce::DynamicObject&)> extras;
};

// A flat picture with the scene window (the face's top 525 units) left open.
class WindowPicture : public face::Picture
{
public:
    void paintPicture (juce::Graphics& g, float) override
    {
        g.setColour (juce::Colour (0xFF203040u));
        g.fillRect (0, 525, designWidth, designHeight - 525);
    }
};

// A component painted green all over.
struct Cover : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::lime); }
};

struct ExportRig
{
    ExportRig()
        : processor (kestrune::testing::cindralProduct(), kestrune::testing::channels::devicesFor (cindral::lineup()))
    {
        auto look = cindral::faceLook();
        console = std::make_unique<ScriptedConsole> (*processor, std::make_unique<WindowPicture>(), consolePlaces(), look);
        console->posterDelayScale = 0.01; // the 2.5 s pose delay 25 ms, the 10 s time-out 100 ms
    }

    // Runs the export until "done.txt" appears; false when it does not within the time.
    bool run (int timeoutMs = 600000)
    {
        console->exportForWeb (folder.getFile());
        return kestrune::testing::runMessagesUntil ([this] { return done().existsAsFile(); }, timeoutMs);
    }

    juce::File done() const { return folder.getFile().getChildFile ("done.txt"); }
    juce::var places() const { return juce::JSON::parse (folder.getFile().getChildFile ("places.json")); }
    bool has (const juce::String& name) const { return folder.getFile().getChildFile (name).existsAsFile(); }

    juce::Image picture (const juce::String& name) const
    {
        juce::MemoryBlock bytes;
        folder.getFile().getChildFile (name).loadFileAsData (bytes);
        return imageFromWebp (bytes.getData(), bytes.getSize());
    }

    // Every still at libwebp's quickest method: what the cases check does not depend on it.
    face::ScopedWebpMethod quickEncoder { 0 };
    juce::TemporaryFile folder;
    kestrune::testing::ConsoleProcessor processor;
    std::unique_ptr<ScriptedConsole> console;
};

juce::StringArray keysOf (const juce::var& object)
{
    juce::StringArray keys;
    if (auto* dynamic = object.getDynamicObject())
        for (const auto& property : dynamic->getProperties())
            keys.add (property.name.toString());
    return keys;
}

juce::Image solid (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    image.clear (image.getBounds(), colour);
    return image;
}

constexpr const char* stillSentence = "still: the still the app ships, as its STILL mode shows it";
} // namespace

//==============================================================================
TEST (ConsoleWebForms, paramJsonAddsTheRangeOnlyForAParameterOfTheProcessor)
{
    ExportRig rig;
    const struct
    {
        const char* id;
        juce::StringArray keys;
    } cases[] { { "preamp_gain", { "param", "value", "min", "max" } }, { "no_such_param", { "param", "value" } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const auto object = rig.console->paramJson (c.id, 0.04f);
        EXPECT_EQ (keysOf (object), c.keys);
        EXPECT_EQ (object["param"].toString(), c.id);
        EXPECT_EQ (static_cast<double> (object["value"]), static_cast<double> (0.04f));
    }
    const auto& range = rig.processor->parameter ("preamp_gain")->getNormalisableRange();
    const auto gain = rig.console->paramJson ("preamp_gain", 1.0f);
    EXPECT_EQ (static_cast<double> (gain["min"]), static_cast<double> (range.start));
    EXPECT_EQ (static_cast<double> (gain["max"]), static_cast<double> (range.end));
}

TEST (ConsoleWebForms, notePatchSkipsHiddenAndEmptyComponentsAndKeepsTheTransformedBounds)
{
    ExportRig rig;
    auto& console = *rig.console;
    juce::Component shown, hidden, empty, turned;
    for (auto* c : { &shown, &hidden, &empty, &turned })
        console.face.addAndMakeVisible (c);
    shown.setBounds (10, 20, 30, 40);
    hidden.setBounds (10, 20, 30, 40);
    hidden.setVisible (false);
    empty.setBounds (10, 20, 0, 40);
    turned.setBounds (100, 100, 20, 10);
    turned.setTransform (juce::AffineTransform::scale (2.0f, 2.0f, 100.0f, 100.0f));

    console.patchBoxes.clear();
    for (auto* c : { &shown, &hidden, &empty, &turned })
        console.notePatch ("p", c);
    console.notePatch ("none", nullptr);
    console.notePatch ("p", &shown); // a name may come twice
    ASSERT_EQ (console.patchBoxes.size(), 3u);
    EXPECT_EQ (console.patchBoxes[0].box, juce::Rectangle<float> (10, 20, 30, 40));
    EXPECT_EQ (console.patchBoxes[1].box, juce::Rectangle<float> (100, 100, 40, 20)); // doubled about its corner
    EXPECT_EQ (console.patchBoxes[2].box, juce::Rectangle<float> (10, 20, 30, 40));
}

TEST (ConsoleWebForms, saveSpriteBoxedRecordsOnlyWrittenSpritesWithTheirOpaqueBox)
{
    ExportRig rig;
    auto& console = *rig.console;
    auto picture = solid (10, 8, juce::Colours::transparentBlack);
    picture.clear ({ 4, 2, 4, 4 }, juce::Colours::white);
    picture.setPixelAt (0, 0, juce::Colour (0x80ffffffu)); // alpha 128 does not count

    console.spriteBoxes.clear();
    const auto folder = rig.folder.getFile();
    EXPECT_EQ (console.saveSpriteBoxed (folder, "square", picture).toString(), "sprites/square.webp");
    EXPECT_TRUE (console.saveSpriteBoxed (folder, "nothing", {}).isVoid());
    const juce::File unwritable ("/proc/no-such-folder");
    EXPECT_TRUE (console.saveSpriteBoxed (unwritable, "lost", picture).isVoid());
    ASSERT_EQ (console.spriteBoxes.size(), 1u);
    EXPECT_EQ (console.spriteBoxes[0].name, "square");
    EXPECT_EQ (console.spriteBoxes[0].box, juce::Rectangle<float> (4, 2, 4, 4));
}

//==============================================================================
TEST (ConsoleWebExport, aConsoleWithoutExtrasWritesTheDocumentInItsOrderWithoutPosters)
{
    ExportRig rig;
    auto& console = *rig.console;
    // A sprite name written twice keeps its first place and takes the later box.
    console.webLook.art.emplace_back ("knob-drive", solid (6, 6, juce::Colours::white));
    ASSERT_TRUE (rig.run());

    EXPECT_EQ (rig.done().loadFileAsString(), "done");
    const auto document = rig.places();
    const juce::StringArray expected { "format", "schema", "stage", "cabin", "cabin1x", "cabinHalf", "cabinScale", "drive", "keys",
                                       "keySize", "holes", "holeKeySize", "sliders", "sliderNames", "sliderCapAngle",
                                       "sliderCapLength", "faderCapLength", "faderCapSquash", "inMeter", "inFader", "outMeter",
                                       "outFader", "tuner", "lamps", "emblemFace", "emblemMark", "emblemLit", "version", "load",
                                       "memory", "preset", "gateDoor", "limiterDoor", "gateDoorAngle", "limiterDoorAngle",
                                       "meterDots", "lampDot", "readingPx", "readingsFit", "tunerStrip" };
    auto keys = keysOf (document);
    keys.removeString ("tunerDial"); // only with a dial of positive reach
    const juce::StringArray tail { "lineup", "boostLevel", "look", "world", "posters", "posterPatches", "spriteBounds" };
    juce::StringArray all (expected);
    all.addArray (tail);
    EXPECT_EQ (keys, all);

    EXPECT_EQ (document["format"].toString(), "kestruneamp-web-face");
    EXPECT_EQ (static_cast<int> (document["schema"]), 4);
    EXPECT_TRUE (document["posters"].isArray());
    EXPECT_EQ (document["posters"].size(), 0);
    EXPECT_EQ (keysOf (document["world"]).size(), 0);
    for (const auto* name : { "cabin.webp", "cabin@1x.webp", "cabin@half.webp" })
        EXPECT_TRUE (rig.has (name)) << name;
    EXPECT_EQ (rig.picture ("cabin@half.webp").getWidth(), 836);
    const auto files = rig.folder.getFile().findChildFiles (juce::File::findFiles, false, "poster*");
    EXPECT_TRUE (files.isEmpty());

    const auto bounds = document["spriteBounds"];
    const auto boundKeys = keysOf (bounds);
    ASSERT_FALSE (boundKeys.isEmpty());
    EXPECT_EQ (boundKeys[0], "knob-drive");
    EXPECT_EQ (boundKeys.indexOf ("knob-drive", false, 1), -1);
    EXPECT_EQ (static_cast<double> (bounds["knob-drive"]["w"]), 6.0);
    for (const auto& name : boundKeys)
        EXPECT_TRUE (rig.has ("sprites/" + name + ".webp")) << name;

    // The history patch comes first; the face's readings follow in their order.
    const auto patches = document["posterPatches"];
    ASSERT_GT (patches.size(), 0);
    EXPECT_EQ (patches[0]["name"].toString(), "history");
    EXPECT_EQ (keysOf (patches[0]), (juce::StringArray { "x", "y", "w", "h", "name" }));

    // Every channel of the line-up, with no hot flag of the line-up to report.
    const auto channelList = document["lineup"]["channels"];
    ASSERT_EQ (channelList.size(), static_cast<int> (cindral::lineup().channels.size()));
    for (int c = 0; c < channelList.size(); ++c)
    {
        EXPECT_FALSE (static_cast<bool> (channelList[c]["hot"]));
        EXPECT_EQ (keysOf (channelList[c]),
                   (juce::StringArray { "name", "pack", "held", "pair", "hot", "reverb", "reverbMix", "delayMix", "drive", "tones",
                                        "face", "switches" }));
    }
    EXPECT_GE (static_cast<int> (document["lineup"]["cabSteps"]), 2);
}

//==============================================================================
namespace
{
// How the scripted scene answers a frame request.
enum class Frame
{
    never,
    nullAtOnce,
    atOnce,
    afterTimeOut, // 11 s (scaled), after the poster was written as a still
};

struct PosterCase
{
    const char* title;
    std::vector<Frame> frames; // the lead poster's, then pose 0's
    const char* window;        // "still", "live" or "mixed"
};
} // namespace

TEST (ConsolePosterRun, writesEachPostersVariantsAndSaysWhatTheWindowsShow)
{
    const PosterCase cases[] {
        { "never, then null at once", { Frame::never, Frame::nullAtOnce }, "still" },
        { "at once", { Frame::atOnce, Frame::atOnce }, "live" },
        { "the pose's too late", { Frame::atOnce, Frame::afterTimeOut }, "mixed" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        ExportRig rig;
        auto& console = *rig.console;
        Cover cover, alreadyHidden;
        console.face.addAndMakeVisible (cover);
        console.face.addChildComponent (alreadyHidden);
        cover.setBounds (100, 100, 200, 200); // inside the scene window
        std::vector<int> posed;
        int asked = 0;

        console.selectChannel (1);
        console.extras = [&] (ScriptedConsole& self, const juce::File&, juce::DynamicObject& document, juce::DynamicObject&) {
            document.setProperty ("window", face::rectJson ({ 0, 0, 1672, 525 }));
            self.posterCount = 1;
            self.leadPosterIndex = 1;
            self.posePoster = [&self, &posed] (int pose) {
                posed.push_back (pose);
                self.poseChannel (pose);
            };
            self.stillFor = [] (int) { return solid (1672, 525, juce::Colours::red); };
            self.frameFor = [&asked, &c, &self] (int, std::function<void (const juce::Image&)> done) {
                const auto how = c.frames[static_cast<size_t> (asked++)];
                const auto frame = solid (836, 262, juce::Colours::blue);
                if (how == Frame::nullAtOnce)
                    done ({});
                else if (how == Frame::atOnce)
                    done (frame);
                else if (how == Frame::afterTimeOut)
                    juce::Timer::callAfterDelay (juce::roundToInt (11000 * self.posterDelayScale), [done, frame] { done (frame); });
            };
            self.liveWords = "the scene";
            self.sceneWindow = { 0, 0, 1672, 525 };
            self.hiddenForPosters = { &cover, &alreadyHidden };
        };
        ASSERT_TRUE (rig.run());
        kestrune::testing::pumpMessages (200); // a late frame would arrive in here

        const bool allLive = juce::String (c.window) == "live";
        const juce::StringArray names { "poster", "poster-0" };
        for (int i = 0; i < names.size(); ++i)
        {
            const bool live = allLive || (juce::String (c.window) == "mixed" && i == 0);
            for (const auto* variant : { "", "-still", "-hole" })
                for (const auto* size : { ".webp", "@1x.webp", "@half.webp" })
                {
                    const auto file = names[i] + variant + size;
                    EXPECT_EQ (rig.has (file), live || juce::String (variant).isNotEmpty()) << file;
                }
        }

        const auto document = rig.places();
        const auto window = document["posterWindow"].toString();
        if (juce::String (c.window) == "still")
            EXPECT_EQ (window, stillSentence);
        else if (allLive)
            EXPECT_EQ (window, "live: the scene");
        else
            EXPECT_EQ (window, "live: the scene; where a place's frame could not be had, the still (the still the app ships, "
                               "as its STILL mode shows it)");

        // The lead keys stand where the document placed them, after the edition's and "world".
        const auto keys = keysOf (document);
        EXPECT_EQ (keys.indexOf ("window") + 1, keys.indexOf ("world"));
        EXPECT_EQ (keys.indexOf ("world") + 1, keys.indexOf ("poster"));
        EXPECT_EQ (keys.indexOf ("posterWindow") + 1, keys.indexOf ("posters"));
        const auto posters = document["posters"];
        ASSERT_EQ (posters.size(), 1);
        EXPECT_EQ (posters[0]["poster"].toString(), allLive ? "poster-0.webp" : "poster-0-still.webp");
        EXPECT_EQ (posters[0]["still"]["posterHalf"].toString(), "poster-0-still@half.webp");
        EXPECT_EQ (posters[0]["hole"]["poster1x"].toString(), "poster-0-hole@1x.webp");
        EXPECT_EQ (document["posterHole"]["poster"].toString(), "poster-hole.webp");

        // The pose, then the lead channel again; the covers as they were.
        EXPECT_EQ (posed, (std::vector<int> { 0, 1 }));
        EXPECT_EQ (channels::currentChannel (*rig.processor, cindral::lineup()), 1);
        EXPECT_TRUE (cover.isVisible());
        EXPECT_FALSE (alreadyHidden.isVisible());

        if (allLive)
        {
            // The cover was hidden for the photograph: the hole shows through where it stands,
            // the live frame in the live variant and the still in the still variant.
            const auto hole = rig.picture ("poster-0-hole@half.webp");
            const auto live = rig.picture ("poster-0@half.webp");
            const auto still = rig.picture ("poster-0-still@half.webp");
            ASSERT_EQ (hole.getWidth(), 836);
            ASSERT_EQ (hole.getHeight(), 470);
            EXPECT_EQ (rig.picture ("poster-0.webp").getWidth(), 3344);
            EXPECT_EQ (rig.picture ("poster-0@1x.webp").getHeight(), 941);
            EXPECT_LT (hole.getPixelAt (50, 50).getAlpha(), 16);
            EXPECT_GT (live.getPixelAt (50, 50).getBlue(), 200);
            EXPECT_GT (still.getPixelAt (50, 50).getRed(), 200);
            EXPECT_GT (hole.getPixelAt (50, 300).getAlpha(), 240); // the face below the window
        }
    }
}

TEST (ConsolePosterRun, aClosedEditorEndsTheRunWithoutTheDocumentOrTheDoneMark)
{
    ExportRig rig;
    rig.console->extras = [] (ScriptedConsole& self, const juce::File&, juce::DynamicObject&, juce::DynamicObject&) {
        self.posterCount = 1;
        self.posePoster = [] (int) {};
        self.stillFor = [] (int) { return juce::Image(); };
        self.frameFor = [] (int, std::function<void (const juce::Image&)>) {}; // never answers
        self.sceneWindow = { 0, 0, 1672, 525 };
    };
    rig.console->exportForWeb (rig.folder.getFile());
    rig.console.reset();
    kestrune::testing::pumpMessages (400); // past the scaled time-out and pose delay
    EXPECT_FALSE (rig.has ("places.json"));
    EXPECT_FALSE (rig.done().exists());
    EXPECT_FALSE (rig.has ("poster-still.webp"));
}

TEST (ConsolePosterRun, missingHooksSkipThePosesAndGiveTransparentStills)
{
    ExportRig rig;
    rig.console->extras = [] (ScriptedConsole& self, const juce::File&, juce::DynamicObject&, juce::DynamicObject&) {
        self.posterCount = 3; // no pose hook: nothing to pose
        self.sceneWindow = { 0, 0, 1672, 525 };
    };
    ASSERT_TRUE (rig.run());
    const auto document = rig.places();
    EXPECT_EQ (document["posters"].size(), 0);
    EXPECT_EQ (document["posterWindow"].toString(), stillSentence);
    EXPECT_FALSE (rig.has ("poster-0-still.webp"));
    EXPECT_LT (rig.picture ("poster-still@half.webp").getPixelAt (50, 50).getAlpha(), 16);
}
