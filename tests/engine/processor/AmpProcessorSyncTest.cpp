#include "ChainFixture.h"
#include "MessageLoop.h"
#include "RigPackWriter.h"
#include "TestDevices.h"
#include "TestProcessors.h"
#include "TestProducts.h"
#include "processor/AmpProcessor.h"
#include "processor/Editions.h"
#include "processor/GainDial.h"
#include "processor/SavedState.h"
#include "processor/StateBlob.h"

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

// A rig whose unit has two selectors, "Voice" (A, B, C) and "Bright" (off, on), with a capture for
// each pair; a stepped section "Bass" of four steps (reference 1) with a band of its own, so the
// unit brings its own tone; and a section "Shape" of five named measured positions (reference
// "Flat").
nlohmann::json tonedRig (const std::string& id)
{
    auto rig = kestrune::testing::rigTemplate ({ .rigId = id, .name = id });
    auto& unit = rig["chain"][0];
    unit["controls"] = { { { "name", "Gain" }, { "role", "gain" }, { "values", { "0" } } },
                         { { "name", "Voice" }, { "role", "voice" }, { "values", { "A", "B", "C" } } },
                         { { "name", "Bright" }, { "role", "bright" }, { "values", { "off", "on" } } } };
    unit["files"] = nlohmann::json::array();
    for (const char* voice : { "A", "B", "C" })
        for (const char* bright : { "off", "on" })
            unit["files"].push_back ({ { "file", std::string (voice) + bright + ".nam" },
                                       { "settings", { { "Gain", "0" }, { "Voice", voice }, { "Bright", bright } } } });
    unit["tone"] = nlohmann::json::array();
    unit["tone"].push_back ({ { "name", "Bass" }, { "sweep", 4 }, { "reference", "1" }, { "default", "0" }, { "sections", { { { "type", "bell" }, { "hz", 100 }, { "q", 0.7 }, { "range_db", { -12, 12 } } } } } });
    nlohmann::json positions = nlohmann::json::array();
    int db = 0;
    for (const char* name : { "Flat", "Low", "Mid", "High", "Scooped" })
    {
        positions.push_back ({ { "value", name }, { "db", { db, db } } });
        --db;
    }
    unit["tone"].push_back ({ { "name", "Shape" }, { "reference", "Flat" }, { "grid", { { "points", 2 } } }, { "positions", positions } });
    return rig;
}

// A processor on the devices A and C, C with a second section of named positions ("Shape": "Flat",
// "Scooped"), that plays C.
struct PlayingC
{
    explicit PlayingC (const std::string& hint)
        : product (kestrune::testing::freshProduct (hint)),
          devices (product.name, { { "A", "ra" }, { "C", "rc", "0", "", true } }),
          processor (product)
    {
        processor.stopTimer();
        setParameter (processor, "preamp_device", 1.0f);
        for (int tick = 0; tick < 3; ++tick)
            runTimerStep (processor);
    }

