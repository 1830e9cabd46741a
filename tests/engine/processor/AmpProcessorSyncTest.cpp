#include "MessageLoop.h"
#include "RigPackWriter.h"
#include "TestDevices.h"
#include "TestProcessors.h"
#include "TestProducts.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"
#include "processor/GainDial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace kestruneamp;
using kestrune::testing::runMessagesUntil;
using kestrune::testing::runTimerStep;
using kestrune::testing::setParameter;

namespace
{
// A rig whose gain dial (sweep 10) has captures at 0, 5 and 10.
nlohmann::json dialRig (const std::string& id, const std::string& firstSelector = {})
{
    auto rig = kestrune::testing::rigTemplate ({ .rigId = id, .name = id, .captures = { "g0.nam", "g5.nam", "g10.nam" } });
    auto& unit = rig["chain"][0];
    unit["controls"][0]["values"] = { "0", "5", "10" };
    unit["controls"][0]["sweep"] = 10;
    const char* at[] { "0", "5", "10" };
    for (std::size_t i = 0; i < 3; ++i)
        unit["files"][i]["settings"]["Gain"] = at[i];
    if (! firstSelector.empty())
    {
        const nlohmann::json boost { { "name", firstSelector }, { "role", "boost" }, { "values", { "off", "on" } } };
        unit["controls"].insert (unit["controls"].begin(), boost);
        for (auto& file : unit["files"])
            file["settings"][firstSelector] = "off";
    }
    return rig;
}

// The devices of a session: a rig folder, the same rig zipped, a rig whose middle capture is
// missing and a rig with a unit boost of its own.
struct Session
{
    const Product& product;
    std::filesystem::path folder;
    std::unique_ptr<AmpProcessor> processor;

    explicit Session (const Product& p) : product (p), folder (device::DeviceLibrary::userFolder (product.name).getFullPathName().toStdString())
    {
        using namespace kestrune::testing;
        writeRigFolder (folder, "Dial", dialRig ("dial"));
        writeRigZip (folder, "Zipped.kestrunerig.zip", dialRig ("zipped"));
        auto files = capturesOf (dialRig ("broken"));
        files.erase (files.begin() + 1);
        writeRigFolder (folder, "Broken", dialRig ("broken").dump(), files);
        writeRigFolder (folder, "Boosted", dialRig ("boosted", " Boost"));
        processor = std::make_unique<AmpProcessor> (product);
        processor->stopTimer();
        processor->prepareToPlay (48000.0, 128);
    }

    ~Session() { std::filesystem::remove_all (folder); }

    int indexOf (const juce::String& id) const
    {
        const auto& devices = processor->capturedBlock().devices();
        for (int i = 0; i < devices.size(); ++i)
            if (devices.getReference (i).displayName() == id)
                return i;
        return -1;
    }

    void choose (const juce::String& id)
    {
        setParameter (*processor, "preamp_device", static_cast<float> (indexOf (id)));
        runTimerStep (*processor);
        ASSERT_EQ (processor->capturedBlock().selectedId(), id);
    }

    // What the audio thread does on its next block: asks for the model slot A wants.
    std::uint64_t postWanted (int slot = 0)
    {
        auto& player = processor->capturedBlock().player();
        const auto& wanted = player.handOver().wanted;
        const auto model = (slot == 0 ? wanted.modelA : wanted.modelB).load();
        player.postLoadRequest (model, slot);
        return model;
    }

    bool loadSettles()
    {
        const auto& player = processor->capturedBlock().player();
        return runMessagesUntil ([&] { return ! player.loadInFlight(); }, 20000);
    }
};
} // namespace

TEST (CapturedSession, aSelectedDeviceLoadsItsWantedModelThroughThePoolAndGoesLive)
{
    for (const char* id : { "Dial", "Zipped" })
    {
        Session session (kestrune::testing::freshProduct ("CapturedLive"));
        auto& processor = *session.processor;
        auto& player = processor.capturedBlock().player();
        const auto& cells = player.handOver();
        int landed = 0;
        processor.capturedBlock().setLoadedCallback ([&] { ++landed; });
        session.choose (id);
        ASSERT_TRUE (player.appliedUnit().active) << id;

        const auto model = session.postWanted();
        ASSERT_NE (model, 0u);
        runTimerStep (processor);
        EXPECT_TRUE (player.loadInFlight());
        ASSERT_TRUE (session.loadSettles());

        const auto& stage = player.ownStage (0);
        EXPECT_TRUE (cells.install.pending.load()) << id;
        EXPECT_EQ (cells.install.model.load(), model);
        EXPECT_EQ (&player.liveStage (0), &stage);
        EXPECT_TRUE (stage.hasModel());
        const auto w = stage.prewarmSamples();
        EXPECT_EQ (cells.install.prewarm.load(), w > 0 ? w + stage.latencySamples() + 128 : 0);
        EXPECT_EQ (cells.install.delay.load(), player.delayOfModel (model, stage));
        EXPECT_EQ (cells.load.request.load(), 0u);
        EXPECT_NE (player.appliedUnit().models[model - 1].bytes, nullptr) << "the bytes stay for the next load";
        EXPECT_EQ (landed, 1);
    }
}

