#include "CaptureFits.h"
#include "MessageLoop.h"
#include "RigPackWriter.h"
#include "RigUnits.h"

#include "capture/CapturedBlock.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace capture::testing;
using kestruneamp::core::CapturedBlock;
using kestruneamp::device::DeviceLibrary;
using wendmark::rigplayer::Section;

namespace
{
DeviceLibrary::Pack packOf (const char* name, const char* alias, RigUnit unit)
{
    DeviceLibrary::Pack pack;
    pack.name = name;
    pack.alias = alias;
    pack.rig.chain = { std::move (unit) };
    return pack;
}

// Rig folders of delay captures, listed as the device library lists them.
struct RigFolders
{
    std::filesystem::path folder = std::filesystem::temp_directory_path()
                                   / ("captured-block-" + std::to_string (juce::Random::getSystemRandom().nextInt64()));
    juce::Array<DeviceLibrary::Pack> devices;

    // One rig of files a.nam (delay 5) and b.nam (delay 9); declared: files with a clean match.
    void add (const std::string& name, const std::vector<std::string>& declared = {})
    {
        auto rig = kestrune::testing::rigTemplate ({ .rigId = name, .name = name, .captures = { "a.nam", "b.nam" } });
        for (auto& file : rig["chain"][0]["files"])
            if (std::find (declared.begin(), declared.end(), file["file"]) != declared.end())
                file["clean_match"] = { { "lag_samples", 1 }, { "polarity", 1 } };
        kestrune::testing::writeRigFolder (folder, name, rig.dump(),
                                           { { "a.nam", delayCaptureText (5, 1.0f) }, { "b.nam", delayCaptureText (9, 1.0f) } });
        devices.clear();
        DeviceLibrary::scanFolder (juce::File (folder.string()), false, devices, {}, 1);
    }
};

// A block with fits armed, playing the one rig of a folder, and a capture pool of its own.
struct FittingBlock
{
    CapturedBlock block;
    juce::ThreadPool pool { 1 };
    std::shared_ptr<int> alive = std::make_shared<int> (0);

    explicit FittingBlock (const std::string& rig, const std::vector<std::string>& declared = {})
    {
        RigFolders rigs;
        rigs.add (rig, declared);
        block.setLifetime (alive);
        block.armFits();
        block.setDevices (rigs.devices);
        block.select (0);
    }
};
} // namespace

TEST (CapturedBlock, anIndexOutsideTheListSelectsTheFirstDeviceAndAnEmptyListNone)
{
    CapturedBlock block;
    block.setDevices ({ packOf ("A", "", namUnit ({}, { captureAt ("a.nam", {}) }, "ra")),
                        packOf ("", "Alias", namUnit ({}, { captureAt ("b.nam", {}) }, "")),
                        packOf ("C", "", namUnit ({}, {}, "rc")) });
    // Each selection's unit is in the player the block hands out after it.
    const auto applied = [&block]() -> const auto& { return block.player().appliedUnit(); };

    block.select (-1);
    EXPECT_EQ (block.selectedIndex(), -1);
    EXPECT_EQ (block.selectedId(), "A");
    EXPECT_TRUE (applied().active);
    EXPECT_EQ (applied().unitKey, "rig:ra");

    block.select (1);
    EXPECT_EQ (block.selectedId(), "Alias");
    EXPECT_EQ (applied().unitKey, "load:" + std::to_string (applied().generation));

    block.select (2); // a unit without captures: selected, but nothing plays
    EXPECT_EQ (block.selectedId(), "C");
    EXPECT_NE (block.current(), nullptr);
    EXPECT_FALSE (applied().active);
    EXPECT_TRUE (block.selectors().isEmpty());
    EXPECT_EQ (block.lastApplied().gain, -1.0f);
    EXPECT_EQ (block.lastApplied().selectors[0], -1);
    EXPECT_EQ (block.lastApplied().measurements[5], -1.0f);

    block.setDevices ({});
    const int fits = block.fits().generation;
    block.select (0);
    EXPECT_TRUE (block.selectedId().isEmpty());
    EXPECT_EQ (block.current(), nullptr);
    EXPECT_FALSE (applied().active);
    EXPECT_FALSE (block.ownTone());
    EXPECT_EQ (block.fits().generation, fits + 1);
}

TEST (CapturedBlock, selectorsAreTheUnitsControlsWithAChoice)
{
    CapturedBlock block;
    block.setDevices ({ packOf ("A", "", namUnit ({ controlOf ("gain", Control::gain, { "0", "10" }, 10), controlOf ("single", Control::generic, { "x" }), controlOf ("channel", Control::channel, { "clean", "drive" }), controlOf ("boost", Control::boost, { "on", "off" }) }, { captureAt ("a.nam", { { "gain", "0" }, { "channel", "clean" }, { "boost", "off" } }) })) });
    block.select (0);
    const auto selectors = block.selectors();
    ASSERT_EQ (selectors.size(), 2);
    EXPECT_EQ (selectors[0].name, "channel");
    EXPECT_EQ (selectors[0].choices, juce::StringArray ({ "clean", "drive" }));
    EXPECT_EQ (selectors[0].index, 0);
    EXPECT_EQ (selectors[1].name, "boost");
    EXPECT_EQ (selectors[1].index, 1) << "a boost starts off";
    EXPECT_EQ (kestruneamp::selectorParamId ("preamp", 0), "preamp_sel1");
    EXPECT_EQ (kestruneamp::selectorParamId ("preamp", 1), "preamp_sel2");
}

