#include "ConsolePopupPlay.h"
#include "ConsoleAtRest.h"
#include "QuorEditorFixture.h"

#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <juce_opengl/juce_opengl.h>

#include <cmath>
#include <tuple>
#include <vector>

using kestrune::testing::quor::QuorRig;

namespace
{
// A pixel's relative luminance, its sRGB components made linear first (as the W3C reckons it).
double luminanceOf (juce::Colour c)
{
    const auto linear = [] (juce::uint8 v) {
        const auto x = v / 255.0;
        return x <= 0.04045 ? x / 12.92 : std::pow ((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
}

// The contrast of a caption painted over a backdrop (the glass as the window shows it): the mean
// luminance of its letters' pixels (those the letters alone cover three quarters or more) against
// that of the pixels within 3 pixels round them that the letters do not touch, as the ratio
// (lighter + 0.05) / (darker + 0.05). Everything in the editor's pixels.
double contrastOver (const juce::Image& backdrop, kestruneamp::face::Legend& legend, const juce::AffineTransform& toEditor)
{
    const auto paintInto = [&legend, &toEditor] (juce::Image& image) {
        juce::Graphics g (image);
        g.addTransform (toEditor);
        g.reduceClipRegion (legend.getLocalBounds());
        legend.paint (g);
    };
    auto composite = backdrop.createCopy();
    paintInto (composite);
    juce::Image letters (juce::Image::ARGB, backdrop.getWidth(), backdrop.getHeight(), true);
    {
        const auto kept = std::make_tuple (legend.shadow, legend.edgeAbove, legend.edgeBelow);
        legend.shadow = legend.edgeAbove = legend.edgeBelow = {};
        paintInto (letters);
        std::tie (legend.shadow, legend.edgeAbove, legend.edgeBelow) = kept;
    }

    const auto area = legend.getLocalBounds().toFloat().transformedBy (toEditor).getSmallestIntegerContainer().getIntersection (backdrop.getBounds());
    constexpr int reach = 3;
    double word = 0.0, ground = 0.0;
    int words = 0, grounds = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto cover = letters.getPixelAt (x, y).getAlpha();
            if (cover >= 192)
            {
                word += luminanceOf (composite.getPixelAt (x, y));
                ++words;
                continue;
            }
            if (cover > 0)
                continue;
            bool near = false;
            for (int dy = -reach; dy <= reach && ! near; ++dy)
                for (int dx = -reach; dx <= reach && ! near; ++dx)
                    near = dx * dx + dy * dy <= reach * reach && letters.getBounds().contains (x + dx, y + dy)
                           && letters.getPixelAt (x + dx, y + dy).getAlpha() > 0;
            if (near)
            {
                ground += luminanceOf (composite.getPixelAt (x, y));
                ++grounds;
            }
        }
    if (words == 0 || grounds == 0)
        return 0.0;
    const auto a = word / words, b = ground / grounds;
    return (std::max (a, b) + 0.05) / (std::min (a, b) + 0.05);
}
} // namespace

// Under AddressSanitizer (a KESTRUNE_SANITIZE=address build) this also shows that the closed
// editors, their GL contexts and their worlds leave nothing behind.
TEST (QuorEditorScreen, opensWithItsGlContextLiveAndClosesTwentyTimes)
{
    QuorRig rig;
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        auto& editor = *rig;
        editor.setTopLeftPosition (40, 30);
        editor.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor.setVisible (true);

        // The context comes up, the world builds its GL objects and draws its frames behind the glass.
        ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&editor] { return editor.glContext.isAttached() && editor.windscreen->sceneShowing(); }, 60000));
        EXPECT_FALSE (editor.windscreen->glFailed());
        std::atomic<int> error { -1 };
        editor.glContext.executeOnGLThread ([&error] (juce::OpenGLContext&) { error = static_cast<int> (juce::gl::glGetError()); }, true);
        EXPECT_EQ (error.load(), static_cast<int> (juce::gl::GL_NO_ERROR));

        rig.editor.reset();
        rig.open();
    }
    rig.editor.reset();
    // The delayed focus calls (300 ms) of the closed editors fire and find them gone.
    kestrune::testing::pumpMessages (400);
}