TEST (CapturedSession, aMissingCaptureFailsItsSlotAndTheOldModelPlaysOn)
{
    Session session (kestrune::testing::freshProduct ("CapturedMissing"));
    auto& processor = *session.processor;
    auto& player = processor.capturedBlock().player();
    const auto& cells = player.handOver();
    session.choose ("Broken");
    ASSERT_TRUE (player.postLoadRequest (1, 0)); // g0.nam into slot A
    runTimerStep (processor);
    ASSERT_TRUE (session.loadSettles());
    ASSERT_TRUE (player.ownStage (0).hasModel());

    ASSERT_TRUE (player.postLoadRequest (2, 0)); // g5.nam is not in the pack
    runTimerStep (processor);
    ASSERT_TRUE (session.loadSettles());
    EXPECT_EQ (cells.load.failed.load(), 1);
    EXPECT_EQ (cells.load.request.load(), 0u);
    EXPECT_TRUE (player.ownStage (0).hasModel());
    EXPECT_EQ (cells.install.model.load(), 1u) << "the switch still names the old model";
}

TEST (CapturedSession, aDeviceChangeWhileAJobBuildsDropsItsResult)
{
    Session session (kestrune::testing::freshProduct ("CapturedStale"));
    auto& processor = *session.processor;
    const auto& player = processor.capturedBlock().player();
    const auto& install = player.handOver().install;
    session.choose ("Dial");
    session.postWanted();
    runTimerStep (processor); // the job is out
    ASSERT_TRUE (player.loadInFlight());
    session.choose ("Zipped");
    ASSERT_TRUE (session.loadSettles());
    EXPECT_FALSE (install.pending.load());
    EXPECT_FALSE (player.ownStage (0).hasModel());

    // The request posted for the new unit is served by the next pass.
    session.postWanted();
    runTimerStep (processor);
    ASSERT_TRUE (session.loadSettles());
    EXPECT_TRUE (install.pending.load());
}

TEST (CapturedSession, aDestroyedProcessorIsTouchedByNoResult)
{
    Session session (kestrune::testing::freshProduct ("CapturedGone"));
    session.choose ("Dial");
    session.postWanted();
    runTimerStep (*session.processor);
    ASSERT_TRUE (session.processor->capturedBlock().player().loadInFlight());
    session.processor.reset();
    kestrune::testing::pumpMessages (100); // the posted result finds its processor gone
    SUCCEED();
}

TEST (CapturedSession, aQuietSyncPassCallsNoSetterAndStartsNoJob)
{
    Session session (kestrune::testing::freshProduct ("CapturedQuiet"));
    auto& processor = *session.processor;
    const auto& player = processor.capturedBlock().player();
    const auto& values = player.controlValues();
    const auto& filterVersion = player.handOver().filters.version;
    session.choose ("Dial");
    for (int tick = 0; tick < 3; ++tick)
        runTimerStep (processor);

    const auto generation = player.appliedUnit().generation;
    const auto settings = values.settings;
    const auto gain = values.gainValue;
    const auto filters = filterVersion.load();
    const auto lastGain = processor.capturedBlock().lastApplied().gain;
    for (int tick = 0; tick < 5; ++tick)
        runTimerStep (processor);
    EXPECT_EQ (player.appliedUnit().generation, generation);
    EXPECT_EQ (values.settings, settings);
    EXPECT_EQ (values.gainValue, gain);
    EXPECT_EQ (filterVersion.load(), filters);
    EXPECT_EQ (processor.capturedBlock().lastApplied().gain, lastGain);
    EXPECT_FALSE (player.loadInFlight());
    EXPECT_FALSE (processor.capturedBlock().fits().busy);
    EXPECT_EQ (processor.pendingCaptureJobs(), 0);
}

TEST (CapturedSession, theGainParameterMovesTheDialAndTheBoostAddsLevelBeyondIt)
{
    Session session (kestrune::testing::freshProduct ("CapturedGain", 2));
    auto& processor = *session.processor;
    const auto& player = processor.capturedBlock().player();
    session.choose ("Dial");
    setParameter (processor, "preamp_gain", 10.0f);
    runTimerStep (processor);
    EXPECT_EQ (player.controlValues().gainValue, 10.0);
    EXPECT_EQ (processor.renderChain().boostDb(), 0.0f);
    EXPECT_EQ (processor.renderChain().captureInputGain(), 1.0f);

    setParameter (processor, "preamp_boost", 1.0f);
    runTimerStep (processor);
    EXPECT_EQ (processor.boostSelector(), -1);
    EXPECT_EQ (processor.renderChain().boostDb(), 6.0f);

    session.choose ("Boosted"); // a unit boost of its own keeps the processor's boost off
    EXPECT_EQ (processor.boostSelector(), 0);
    EXPECT_EQ (processor.renderChain().boostDb(), 0.0f);
}