    const Product& product;
    kestrune::testing::ScopedDevices devices;
    AmpProcessor processor;
};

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

    // Adds the rig with selectors and tone sections to the library.
    void addToned()
    {
        kestrune::testing::writeRigFolder (folder, "Toned", tonedRig ("toned"));
        processor->rescanDevices();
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
        int landed = 0;
        processor.capturedBlock().setLoadedCallback ([&] { ++landed; });
        session.choose (id);
        auto& player = processor.capturedBlock().player(); // the player the selection loaded
        const auto& cells = player.handOver();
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
    session.choose ("Broken");
    auto& player = processor.capturedBlock().player();
    const auto& cells = player.handOver();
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
    session.choose ("Dial");
    const auto& player = processor.capturedBlock().player();
    const auto& install = player.handOver().install;
    session.postWanted();
    runTimerStep (processor); // the job is out
    ASSERT_TRUE (player.loadInFlight());
    session.choose ("Zipped"); // while Dial still loads: Zipped replaces it in the same player
    ASSERT_EQ (&processor.capturedBlock().player(), &player);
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
    session.choose ("Dial");
    const auto& player = processor.capturedBlock().player();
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

namespace
{
std::string settingOf (const AmpProcessor& processor, const std::string& name)
{
    const auto& settings = processor.capturedBlock().player().controlValues().settings;
    const auto found = settings.find (name);
    return found != settings.end() ? found->second : std::string();
}

std::string sectionOf (const AmpProcessor& processor, const std::string& name)
{
    const auto& sections = processor.capturedBlock().player().controlValues().sectionValues;
    const auto found = sections.find (name);
    return found != sections.end() ? found->second : std::string();
}
} // namespace

TEST (SelectionSync, selectorsAndMeasurementsReachTheUnitByChoiceStepAndPosition)
{
    Session session (kestrune::testing::freshProduct ("SyncSelections"));
    auto& processor = *session.processor;
    session.addToned();
    session.choose ("Toned");
    EXPECT_EQ (processor.boostSelector(), -1); // neither selector is named "boost"

    // The selectors by choice (a parameter beyond the choices takes the last one); the stepped
    // section by its step and the named one by its position, each to the nearest.
    const struct
    {
        float first, second, bass, shape;
        const char *voice, *bright, *step, *position;
    } cases[] {
        { 2.0f, 1.0f, 0.5f, 0.5f, "C", "on", "2", "Mid" },
        { 0.0f, 1.0f, 1.0f, 0.0f, "A", "on", "4", "Flat" },
        { 9.0f, 0.0f, 0.3f, 0.8f, "C", "off", "1", "High" },
        { 1.0f, 0.0f, 0.0f, 1.0f, "B", "off", "0", "Scooped" },
    };
    for (const auto& c : cases)
    {
        setParameter (processor, "preamp_sel1", c.first);
        setParameter (processor, "preamp_sel2", c.second);
        setParameter (processor, "preamp_meas1", c.bass);
        setParameter (processor, "preamp_meas2", c.shape);
        runTimerStep (processor);
        EXPECT_EQ (settingOf (processor, "Voice"), c.voice) << c.first;
        EXPECT_EQ (settingOf (processor, "Bright"), c.bright) << c.second;
        EXPECT_EQ (sectionOf (processor, "Bass"), c.step) << c.bass;
        EXPECT_EQ (sectionOf (processor, "Shape"), c.position) << c.shape;
    }
}

TEST (SelectionSync, universalEqPutsTheSectionsAtTheirReferencesAndLeavingItReappliesEveryMeasurement)
{
    // On the guitar chain the EQ mode parameter switches universal EQ.
    Session guitar (kestrune::testing::freshProduct ("SyncUniversal", 2));
    auto& processor = *guitar.processor;
    guitar.addToned();
    guitar.choose ("Toned");
    setParameter (processor, "preamp_meas1", 1.0f);
    setParameter (processor, "preamp_meas2", 1.0f);
    runTimerStep (processor);
    ASSERT_EQ (sectionOf (processor, "Bass"), "4");
    ASSERT_EQ (sectionOf (processor, "Shape"), "Scooped");

    setParameter (processor, "preamp_eq_mode", 1.0f);
    runTimerStep (processor);
    EXPECT_EQ (sectionOf (processor, "Bass"), "1");
    EXPECT_EQ (sectionOf (processor, "Shape"), "Flat");

    setParameter (processor, "preamp_meas1", 0.5f); // not applied while universal EQ is on
    runTimerStep (processor);
    EXPECT_EQ (sectionOf (processor, "Bass"), "1");

    setParameter (processor, "preamp_eq_mode", 0.0f);
    runTimerStep (processor);
    EXPECT_EQ (sectionOf (processor, "Bass"), "2");
    EXPECT_EQ (sectionOf (processor, "Shape"), "Scooped") << "an unchanged measurement is applied again";

    // On the bass chain it follows the device: on for a unit without tone of its own.
    Session bass (kestrune::testing::freshProduct ("SyncUniversalBass"));
    auto& bassProcessor = *bass.processor;
    bass.addToned();
    setParameter (bassProcessor, "preamp_eq_mode", 1.0f);
    bass.choose ("Dial");
    EXPECT_TRUE (bassProcessor.capturedBlock().lastApplied().universalEq);
    bass.choose ("Toned");
    EXPECT_FALSE (bassProcessor.capturedBlock().lastApplied().universalEq);
    setParameter (bassProcessor, "preamp_meas1", 0.5f);
    runTimerStep (bassProcessor);
    EXPECT_EQ (sectionOf (bassProcessor, "Bass"), "2");
}

TEST (SelectionSync, theGateDecayChoiceSetsHowFastTheGateShutsAfterANote)
{
    // How long, in ms, after a note falls to a hiss below the threshold the gate has shut (its
    // gain below -60 dB), with decay choice 0 "Normal" (100 ms) or 1 "Metal" (35 ms).
    const auto timeToShut = [] (float decayChoice) {
        auto processor = kestrune::testing::preparedProcessor (48000.0, 64, false, true);
        kestrune::testing::setRaw (*processor, "gate_on", 1.0f);
        kestrune::testing::setRaw (*processor, "gate_threshold", -40.0f);
        setParameter (*processor, "gate_decay", decayChoice);
        runTimerStep (*processor);

        const auto& meters = processor->renderChain().published().meters;
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        int sample = 0;
        for (int block = 0; block < 600; ++block)
        {
            for (int i = 0; i < 64; ++i, ++sample)
            {
                const float level = sample < 14400 ? 0.5f : 0.0005f;
                buffer.setSample (0, i, level * static_cast<float> (std::sin (0.05 * sample)));
                buffer.setSample (1, i, buffer.getSample (0, i));
            }
            processor->processBlock (buffer, midi);
            if (sample > 14400 && meters.gateGainDb.load() < -60.0f)
                return (sample - 14400) / 48.0;
        }
        return 1.0e9;
    };

    // The gate closes exponentially from unity to its floor of -90 dB over the close time, so it
    // passes -60 dB two thirds of the way; the detector's fall and the hold before are the same.
    const double normal = timeToShut (0.0f), metal = timeToShut (1.0f);
    ASSERT_LT (normal, 1000.0);
    EXPECT_NEAR (normal - metal, (100.0 - 35.0) * 60.0 / 90.0, 3.0);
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
        { 2.0f, captures, false, false, 0.0, 0.0f }, // the nearest capture without smoothing
        { 2.5f, captures, false, false, 0.0, 0.0f }, // of two equally near the first wins
        { 2.0f, captures, true, false, 2.0, 0.0f },
        { 2.0f, captures, true, true, 10.0, 1.2f }, // f = 0.4, two captures up from there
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
    PlayingC playing ("CapturedMemory");
    auto& processor = playing.processor;
    auto& devices = playing.devices;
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

TEST (CapturedSession, aRestoreMovesAMeasurementToThePositionTheStateNames)
{
    PlayingC playing ("CapturedPosition");
    auto& processor = playing.processor;
    ASSERT_EQ (processor.capturedBlock().selectedId(), "C");
    setParameter (processor, "preamp_meas2", 0.0f); // the "Shape" section at "Flat"
    runTimerStep (processor);
    ASSERT_EQ (processor.parameters().state.getProperty ("preamp_meas2_pos").toString(), "Flat");

    // A state that names "Scooped" while its measurement value still points at "Flat".
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    auto tree = stateblob::read (saved.getData(), static_cast<int> (saved.getSize()));
    auto live = tree.getChildWithName (savedstate::liveType).getChild (0);
    ASSERT_FLOAT_EQ (static_cast<float> (savedstate::parameterChild (live, "preamp_meas2").getProperty ("value")), 0.0f);
    live.setProperty ("preamp_meas2_pos", "Scooped", nullptr);
    const auto blob = stateblob::write (tree);

    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    ASSERT_EQ (processor.deviceSelectionMemory().restoreTicks, 150);
    for (int tick = 0; tick < 10 && processor.deviceSelectionMemory().restoreTicks > 0; ++tick)
        runTimerStep (processor);

    EXPECT_EQ (kestrune::testing::rawValue (processor, "preamp_meas2"), 1.0f);
    EXPECT_EQ (processor.capturedBlock().player().controlValues().sectionValues.at ("Shape"), "Scooped");
    EXPECT_EQ (processor.parameters().state.getProperty ("preamp_meas2_pos").toString(), "Scooped");
    EXPECT_EQ (processor.deviceSelectionMemory().restoreTicks, 0);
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
    const auto& first = processor.capturedBlock().player();
    ASSERT_TRUE (first.ownStage (0).hasModel() || first.ownStage (1).hasModel());
    const auto settled = out.size();
    const float steady = largestStep (settled - 24000, settled);
    ASSERT_GT (steady, 0.0f) << "the capture plays";
    const auto quietest = [&] (std::size_t from, std::size_t to) {
        double lowest = 1.0e9;
        for (std::size_t at = from; at + 480 <= to; at += 48)
        {
            double squares = 0.0;
            for (std::size_t i = at; i < at + 480; ++i)
                squares += static_cast<double> (out[i]) * out[i];
            lowest = std::min (lowest, std::sqrt (squares / 480.0));
        }
        return lowest;
    };
    const double level = quietest (settled - 24000, settled);

    session.choose ("Zipped");
    play (375);
    const auto& block = processor.capturedBlock();
    EXPECT_FALSE (block.switching()) << "the new capture has taken over";
    EXPECT_NE (&block.player(), &first) << "in a player of its own";
    EXPECT_TRUE (block.player().ownStage (0).hasModel() || block.player().ownStage (1).hasModel()) << "the new capture plays";
    EXPECT_FALSE (first.appliedUnit().active) << "the old unit is unloaded once it is no longer heard";
    EXPECT_GT (largestStep (out.size() - 24000, out.size()), 0.5f * steady);

    // The old capture plays on until the new one is in and warmed up, then the two crossfade:
    // the output never falls silent, and no step is larger than the signal's own.
    EXPECT_GT (quietest (settled, out.size()), 0.5 * level) << "no gap";
    EXPECT_LT (largestStep (settled - 1, out.size()), 1.5f * steady) << "no step";
}