TEST (CapturedBlock, ownToneAndPositionNamesFollowTheUnitsSections)
{
    Section stepped;
    stepped.name = "Bass";
    stepped.sweep = 4;
    stepped.reference = "2";
    stepped.trusted.levels = 3;
    stepped.trusted.lo_index = 5;
    stepped.trusted.hi_index = 1; // a range out of order does not count
    Section named;
    named.name = "Shape";
    named.reference = "p0";
    for (int k = 0; k < 5; ++k)
        named.positions.push_back ({ .value = "p" + std::to_string (k) });

    auto unit = namUnit ({}, { captureAt ("a.nam", {}) });
    unit.tone = { stepped, named };
    CapturedBlock block;
    block.setDevices ({ packOf ("A", "", unit) });
    block.select (0);
    EXPECT_FALSE (block.ownTone());
    EXPECT_EQ (block.measurementPositionName (1, 0.5f), "p2");
    EXPECT_EQ (block.measurementPositionName (1, 1.0f), "p4");
    EXPECT_EQ (block.measurementPositionName (0, 0.5f), "") << "a stepped section has no position names";
    EXPECT_EQ (block.measurementPositionName (2, 0.5f), "");

    unit.tone[1].positions[3].sections.push_back ({});
    block.setDevices ({ packOf ("A", "", unit) });
    block.select (0);
    EXPECT_TRUE (block.ownTone()) << "a position with bands of its own";

    block.lastApplied().universalEq = true;
    block.player().setControlText ("Shape", "p3");
    block.select (0);
    EXPECT_EQ (block.player().controlValues().sectionValues.at ("Shape"), "p0") << "universal EQ puts sections at their references";
}

TEST (CapturedBlock, fitsArePlannedOnlyForCapturesWithoutADeclaredMatch)
{
    RigFolders rigs;
    rigs.add ("halfDeclared", { "a.nam" });
    rigs.add ("allDeclared", { "a.nam", "b.nam" });
    CapturedBlock block;
    block.setDevices (rigs.devices);
    ASSERT_EQ (block.devices().size(), 2);

    block.select (0);
    const auto& fits = block.fits();
    EXPECT_TRUE (fits.plan.empty()) << "nothing is measured before the first amp blend";
    block.armFits();
    for (int i = 0; i < 2; ++i)
    {
        block.select (i);
        if (block.selectedId() == "halfDeclared")
        {
            ASSERT_EQ (fits.plan.size(), 1u);
            EXPECT_EQ (fits.plan[0].captures.files.front().file, "b.nam");
            EXPECT_EQ (fits.declared.size(), 1u);
        }
        else
        {
            EXPECT_TRUE (fits.plan.empty());
        }
    }
}

TEST (CapturedBlock, finishedFitsAreAppliedAndCachedSoThatSelectingTheFileAgainMeasuresNothing)
{
    FittingBlock fitting ("measured", { "a.nam" });
    auto& block = fitting.block;
    auto& pool = fitting.pool;
    const auto& fits = block.fits();
    const auto& matches = block.player().alignment().cleanMatches;
    ASSERT_EQ (fits.plan.size(), 1u);

    block.serveFit (&pool);
    EXPECT_TRUE (fits.busy);
    block.serveFit (&pool); // a second sync while the fit runs starts nothing
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return ! fits.busy; }, 20000));
    ASSERT_EQ (matches.count ("b.nam"), 1u);
    EXPECT_EQ (matches.at ("b.nam").lag, 9);
    EXPECT_EQ (matches.at ("a.nam").lag, 1) << "the declared match stands";
    ASSERT_EQ (fits.cache.size(), 1u);

    block.select (0);
    EXPECT_TRUE (fits.plan.empty()) << "the cached result is applied at once";
    EXPECT_EQ (matches.at ("b.nam").lag, 9);
}

TEST (CapturedBlock, aFitResultOfAnEarlierSelectionOrADestroyedOwnerIsDropped)
{
    FittingBlock fitting ("stale");
    auto& block = fitting.block;
    auto& pool = fitting.pool;
    const auto& fits = block.fits();
    block.serveFit (&pool);
    block.select (0); // a new selection while the fit runs
    ASSERT_TRUE (kestrune::testing::runMessagesUntil ([&] { return ! fits.busy; }, 20000));
    EXPECT_TRUE (fits.cache.empty());
    EXPECT_TRUE (block.player().alignment().cleanMatches.empty());

    block.serveFit (&pool);
    fitting.alive.reset();
    pool.removeAllJobs (false, 20000);
    kestrune::testing::pumpMessages (50);
    EXPECT_TRUE (fits.busy) << "nothing touched the block";
}