TEST (GainDial, theBoostMovesTheDialTwoCapturesUpAndAddsThreeDecibelsPerCaptureBeyondTheTop)
{
    const std::vector<double> captures { 0.0, 5.0, 10.0 };
    struct Case
    {
        float gain;
        std::vector<double> positions;
        bool smoothing, boost;
        double position;
        float extraDb;
    };
    const Case cases[] {
        { 10.0f, captures, false, true, 10.0, 6.0f },
        { 5.0f, captures, false, true, 10.0, 3.0f },
        { 0.0f, captures, false, true, 10.0, 0.0f },
        { 2.0f, captures, false, false, 0.0, 0.0f },  // the nearest capture without smoothing
        { 2.5f, captures, false, false, 0.0, 0.0f },  // of two equally near the first wins
        { 2.0f, captures, true, false, 2.0, 0.0f },
        { 2.0f, captures, true, true, 10.0, 1.2f },   // f = 0.4, two captures up from there
        { 7.0f, {}, true, true, 7.0, 6.0f },
        { 7.0f, { 4.0 }, true, true, 4.0, 6.0f },
        { 20.0f, captures, true, false, 10.0, 0.0f }, // the gain is limited to its travel
    };
    for (const auto& c : cases)
    {
        const auto dial = GainDial::of (c.gain, 10, c.positions, c.smoothing, c.boost);
        EXPECT_DOUBLE_EQ (dial.position, c.position) << c.gain;
        EXPECT_FLOAT_EQ (dial.extraDb, c.extraDb) << c.gain;
    }
}

TEST (CapturedSession, aStateFindsItsDeviceAndTonePositionByNameWhenTheLibraryMovedIt)
{
    using kestrune::testing::TestDevice;
    const auto& product = kestrune::testing::freshProduct ("CapturedMemory");
    kestrune::testing::ScopedDevices devices (product.name, { TestDevice { "A", "ra" }, TestDevice { "C", "rc", "0", "", true } });
    AmpProcessor processor (product);
    processor.stopTimer();
    setParameter (processor, "preamp_device", 1.0f);
    for (int tick = 0; tick < 3; ++tick)
        runTimerStep (processor);
    ASSERT_EQ (processor.capturedBlock().selectedId(), "C");
    setParameter (processor, "preamp_meas2", 1.0f); // the "Shape" section at "Scooped"
    runTimerStep (processor);
    EXPECT_EQ (processor.parameters().state.getProperty ("preamp_meas2_pos").toString(), "Scooped");
    EXPECT_EQ (processor.parameters().state.getProperty ("preamp_device_dev").toString(), "C");
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);

    // A new device now lists before C, and the state's own values point elsewhere.
    devices.add ({ "B", "rb" });
    processor.rescanDevices();
    setParameter (processor, "preamp_device", 0.0f);
    setParameter (processor, "preamp_meas2", 0.0f);
    runTimerStep (processor);
    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    kestrune::testing::pumpMessages (20);
    ASSERT_EQ (processor.deviceSelectionMemory().restoreTicks, 150);

    const auto steps = processor.workspace().activeHistory().undoSteps.size();
    for (int tick = 0; tick < 10 && processor.deviceSelectionMemory().restoreTicks > 0; ++tick)
        runTimerStep (processor);
    EXPECT_EQ (kestrune::testing::rawValue (processor, "preamp_device"), 2.0f);
    EXPECT_EQ (processor.capturedBlock().selectedId(), "C");
    EXPECT_EQ (kestrune::testing::rawValue (processor, "preamp_meas2"), 1.0f);
    EXPECT_EQ (processor.deviceSelectionMemory().restoreTicks, 0) << "the restore ends once device and position are back";
    EXPECT_LE (processor.workspace().activeHistory().undoSteps.size(), steps + 1);
}

TEST (CapturedSession, theAmpBlendHandsTheCleanShareAndCrossoverToThePlayer)
{
    Session session (editions::kestruneBass()); // an edition with the amp blend
    auto& processor = *session.processor;
    const auto& clean = processor.capturedBlock().player().cleanBlend();
    EXPECT_TRUE (processor.capturedBlock().fits().armed) << "preparation arms the fits";
    struct Case
    {
        float wet, hz, share, split;
    };
    for (const auto& c : { Case { 0.25f, 100.0f, 0.75f, 100.0f }, Case { 1.0f, 250.0f, 0.0f, 250.0f }, Case { 0.0f, 80.0f, 1.0f, 80.0f } })
    {
        setParameter (processor, "amp_blend_wet", c.wet);
        setParameter (processor, "amp_blend_hz", c.hz);
        runTimerStep (processor);
        EXPECT_FLOAT_EQ (clean.amount.load(), c.share);
        EXPECT_NEAR (clean.crossoverHz.load(), c.split, 0.05f);
    }
}

