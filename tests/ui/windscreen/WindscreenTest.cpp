#include "windscreen/GpuLog.h"
#include "windscreen/Windscreen.h"

#include "AllocationCounter.h"
#include "MessageLoop.h"
#include "StubDrive.h"
#include "SyntheticInput.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace kestruneamp;
using kestrune::testing::StubDrive;
using tallowby::Windscreen;

namespace
{
// A windscreen over a stub scene, on a clock the test moves.
struct Screen
{
    double now = 100.0;
    Windscreen windscreen { std::make_unique<StubDrive>(), [this] { return now; }, [] { return 1234u; } };
    StubDrive& stub = static_cast<StubDrive&> (windscreen.drive());

    std::vector<std::string> callsOfOneFrame (int width = 64, int height = 48)
    {
        stub.clearCalls();
        windscreen.frame (0, 0, width, height);
        return stub.calls();
    }
};

std::string logText()
{
    std::ifstream in (tallowby::gpuLogFile(), std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}
} // namespace

TEST (WindscreenFrame, feedsTheSceneInTheContractsOrderCallingEachFeedOnce)
{
    Screen s;
    s.windscreen.listening = [&s] { s.stub.note ("listening"); return true; };
    s.windscreen.tempo = [&s] { s.stub.note ("tempo"); return 120.0; };
    s.windscreen.ear = [&s] { s.stub.note ("ear"); return worlds::Ear::Heard { 0.5f, 1.0f }; };
    s.windscreen.gear = 2;
    s.windscreen.parked = true;

    const std::vector<std::string> expected { "setGear", "setHaste", "setParked", "steer", "setOption", "setSwitches",
                                              "listening", "setListening", "tempo", "setTempo", "ear", "hear", "advance",
                                              "speed", "setLive", "render", "ready", "frameMillis", "width", "height" };
    EXPECT_EQ (s.callsOfOneFrame(), expected);
    EXPECT_EQ (s.stub.gear, 2);
    EXPECT_TRUE (s.stub.parked);
    EXPECT_EQ (s.stub.tempo, 120.0);
    EXPECT_EQ (s.stub.heardLevel, 0.5f);
    EXPECT_TRUE (s.stub.live);
    EXPECT_EQ (s.stub.renderScale, 1.0f);
}

TEST (WindscreenFrame, clampsTheTimeStepToNoneAndAtMostFiftyMilliseconds)
{
    Screen s;
    s.windscreen.frame (0, 0, 64, 48);
    const struct
    {
        double step, dt;
    } cases[] = { { -1.0, 0.0 }, { 0.2, 0.05 }, { 0.03, 0.03 }, { 0.0, 0.0 } };
    for (const auto& c : cases)
    {
        s.now += c.step;
        s.windscreen.frame (0, 0, 64, 48);
        EXPECT_NEAR (s.stub.lastDt, c.dt, 1e-12) << c.step;
    }
}

TEST (WindscreenFrame, asksNoEarWhileNotListeningAndGivesTempoZeroWithoutAFeed)
{
    for (const bool withFeed : { true, false })
    {
        Screen s;
        if (withFeed)
            s.windscreen.listening = [] { return false; };
        s.windscreen.ear = [&s] { s.stub.note ("ear"); return worlds::Ear::Heard {}; };
        const auto calls = s.callsOfOneFrame();
        EXPECT_EQ (std::count (calls.begin(), calls.end(), "ear"), 0);
        EXPECT_EQ (std::count (calls.begin(), calls.end(), "hear"), 0);
        EXPECT_FALSE (s.stub.listening);
        EXPECT_EQ (s.stub.tempo, 0.0);
    }
}

TEST (WindscreenFrame, callsNothingForAnEmptyViewportOrAFailedView)
{
    Screen s;
    EXPECT_TRUE (s.callsOfOneFrame (0, 48).empty());
    EXPECT_TRUE (s.callsOfOneFrame (64, 0).empty());

    // Without a current context the view cannot start: that is logged once.
    s.windscreen.newOpenGLContextCreated();
    EXPECT_TRUE (s.windscreen.glFailed());
    EXPECT_TRUE (s.callsOfOneFrame().empty());
    EXPECT_NE (logText().find ("  a windscreen of no amp  |  GL: no context  |  Stub: this GL runs no shaders\n"), std::string::npos);
}

TEST (WindscreenFrame, allocatesNothingAfterItsFirstFrame)
{
    Screen s;
    s.windscreen.listening = [] { return true; };
    s.windscreen.tempo = [] { return 90.0; };
    s.windscreen.ear = [] { return worlds::Ear::Heard { 0.1f, 0.9f }; };
    s.stub.millis = 2.0f;
    s.windscreen.frame (0, 0, 64, 48);

    kestrune::testing::ScopedAllocationCounter counter;
    for (int i = 0; i < 300; ++i) // past the ring's 256 entries
        s.windscreen.frame (0, 0, 64, 48);
    if (kestrune::testing::allocationCountingWorks())
    {
        EXPECT_EQ (counter.count(), 0);
    }
}

TEST (WindscreenFrame, aSceneThatThrowsFailsTheViewWithOneLogLine)
{
    Screen s;
    s.stub.throwsInRender = true;
    s.windscreen.frame (0, 0, 64, 48);
    s.windscreen.frame (0, 0, 64, 48);
    EXPECT_TRUE (s.windscreen.glFailed());
    const auto log = logText();
    const auto line = log.find ("Stub: the stub's render threw");
    ASSERT_NE (line, std::string::npos);
    EXPECT_EQ (log.find ("Stub: the stub's render threw", line + 1), std::string::npos);
}

TEST (WindscreenStill, aPendingCaptureIsPosedNeverAdvancedAndReadBackIntoTheStill)
{
    Screen s;
    juce::OpenGLContext unattached; // as an editor's context would be, never started here
    s.windscreen.setHostContext (&unattached);
    s.windscreen.gear = 3;
    // One column, two rows, bottom row first: blue below red.
    s.stub.fakePixels = { 0, 0, 255, 7, 255, 0, 0, 7 };
    s.stub.fakeWidth = 1;
    s.stub.fakeHeight = 2;

    s.windscreen.setSize (10, 20);
    for (int still = 0; still < 2; ++still) // a second still poses the same way
    {
        s.windscreen.chooseMode (2);
        EXPECT_TRUE (s.windscreen.isAttached());
        const auto calls = s.callsOfOneFrame();
        EXPECT_EQ (std::count (calls.begin(), calls.end(), "advance"), 0);
        EXPECT_EQ (std::count (calls.begin(), calls.end(), "pose"), 1);
        EXPECT_EQ (calls.back(), "readPixels");
        EXPECT_FALSE (s.stub.live);
        EXPECT_EQ (s.stub.posedGear, 3);
    }

    s.windscreen.pulse();
    const auto status = s.windscreen.status();
    EXPECT_EQ (status.mode, 2);
    EXPECT_EQ (status.width, 1);
    EXPECT_EQ (status.height, 2);
    EXPECT_FALSE (s.windscreen.isAttached());
    // The read-back's bottom row is drawn at the bottom, opaque.
    const auto shown = s.windscreen.createComponentSnapshot (s.windscreen.getLocalBounds());
    EXPECT_EQ (shown.getPixelAt (5, 2), juce::Colour (255, 0, 0));
    EXPECT_EQ (shown.getPixelAt (5, 17), juce::Colour (0, 0, 255));

    // Once captured, frames advance again.
    const auto calls = s.callsOfOneFrame();
    EXPECT_EQ (std::count (calls.begin(), calls.end(), "advance"), 1);
    EXPECT_TRUE (s.stub.live);
}

TEST (WindscreenStill, aStillSourceWithAPictureAttachesNoContext)
{
    Screen s;
    s.windscreen.setSize (120, 80);
    const juce::Image picture (juce::Image::RGB, 30, 20, true);
    s.windscreen.setStillSource ([picture] { return picture; });
    s.windscreen.chooseMode (2);
    EXPECT_FALSE (s.windscreen.isAttached());
    EXPECT_EQ (s.windscreen.status().width, 30);

    // A source without a picture falls back to capturing the scene.
    s.windscreen.setStillSource ([] { return juce::Image(); });
    EXPECT_TRUE (s.windscreen.isAttached());
    s.windscreen.chooseMode (1);
    EXPECT_FALSE (s.windscreen.isAttached());
}

TEST (WindscreenStill, aStillOfAnotherSceneIsNullAfterTheCurrentMessageWhenItCannotBeMade)
{
    Screen s;
    const auto request = [&s] (int width, int height) {
        bool called = false;
        juce::Image image (juce::Image::RGB, 1, 1, true);
        s.windscreen.firstFrame (std::make_unique<StubDrive>(), width, height, [&] (juce::Image i) {
            called = true;
            image = i;
        });
        EXPECT_FALSE (called);
        kestrune::testing::drainMessages();
        EXPECT_TRUE (called);
        return image;
    };
    EXPECT_TRUE (request (0, 10).isNull());
    EXPECT_TRUE (request (10, 0).isNull());
    EXPECT_TRUE (request (10, 10).isNull()); // no GL context to draw in
    s.windscreen.newOpenGLContextCreated();  // fails: no context current
    EXPECT_TRUE (request (10, 10).isNull());
}

TEST (WindscreenSteering, aDragOfAQuarterWidthOrFortyPixelsSteersFully)
{
    const struct
    {
        int width;
        float drag, steer;
    } cases[] = { { 100, 40.0f, 1.0f }, { 100, 20.0f, 0.5f }, { 400, 100.0f, 1.0f }, { 400, 50.0f, 0.5f }, { 400, -300.0f, -1.0f } };
    for (const auto& c : cases)
    {
        Screen s;
        s.windscreen.setSize (c.width, 50);
        s.windscreen.mouseDown (kestrune::testing::mouseEventAt (s.windscreen, { 200.0f, 10.0f }));
        s.windscreen.mouseDrag (kestrune::testing::mouseEventAt (s.windscreen, { 200.0f + c.drag, 10.0f }, {}, 1, true));
        EXPECT_FLOAT_EQ (s.windscreen.mouseSteering(), c.steer) << c.width << " " << c.drag;
        s.windscreen.mouseUp (kestrune::testing::mouseEventAt (s.windscreen, { 200.0f + c.drag, 10.0f }));
        EXPECT_EQ (s.windscreen.mouseSteering(), 0.0f);
    }
}

TEST (WindscreenSteering, arrowsSteerUntilReleasedOrFocusIsLostAndTheSumIsClamped)
{
    Screen s;
    s.windscreen.setSize (100, 50);
    EXPECT_TRUE (s.windscreen.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_TRUE (s.windscreen.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_FALSE (s.windscreen.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));

    const struct
    {
        bool left, right, held;
        float steer;
    } cases[] = { { true, false, true, -1.0f }, { false, true, true, 1.0f }, { true, true, true, 0.0f }, { false, false, false, 0.0f } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (s.windscreen.arrowsChanged (c.left, c.right), c.held);
        EXPECT_EQ (s.windscreen.keySteering(), c.steer);
    }

    s.windscreen.arrowsChanged (false, true);
    s.windscreen.mouseDown (kestrune::testing::mouseEventAt (s.windscreen, { 10.0f, 10.0f }));
    s.windscreen.mouseDrag (kestrune::testing::mouseEventAt (s.windscreen, { 90.0f, 10.0f }, {}, 1, true));
    s.windscreen.frame (0, 0, 64, 48);
    EXPECT_EQ (s.stub.steering, 1.0f);

    s.windscreen.focusLost (juce::Component::focusChangedDirectly);
    EXPECT_EQ (s.windscreen.keySteering(), 0.0f);
}

TEST (WindscreenHitTest, asksTheSceneAtPixelCentresAndFallsBackWithoutASize)
{
    Screen s;
    s.stub.claimsClicks = false;
    EXPECT_TRUE (s.windscreen.hitTest (0, 0)); // zero size: the component's own answer
    EXPECT_EQ (s.stub.hitTests, 0);
    s.windscreen.setSize (200, 100);
    EXPECT_FALSE (s.windscreen.hitTest (10, 20));
    EXPECT_EQ (s.stub.hitTests, 1);
}

TEST (WindscreenPulse, pacesPaintedFramesNoCloserThanTheFramePeriodLessFourMilliseconds)
{
    const struct
    {
        int fps, frames; // in 300 ms of pulses a millisecond apart
    } cases[] = { { 30, 10 }, { 60, 23 } };
    for (const auto& c : cases)
    {
        Screen s;
        s.windscreen.setSize (64, 40);
        s.windscreen.setTargetFps (c.fps);
        s.windscreen.chooseMode (1);
        std::vector<double> drawn;
        const double start = s.now;
        for (int ms = 1; ms <= 300; ++ms)
        {
            s.now = start + ms * 0.001;
            const int before = s.windscreen.softwareView().frames;
            s.windscreen.pulse();
            if (s.windscreen.softwareView().frames > before)
                drawn.push_back (s.now);
        }
        EXPECT_EQ (static_cast<int> (drawn.size()), c.frames) << c.fps;
        for (std::size_t i = 1; i < drawn.size(); ++i)
            EXPECT_GE (drawn[i] - drawn[i - 1], 1.0 / c.fps - 0.004) << c.fps;
    }
}

// The software landscape is made at the glass's pixels on the screen, through the face's scale,
// never with more rows or columns than the glass shows there, and stays coarse (stretched).
TEST (WindscreenSoftwareLandscape, isMadeNoLargerThanTheGlassShowsOnTheScreen)
{
    const struct
    {
        int width, height;
        float faceScale;
        int rows; // the landscape's
    } cases[] = {
        { 5029, 940, 0.25f, 234 }, // a face at a quarter of its design size: its rows on the screen
        { 1100, 200, 1.0f, 200 },  // about the landscape's own shape, unscaled
        { 400, 300, 1.0f, 74 },    // a narrower glass: fewer rows, so that the columns fit too
    };
    for (const auto& c : cases)
    {
        Screen s;
        juce::Component window, face;
        window.addAndMakeVisible (face);
        face.addAndMakeVisible (s.windscreen);
        face.setTransform (juce::AffineTransform::scale (c.faceScale));
        s.windscreen.setBounds (0, 0, c.width, c.height);
        s.windscreen.chooseMode (1);
        const auto& software = s.windscreen.softwareView();
        EXPECT_EQ (software.rows(), c.rows) << c.width;
        EXPECT_LE (software.columns(), juce::roundToInt (c.width * c.faceScale)) << c.width;
        EXPECT_EQ (software.image().getHeight(), c.rows) << c.width;
    }
}

TEST (Ear, readsTheProcessorsNewPeakElseItsLevelInDecibels)
{
    const struct
    {
        float peak, light, db, level, lightOut;
    } cases[] = { { 0.25f, 0.5f, -3.0f, 0.25f, 0.5f }, { -1.0f, -1.0f, -20.0f, 0.1f, 1.0f }, { -1.0f, 0.0f, -90.0f, 0.0f, 0.0f }, { -1.0f, 2.0f, -120.0f, 0.0f, 2.0f } };
    for (const auto& c : cases)
    {
        const auto heard = worlds::Ear::fromReadings (c.peak, c.light, c.db);
        EXPECT_NEAR (heard.level, c.level, 1e-6f) << c.peak << " " << c.db;
        EXPECT_EQ (heard.light, c.lightOut);
    }
}