TEST (QuorEditorScreen, aRightClickOnTheGlassOpensTheWindowMenuOnAControlItsOwnMenuShownAndMovesNothing)
{
    QuorRig rig;
    kestrune::testing::console::startOnTheStill (kestrune::testing::quorProduct());
    rig.editor.reset();
    rig.open();
    rig->setSize (836, 470);
    auto& e = *rig;
    // Besides the rows every console shares, the door spots open the console's gate and limiter
    // menus, and a fader without a menu of its own, off the glass, gives its click to the face's
    // menu. Edition B names its controls on hover.
    auto rows = kestrune::testing::console::sharedMenuRows (e, e.cabinetScreen, e.lowCut, e.highCut);
    const std::map<juce::Component*, juce::String> names { { &e.driveKnob, "DRIVE" },
                                                           { e.registerKeys[0].get(), "REGISTER A" },
                                                           { e.registerKeys[1].get(), "REGISTER B" },
                                                           { e.registerKeys[2].get(), "REGISTER C" },
                                                           { e.registerKeys[3].get(), "REGISTER D" },
                                                           { &e.cabinetScreen, "CABINET" } };
    for (auto& row : rows)
        if (const auto name = names.find (row.control); name != names.end())
            row.hover = name->second;
    rows.push_back ({ e.face.findChildWithID ("sign-gate"), "[GATE]", "GATE" });
    rows.push_back ({ e.face.findChildWithID ("sign-limiter"), "[LIMITER]", "LIMITER" });
    rows.push_back ({ &e.octaveFader, "[INPUT]", "OCTAVE" });
    kestrune::testing::console::playPopupClicks (e, *e.windscreen, e.glContext, rows);
}

// The words on the glass, "PRESET" and the version, read on the sky of each of the three landscapes
// at the opening size (the world's and its still as the GPU draws them, the 1993 one a light tan):
// against the pixels right round them their letters keep a contrast of at least 4.5, the ratio the
// W3C asks of body text.
TEST (QuorEditorScreen, theGlassWordsStandOutFromTheSkyOfEveryLandscape)
{
    QuorRig rig;
    auto& editor = *rig;
    editor.setTopLeftPosition (40, 30);
    editor.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor.setVisible (true);
    auto& glass = *editor.windscreen;
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return editor.glContext.isAttached() && glass.sceneShowing(); }, 60000));
    ASSERT_EQ (editor.face.getPosition(), juce::Point<int>());
    const auto glassInEditor = glass.getBounds().toFloat().transformedBy (editor.face.getTransform()).toNearestInt();

    // Each landscape as the window shows it behind the words.
    const auto backdropOf = [&] (const juce::Image& picture) {
        juce::Image backdrop (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        juce::Graphics g (backdrop);
        g.fillAll (juce::Colours::black);
        g.drawImage (picture, glassInEditor.toFloat());
        return backdrop;
    };
    std::vector<std::pair<const char*, juce::Image>> landscapes;
    juce::Image frame;
    bool framed = false;
    glass.firstFrame (kestruneamp::quor::newWorldDrive(), glassInEditor.getWidth(), glassInEditor.getHeight(), [&frame, &framed] (juce::Image image) {
        frame = image;
        framed = true;
    });
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&framed] { return framed; }, 60000));
    ASSERT_TRUE (frame.isValid());
    landscapes.emplace_back ("world", backdropOf (frame));
    const auto snapshot = [&glass] { return glass.createComponentSnapshot (glass.getLocalBounds(), true, 1.0f); };
    glass.chooseMode (1);
    glass.drawSoftwareFrame (false);
    landscapes.emplace_back ("1993", backdropOf (snapshot()));
    glass.chooseMode (2);
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&glass] { return glass.status().width > 0; }, 60000));
    landscapes.emplace_back ("still", backdropOf (snapshot()));

    for (const auto& [name, backdrop] : landscapes)
        for (auto* legend : { &editor.presetLegend, &editor.versionLegend })
        {
            const auto toEditor = juce::AffineTransform::translation (legend->getPosition().toFloat()).followedBy (editor.face.getTransform());
            EXPECT_GE (contrastOver (backdrop, *legend, toEditor), 4.5) << name << " \"" << legend->text + legend->valueText << "\"";
        }
}

// The processor's timer runs, as in the application: the tuner's records and the status readings
// are kept up to date while nothing changes them.
TEST (QuorEditorScreen, aStillGlassAtRestAsksForNoFrameAndWhatMovesStillShows)
{
    const kestrune::testing::ScopedVariable art { "QUOR_ART_DIR", kestrune::testing::quor::generatedArt().getFullPathName().toStdString() };
    kestrune::testing::ConsoleProcessor processor (kestrune::testing::quorProduct(), kestrune::testing::channels::devicesFor (kestruneamp::quor::lineup()),
                                                   kestrune::testing::ConsoleProcessor::Timer::running);
    kestrune::testing::console::restsWithoutFrames<kestruneamp::quor::QuorEditor> (*processor);
}