TEST (CapturedSession, theAmpBlendHandsOnOnlyAShareOrCrossoverThatReallyChanged)
{
    Session session (editions::kestruneBass());
    auto& processor = *session.processor;
    const auto& clean = processor.capturedBlock().player().cleanBlend();
    auto& wet = *processor.parameters().getRawParameterValue ("amp_blend_wet");
    auto& hz = *processor.parameters().getRawParameterValue ("amp_blend_hz");
    wet.store (0.25f);
    hz.store (100.0f);
    runTimerStep (processor);
    ASSERT_EQ (clean.amount.load(), 0.75f);
    ASSERT_EQ (clean.crossoverHz.load(), 100.0f);

    // Each row against the values last handed on: a step of one float at these magnitudes is
    // below the tolerance, a value that is not a number never counts as a change.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        float wet, hz, share, split;
    };
    const Case cases[] {
        { "within the tolerance", 1.0f - std::nextafter (0.75f, 1.0f), std::nextafter (100.0f, 200.0f), 0.75f, 100.0f },
        { "not a number", nan, nan, 0.75f, 100.0f },
        { "a real change", 0.5f, 120.0f, 0.5f, 120.0f },
    };
    for (const auto& c : cases)
    {
        wet.store (c.wet);
        hz.store (c.hz);
        runTimerStep (processor);
        EXPECT_EQ (clean.amount.load(), c.share) << c.what;
        EXPECT_EQ (clean.crossoverHz.load(), c.split) << c.what;
    }
}

TEST (CapturedSession, aDeviceChangeCrossfadesToTheNewCaptureWithoutAStep)
{
    Session session (kestrune::testing::freshProduct ("CapturedSwitch"));
    auto& processor = *session.processor;
    const auto& player = processor.capturedBlock().player();
    for (const char* id : { "cab_on", "limiter_on", "gate_on", "comp", "comp_on", "octave", "filter", "chorus", "delay_on",
                            "reverb_on", "bass_hpf_on", "bass_lpf_on", "preamp_eq_lo_db", "preamp_eq_hi_db", "preamp_eq_b1_db" })
        if (auto* value = processor.parameters().getRawParameterValue (id))
            value->store (0.0f);
    session.choose ("Dial");

    // Blocks of 128 as the host plays them, with the timer's steps every 32 ms in between.
    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    std::vector<float> out;
    double phase = 0.0;
    const auto play = [&] (int blocks) {
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < 128; ++i, phase += 55.0 / 48000.0)
                buffer.setSample (0, i, 0.3f * static_cast<float> (std::sin (2.0 * std::numbers::pi * phase)));
            buffer.copyFrom (1, 0, buffer, 0, 0, 128);
            processor.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 128);
            if (b % 12 == 11)
            {
                runTimerStep (processor);
                kestrune::testing::pumpMessages (2);
            }
        }
    };
    const auto largestStep = [&] (std::size_t from, std::size_t to) {
        float step = 0.0f;
        for (std::size_t i = std::max<std::size_t> (from, 1); i < to; ++i)
            step = std::max (step, std::abs (out[i] - out[i - 1]));
        return step;
    };

    play (375); // one second: the first capture is requested, loaded and faded in
    ASSERT_TRUE (player.ownStage (0).hasModel() || player.ownStage (1).hasModel());
    const auto settled = out.size();
    const float steady = largestStep (settled - 24000, settled);
    ASSERT_GT (steady, 0.0f) << "the capture plays";

    session.choose ("Zipped");
    play (375);
    EXPECT_TRUE (player.ownStage (0).hasModel() || player.ownStage (1).hasModel()) << "the new capture plays";
    EXPECT_GT (largestStep (out.size() - 24000, out.size()), 0.5f * steady);

    // Unloading the old unit clears its stages; what it last played fades to silence within a few
    // milliseconds instead of stopping dead, and from there the new capture warms up and fades in.
    // Neither way has a step larger than the signal's own.
    auto cut = settled;
    while (cut < out.size() && out[cut] != 0.0f)
        ++cut;
    ASSERT_LT (cut - settled, 512u) << "the old capture is gone within a few milliseconds";
    EXPECT_LT (largestStep (settled - 1, cut + 1), 1.5f * steady) << "the old capture fades out";
    EXPECT_LT (largestStep (cut + 1, out.size()), 1.5f * steady) << "the new capture fades in";
}
